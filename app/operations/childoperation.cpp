#include "childoperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace IPGen {

// The operation's process leads a process group of its own: a stop reaches
// it and what it starts, not the window.
class OperationProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override
    {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // Should the window die without stopping it (SIGKILL), the process
        // is stopped as Cancel stops it, and stops its tools.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    }
};

namespace {

// The fields of /proc/PID/stat after the command name: the state first.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    return text.mid(close + 2).split(' ');
}

// The processes that pid started and that still run, as /proc lists them.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QLatin1String("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& word : file.readAll().split(' ')) {
            bool ok = false;
            const qint64 child = word.trimmed().toLongLong(&ok);
            if (ok && child > 0)
                children << child;
        }
    }
    return children;
}

QString commandName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll().trimmed());
}

// Field 22 of /proc/PID/stat, the start time: 20th after the name.
QByteArray startTime(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

} // namespace

bool processAlive(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

ChildOperation::ChildOperation(const QString& name, const QString& instance,
                               const QString& program, const QStringList& arguments,
                               QObject* parent)
    : QObject(parent), m_name(name), m_instance(instance), m_program(program),
      m_arguments(arguments)
{
}

ChildOperation::~ChildOperation()
{
    if (m_running) {
        m_process->disconnect(this);
        stopAndWait();
        blockSignals(true);
        end(-1, true);
    }
}

bool ChildOperation::start(QString* why)
{
    m_temp.reset(new QTemporaryDir(QDir::tempPath() + QLatin1String("/ipgen-XXXXXX")));
    if (!m_temp->isValid()) {
        *why = tr("cannot make a temporary directory in %1: %2")
                   .arg(QDir::toNativeSeparators(QDir::tempPath()), m_temp->errorString());
        m_temp.reset();
        return false;
    }
    m_process = new OperationProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments(m_arguments);
    m_process->setWorkingDirectory(QFileInfo(m_instance).absolutePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_temp->path());
    env.insert(QLatin1String(kProgressLinesVariable), QStringLiteral("1"));
    m_process->setProcessEnvironment(env);
    m_process->start();
    if (!m_process->waitForStarted(-1)) {
        *why = tr("%1 could not be started: %2")
                   .arg(QDir::toNativeSeparators(m_program), m_process->errorString());
        m_temp.reset();
        return false;
    }
    m_running = true;
    m_pid = m_process->processId();
    m_clock.start();
    connect(m_process, &QProcess::readyReadStandardError, this, &ChildOperation::readErrors);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                end(exitCode, status == QProcess::CrashExit);
            });
    m_poll = new QTimer(this);
    m_poll->setInterval(200);
    connect(m_poll, &QTimer::timeout, this, &ChildOperation::updateTree);
    m_poll->start();
    return true;
}

QString ChildOperation::step() const
{
    if (m_cancelled)
        return tr("stopping");
    return m_tool.isEmpty() ? tr("checking the instance") : tr("running %1").arg(m_tool);
}

QString ChildOperation::temporaryDirectory() const
{
    return m_temp ? m_temp->path() : QString();
}

qint64 ChildOperation::processId() const
{
    return m_pid;
}

void ChildOperation::setProgress(int done, int total, int failed)
{
    m_done = done;
    m_total = total;
    if (m_observer)
        m_observer->progress(done, total, failed, QString());
}

void ChildOperation::readErrors()
{
    m_err += m_process->readAllStandardError();
    for (int at = m_err.indexOf('\n', m_errLines); at >= 0; at = m_err.indexOf('\n', m_errLines)) {
        const QString line = QString::fromLocal8Bit(m_err.mid(m_errLines, at - m_errLines));
        int done = 0, total = 0, failed = 0;
        if (readProgressLine(line, &done, &total, &failed)) {
            // The child's progress, not a message of it.
            m_err.remove(m_errLines, at + 1 - m_errLines);
            setProgress(done, total, failed);
            continue;
        }
        m_errLines = at + 1;
        if (m_observer)
            m_observer->message(OperationMessage::fromErrorLine(line));
        emit errorLine(line);
    }
}

void ChildOperation::updateTree()
{
    if (!m_running)
        return;
    const qint64 root = m_pid;
    QList<qint64> queue = childrenOf(root);
    m_tool = queue.isEmpty() ? QString() : commandName(queue.first());
    while (!queue.isEmpty()) {
        const qint64 pid = queue.takeFirst();
        bool known = false;
        for (const Pid& p : qAsConst(m_tree))
            known = known || p.pid == pid;
        if (!known)
            m_tree.append({pid, startTime(pid)});
        queue << childrenOf(pid);
    }
    if (m_observer && step() != m_step) {
        m_step = step();
        m_observer->step(m_step);
    }
}

void ChildOperation::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    updateTree();
    m_process->terminate();
    QTimer::singleShot(kGraceMs, this, [this] {
        if (m_running)
            m_process->kill();
    });
}

bool ChildOperation::stopAndWait(int graceMs)
{
    if (!m_running)
        return true;
    if (!m_cancelled) {
        m_cancelled = true;
        updateTree();
        m_process->terminate();
    }
    if (!m_process->waitForFinished(graceMs)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    return !m_running;
}

void ChildOperation::end(int exitCode, bool crashed)
{
    if (!m_running)
        return;
    m_running = false;
    if (m_poll)
        m_poll->stop();
    // Whatever of the operation still runs once its process has ended goes
    // too: a tool that left the process groups that ipgen stops.
    for (const Pid& p : qAsConst(m_tree))
        if (p.pid > 1 && processAlive(p.pid) && startTime(p.pid) == p.start)
            ::kill(pid_t(p.pid), SIGKILL);
    // Its group, should anything be left there. (The id is the one it had:
    // QProcess forgets it once the process has ended, and a group of 0
    // would be the window's own.)
    if (m_pid > 1)
        ::kill(-pid_t(m_pid), SIGKILL);
    const QByteArray out = m_process->readAllStandardOutput();
    // The lines read only now, without the child's progress lines.
    QByteArrayList tail = m_process->readAllStandardError().split('\n');
    int done = 0, total = 0, failed = 0;
    for (int i = tail.size() - 2; i >= 0; --i) // the last piece ends no line
        if (readProgressLine(QString::fromLocal8Bit(tail.at(i)), &done, &total, &failed))
            tail.removeAt(i);
    const QByteArray err = m_err + tail.join('\n');
    m_temp.reset(); // removes the directory and everything in it
    m_report = OperationReport::fromJson(QJsonDocument::fromJson(out).object(),
                                         crashed || m_cancelled ? -1 : exitCode, err);
    if (m_observer)
        m_observer->finished(m_report);
    emit finished(exitCode, crashed || m_cancelled, out, err);
}

} // namespace IPGen
