#pragma once

#include "host/messages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Host { struct CaughtBox; }

namespace IPGen {

// One message of an operation: a host message, or a message box with the
// answer it got.
struct OperationMessage {
    enum class Kind { Info, Warning, Error, Box };
    Kind kind = Kind::Info;
    QString text;
    QString title;   // a box's
    QString answer;  // a box's: the name of the button ("Yes"), "closed" when none
    int buttons = 0; // a box's: the buttons it offered (QMessageBox::StandardButtons)

    static OperationMessage fromHost(Host::Severity severity, const QString& text);
    static OperationMessage fromBox(const Host::CaughtBox& box);
    // A line of a run's standard error: "error: ...", "warning: ...", else info.
    static OperationMessage fromErrorLine(const QString& line);

    // {"kind": "info" | "warning" | "error", "text"} or {"kind": "box",
    // "title", "text", "answer"}, as the documents hold them.
    QJsonObject toJson() const;
    static OperationMessage fromJson(const QJsonObject& object);
};

// What an operation did, whoever ran it: recorded while it runs in this
// process (OperationRecorder), or read back from the --json document of a
// child ipgen that ran it (fromJson()), so that both give the same object.
//
// The document has one of two shapes. The batch shape (every command but
// verify): "command", "exitCode", "status", "meaning", the command's own
// members, "usage", "written"/"opened" and "removed" where set, "messages". The
// result shape (verify): the command's own members only. Both are stamped
// (stampDocument()).
struct OperationReport {
    enum class Shape { Batch, Result };

    QString command;             // "regenerate", "verify", ...
    Shape shape = Shape::Batch;
    int exitCode = -1;           // -1: not finished
    QList<OperationMessage> messages;
    bool hasUsage = false;
    QStringList usage;           // the dialog's usage lines ("rSDP Usage: 1")
    bool hasFiles = false;       // written/opened are members of the document
    QStringList written;         // files this run wrote
    QStringList opened;          // files the core asked editors for
    QStringList removed;         // files this run removed (its transaction's)
    bool hasRemoved = false;     // removed is a member of the document (create, regenerate)
    QJsonObject members;         // the command's own members ("instance", "status", ...)
    bool resultShown = true;     // the text form renders the members (false: a run
                                 // refused before it showed its result)

    // The instance file the report is about (member "instance"); empty when none.
    QString instance() const;
    // The members' "status" where the command has one ("proven"), else the
    // exit code's status ("ok", "failed", "usage").
    QString status() const;
    int errorCount() const;
    QStringList errors() const;

    // The --json document.
    QJsonObject toJson() const;
    // The report of a child's run: its document (empty or not an object
    // when it printed none), its exit code and its standard error. A
    // document without messages of its own (the result shape) takes them
    // from the error lines ("error: ...", "warning: ...", else info); one
    // without an exit code takes the process's.
    static OperationReport fromJson(const QJsonObject& document, int processExitCode,
                                    const QByteArray& standardError = QByteArray());
};

// What an operation tells while it runs and when it ends: one interface,
// which the command line renders as text lines or JSON and the window as its
// log, status-bar progress and message boxes.
class OperationObserver
{
public:
    virtual ~OperationObserver();

    // What it is doing now: "checking the instance", "running yosys".
    virtual void step(const QString& what);
    // How far it is over several instances: `done` of `total` runs ended,
    // `failed` of them failed; `what` is what a run that succeeds did
    // ("regenerated"), empty when not known.
    virtual void progress(int done, int total, int failed, const QString& what);
    // A message or a message box with its answer, as it comes.
    virtual void message(const OperationMessage& message);
    // In a run over several instances, one instance's run ended with this
    // report (its child's document read back), as it ends.
    // An instance that needed no run ends with the document its own run
    // would have printed, read back the same way.
    virtual void instanceFinished(const QString& instance, const OperationReport& report);
    // In a run over several instances, what one instance's run printed beside
    // its report, told right after instanceFinished() (or instead of it, where
    // the run printed no document): its standard output when that held no
    // document, its standard error, and `failure`, why it ended without an
    // exit code of its own (it crashed), else empty.
    virtual void instanceOutput(const QString& instance, const QByteArray& output,
                                const QByteArray& errors, const QString& failure);
    // In a run over several instances that gives each an outcome, once every
    // instance has ended: each instance with its outcome in the run's order,
    // `succeeded` of them as asked, and what a run that succeeds did ("proven").
    virtual void outcomes(const QList<QPair<QString, QString>>& outcomes, int succeeded,
                          const QString& what);
    // The operation ended; `report` holds everything it said and did.
    virtual void finished(const OperationReport& report);

    // True when the files the core asks editors for are to be opened by the
    // observer's own editors; false (a command-line run) to list them only.
    virtual bool opensEditors() const;
};

// A child that a window starts runs with this variable set (ChildOperation),
// and then tells its progress over several instances on standard error too,
// one line each (progressLine()), which ChildOperation takes as the child's
// progress instead of a message.
constexpr const char kProgressLinesVariable[] = "IPGEN_PROGRESS_LINES";
QString progressLine(int done, int total, int failed);
// Reads a line progressLine() made; false for any other line.
bool readProgressLine(const QString& line, int* done, int* total, int* failed);

// The usage figures of usage lines ("rSDP Usage: 1") as {"rSDP": 1, ...}.
QJsonObject usageObject(const QStringList& lines);

// The status and meaning of an exit code, as the documents give them.
QString exitStatusName(int exitCode);
QString exitStatusMeaning(int exitCode);

// Every document names its shape and what wrote it: "schema" ("rsdp." and
// the command, e.g. "rsdp.list"; "rsdp.usage" for a wrong command line that
// named no command), "schema_version" (kSchemaVersion, raised whenever a
// member changes meaning or goes away) and "generator" ({"name": "ipgen",
// "version": ...}). The JSON Schemas are docs/schemas/<schema>.json.
constexpr int kSchemaVersion = 1;
QString schemaName(const QString& command);
void stampDocument(QJsonObject& document, const QString& command);

} // namespace IPGen
