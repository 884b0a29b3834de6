#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "operationreport.h"

#include <memory>

class QTemporaryDir;
class QTimer;

namespace IPGen {

class OperationProcess;

// One operation on one instance run as an ipgen command
// (`ipgen verify FILE --json`, `ipgen testbench FILE --json`) in a process of
// its own, so that its caller stays responsive.
//
// Calling sequence: construct, start(); the caller shows step() and
// elapsedMs() while it runs; finished() comes once, whatever ended it;
// cancel() stops it early.
//
// The process runs with a temporary directory of its own (TMPDIR, named
// "ipgen-XXXXXX" in this process's temporary directory), which is removed with
// everything in it when the operation ends, however it ended. cancel() sends
// SIGTERM to the process (ipgen then stops the process groups of the tools it
// runs and ends), SIGKILL when it has not ended after a grace period, and
// then SIGKILL to every process of the tree that it had started and that
// still lives, so that nothing of the operation outlives it.
class ChildOperation : public QObject
{
    Q_OBJECT
public:
    ChildOperation(const QString& name, const QString& instance, const QString& program,
                   const QStringList& arguments, QObject* parent = nullptr);
    ~ChildOperation() override;

    // False, with the reason in *why, when the process could not be started;
    // finished() does not come then.
    bool start(QString* why);
    // Stops the operation; finished() follows once its processes are gone.
    void cancel();
    // cancel() and waits until the operation has ended (at most about
    // graceMs plus a second); true when it has.
    bool stopAndWait(int graceMs = 5000);

    QString name() const { return m_name; }         // "Verify", "Write Test Bench"
    QString instance() const { return m_instance; } // the .ipc file
    // What it is doing now: "checking the instance" until a tool runs, then
    // "running TOOL".
    QString step() const;
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    bool isCancelled() const { return m_cancelled; }
    bool isRunning() const { return m_running; }
    // The operation's own temporary directory (empty once removed).
    QString temporaryDirectory() const;
    qint64 processId() const;
    // How far an operation on several instances is: `done` of `total`
    // (total 0: one instance, or not known).
    void setProgress(int done, int total, int failed = 0);
    int done() const { return m_done; }
    int total() const { return m_total; }

    // Where set, told the child's steps, progress, each line of its standard
    // error as a message, and its report when it has ended.
    void setObserver(OperationObserver* observer) { m_observer = observer; }
    // The child's report, read back from its --json document (with its
    // standard error's lines as messages where the document has none), once
    // it has ended.
    const OperationReport& report() const { return m_report; }

    // How long cancel() waits for the process before it is killed.
    static constexpr int kGraceMs = 3000;

signals:
    // The process ended: crashed when it did not end by itself (a signal,
    // a cancel), else with exitCode; its whole standard output and error.
    void finished(int exitCode, bool crashed, const QByteArray& out, const QByteArray& err);
    // A line the process wrote to its standard error, as it came (finished()
    // has them all again).
    void errorLine(const QString& line);

private:
    void updateTree();
    void end(int exitCode, bool crashed);
    void readErrors();

    struct Pid {
        qint64 pid;
        QByteArray start; // the start time that /proc gives it, against reuse
    };

    QString m_name;
    QString m_instance;
    QString m_program;
    QStringList m_arguments;
    OperationProcess* m_process = nullptr;
    qint64 m_pid = 0; // the process's id, kept after it ended
    std::unique_ptr<QTemporaryDir> m_temp;
    QElapsedTimer m_clock;
    QTimer* m_poll = nullptr;
    QList<Pid> m_tree; // the process's descendants seen so far
    QString m_tool;    // the name of the tool running now
    QByteArray m_err;  // standard error read so far
    int m_errLines = 0; // the bytes of m_err already handed out as lines
    int m_done = 0;
    int m_total = 0;
    OperationObserver* m_observer = nullptr;
    OperationReport m_report;
    QString m_step;    // the step last told to the observer
    bool m_cancelled = false;
    bool m_running = false;
};

// Whether a process of that id exists and has not ended (a zombie has).
bool processAlive(qint64 pid);

} // namespace IPGen
