#pragma once

#include "operationreport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace IPGen {

// What a child `ipgen regenerate FILE.ipc --json` said when it ended: its
// report (the messages, the files written and opened, its exit code), or
// that it printed none.
struct RegenerateResult {
    int exitCode = -1;      // the process's
    bool crashed = false;   // it did not end by itself (a signal, a cancel)
    bool cancelled = false; // the window stopped it
    bool reported = false;  // it printed its document
    int reportedExit = -1;  // the document's exit code
    QList<OperationMessage> messages; // the document's messages
    QStringList written;    // the files it wrote
    QStringList opened;     // the files the core opened in editors
    QStringList removed;    // the files it removed (its document's "removed")
    QStringList errorLines; // the error lines of its standard error

    // The child's report (ChildOperation::report()), how its process ended
    // and its standard error.
    static RegenerateResult read(int exitCode, bool crashed, bool cancelled,
                                 const OperationReport& report, const QByteArray& err);
    // One instance's entry of a `regenerate --all --json` document: a run
    // that ended by itself with the entry's exit code.
    static RegenerateResult fromEntry(const QJsonObject& entry, bool cancelled);

    // The run finished and says that it regenerated the instance: it
    // printed a document of success and ended with 0 (a cancel that came
    // after it had finished leaves it so).
    bool regenerated() const;
    // How the process ended, where its document does not tell what it did
    // (there is none, or it says success but the process failed): crashed,
    // stopped, or its exit status; its last error line where it printed one.
    QString failure() const;
    // The document's messages into the host's messages as the window's
    // in-process regenerate gave them: errors, warnings and infos as they
    // are, each message box as a warning "TITLE: TEXT" unless it was a
    // question answered with Yes; without a document, the error lines of
    // standard error.
    void logMessages() const;

private:
    // The members of a regenerate report, when it is one.
    void take(const OperationReport& report);
};

} // namespace IPGen
