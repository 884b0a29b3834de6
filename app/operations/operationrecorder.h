#pragma once

#include "operationreport.h"

#include "host/messages.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace Host { struct CaughtBox; }

namespace IPGen {

// Records an operation that runs in this process into its OperationReport
// and tells the observer as it goes. While it lives it takes every host
// message (passing each on to the sink that was there before it, else to the
// observer) and, unless the observer opens editors itself, the files the core
// asks to open in editors (a run without a window opens none).
class OperationRecorder
{
public:
    OperationRecorder(const QString& command, OperationObserver& observer,
                      OperationReport::Shape shape = OperationReport::Shape::Batch);
    ~OperationRecorder();
    OperationRecorder(const OperationRecorder&) = delete;
    OperationRecorder& operator=(const OperationRecorder&) = delete;

    OperationObserver& observer() const { return m_observer; }
    const OperationReport& report() const { return m_report; }

    // The error messages recorded so far.
    int errorCount() const { return m_errors; }

    // A message box a catcher answered.
    void addBox(const Host::CaughtBox& box);

    // The members of create and regenerate: the instance file, the usage
    // lines as the dialog's labels show them ("rSDP Usage: 1"), the files
    // written (and the files the core asked editors for: both lists are
    // members from the first setWritten() on).
    void setInstance(const QString& path);
    void setUsage(const QStringList& lines);
    void setWritten(const QStringList& files);
    // The files this run's transaction removed are a member of the document
    // too ("removed"), from here on.
    void listRemoved();

    // A wrong command line, as a message of the document (the caller has
    // printed it already).
    void addUsageError(const QString& text);

    // The run was refused before its result is shown: the text form renders
    // none of the members (the document still holds them).
    void setResultShown(bool shown);

    // Any other member of the document.
    void insert(const QString& key, const QJsonValue& value);

    // Ends the report with exitCode (and, where files are members, the files
    // this run's transaction removed), hands it to the observer and returns
    // exitCode.
    int finish(int exitCode);

private:
    void record(Host::Severity severity, const QString& text);

    OperationObserver& m_observer;
    OperationReport m_report;
    int m_errors = 0;
    bool m_editors = false;
    Host::MessageSink m_previous;
};

} // namespace IPGen
