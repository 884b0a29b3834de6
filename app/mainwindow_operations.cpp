/*
 * Runs a program as a child process for the window and shows its progress with a Cancel button.
 * start() launches it in a process group and a temporary directory of its own, and a timer then
 * keeps recording its descendants from /proc. The finished process and the destructor both lead to
 * end(), which kills survivors, removes the directory and emits finished(). The indicator polls
 * the operations it was given for its text, and a last function passes a child's messages on to
 * the host.
 */
#include "mainwindow_operations.h"

#include "host/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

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
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. The
    // group gets the child's own pid as its id, which end() uses to signal the whole group.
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
    // The name in parentheses may itself hold spaces and parentheses, so the cut is at the last
    // one: "7 (a) b) S 1" gives S and 1. A process that is gone gives an empty list.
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
    // Each thread has its own list of the children it started, so the lists of all threads are put
    // together.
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
    // The state, field 3, has index 0, so field 22 has index 19. A pid together with its start
    // time tells a process from a later one with the same number.
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

QString clockText(qint64 ms)
{
    // 125000 ms gives 2:05; minutes are not carried into hours, so an hour reads 60:00.
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

bool processAlive(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

WindowOperation::WindowOperation(const QString& name, const QString& instance,
                                 const QString& program, const QStringList& arguments,
                                 QObject* parent)
    : QObject(parent), m_name(name), m_instance(instance), m_program(program),
      m_arguments(arguments)
{
}

WindowOperation::~WindowOperation()
{
    if (m_running) {
        // With the connection cut, the wait below does not reach end(), so it is called here by
        // hand. Blocked signals keep finished() from receivers while this object is being
        // destroyed.
        m_process->disconnect(this);
        stopAndWait();
        blockSignals(true);
        end(-1, true);
    }
}

// On false, *why holds the reason, nothing runs and finished() will not come. The pointer must not
// be null.
bool WindowOperation::start(QString* why)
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
    // Programs that honour TMPDIR put their temporary files in this directory, which end()
    // removes.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_temp->path());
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
    connect(m_process, &QProcess::readyReadStandardError, this, &WindowOperation::readErrors);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                end(exitCode, status == QProcess::CrashExit);
            });
    m_poll = new QTimer(this);
    m_poll->setInterval(200);
    connect(m_poll, &QTimer::timeout, this, &WindowOperation::updateTree);
    m_poll->start();
    return true;
}

QString WindowOperation::step() const
{
    if (m_cancelled)
        return tr("stopping");
    return m_tool.isEmpty() ? tr("checking the instance") : tr("running %1").arg(m_tool);
}

QString WindowOperation::temporaryDirectory() const
{
    return m_temp ? m_temp->path() : QString();
}

qint64 WindowOperation::processId() const
{
    return m_pid;
}

void WindowOperation::setProgress(int done, int total)
{
    m_done = done;
    m_total = total;
}

void WindowOperation::readErrors()
{
    m_err += m_process->readAllStandardError();
    // m_errLines is a byte offset into m_err, the start of the first line not yet emitted. If ab,
    // a newline and cd arrive, ab is emitted, the offset becomes 3 and cd waits for its newline. A
    // character split between two reads is thus decoded whole.
    for (int at = m_err.indexOf('\n', m_errLines); at >= 0; at = m_err.indexOf('\n', m_errLines)) {
        const QString line = QString::fromLocal8Bit(m_err.mid(m_errLines, at - m_errLines));
        m_errLines = at + 1;
        emit errorLine(line);
    }
}

void WindowOperation::updateTree()
{
    if (!m_running)
        return;
    const qint64 root = m_pid;
    // Walks the tree breadth first. m_tree only grows: a process whose parent has ended may no
    // longer be found from the root, so end() needs what earlier polls recorded.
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
}

void WindowOperation::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    // The tree is recorded while the parents still live. terminate() signals just the operation's
    // own process, which has kGraceMs to end before it is killed.
    updateTree();
    m_process->terminate();
    QTimer::singleShot(kGraceMs, this, [this] {
        if (m_running)
            m_process->kill();
    });
}

bool WindowOperation::stopAndWait(int graceMs)
{
    if (!m_running)
        return true;
    if (!m_cancelled) {
        m_cancelled = true;
        updateTree();
        m_process->terminate();
    }
    // waitForFinished() emits the process's finished signal from within, so end() has run and
    // m_running is false on return, unless the connection was cut or the process is still there a
    // second after the kill.
    if (!m_process->waitForFinished(graceMs)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    return !m_running;
}

void WindowOperation::end(int exitCode, bool crashed)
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
    // Standard output is read only here, so this is all of it, while m_err holds what readErrors()
    // already took. A cancelled operation is reported as crashed even if its process exits with 0.
    const QByteArray out = m_process->readAllStandardOutput();
    const QByteArray err = m_err + m_process->readAllStandardError();
    m_temp.reset(); // removes the directory and everything in it
    emit finished(exitCode, crashed || m_cancelled, out, err);
}

// ---------------------------------------------------------------------------

OperationIndicator::OperationIndicator(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QToolButton(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("operationIndicator"));
    m_label->setObjectName(QStringLiteral("operationText"));
    m_bar->setRange(0, 0); // busy: the tools tell nothing of how far they are
    m_bar->setMaximumWidth(80);
    m_bar->setMaximumHeight(m_label->sizeHint().height());
    m_bar->setTextVisible(false);
    m_cancel->setObjectName(QStringLiteral("operationCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setToolTip(tr("Stop the running operations"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_bar);
    row->addWidget(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        m_waiting = 0;
        emit cancelled();
        for (WindowOperation* op : running())
            op->cancel();
        refresh();
    });
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &OperationIndicator::refresh);
    hide();
}

void OperationIndicator::setWaiting(int count)
{
    m_waiting = count;
    refresh();
}

void OperationIndicator::add(WindowOperation* operation)
{
    // With nothing running or waiting a new series begins, and the counting starts over. An
    // operation should be started before it is added, since refresh() hides the indicator and
    // stops the timer when none runs.
    if (running().isEmpty() && m_waiting == 0) {
        m_operations.clear();
        m_done = 0;
    }
    m_operations << operation;
    connect(operation, &WindowOperation::finished, this, [this] {
        ++m_done;
        refresh();
    });
    m_timer->start();
    refresh();
}

QList<WindowOperation*> OperationIndicator::running() const
{
    // A QPointer turns null when its operation is deleted; the entry stays in m_operations and
    // still counts towards the total.
    QList<WindowOperation*> ops;
    for (const QPointer<WindowOperation>& op : m_operations)
        if (op && op->isRunning())
            ops << op;
    return ops;
}

QString OperationIndicator::text() const
{
    const QList<WindowOperation*> ops = running();
    if (ops.isEmpty())
        return QString();
    const WindowOperation* op = ops.first();
    QString text = tr("%1 %2: %3, %4")
                       .arg(op->name(), QFileInfo(op->instance()).completeBaseName(), op->step(),
                            clockText(op->elapsedMs()));
    // With one of two added operations finished and one more waiting, this is 3 and the text
    // starts with "2 of 3". A single operation shows its own steps instead, capped so that 3 of 3
    // done does not read "4 of 3". The text goes into arg() last, so a %1 inside it is left alone.
    const int all = m_operations.size() + m_waiting;
    if (all > 1)
        text = tr("%1 of %2: %3").arg(m_done + 1).arg(all).arg(text);
    else if (op->total() > 0)
        text = tr("%1 of %2: %3").arg(qMin(op->done() + 1, op->total())).arg(op->total()).arg(text);
    return text;
}

void OperationIndicator::refresh()
{
    const QList<WindowOperation*> ops = running();
    if (ops.isEmpty()) {
        m_timer->stop();
        hide();
        return;
    }
    m_label->setText(text());
    QStringList all;
    for (const WindowOperation* op : ops)
        all << tr("%1 %2: %3").arg(op->name(), QDir::toNativeSeparators(op->instance()),
                                    op->step());
    m_label->setToolTip(all.join(QLatin1Char('\n')));
    bool stopping = true;
    for (const WindowOperation* op : ops)
        stopping = stopping && op->isCancelled();
    m_cancel->setEnabled(!stopping);
    show();
}

void logChildMessages(const QJsonArray& messages, bool everything)
{
    // Errors and warnings pass in any case, information only with "everything" set. A message box
    // is then logged as the warning "title: text" unless it was answered Yes; other kinds are
    // dropped.
    for (const QJsonValue& m : messages) {
        const QJsonObject message = m.toObject();
        const QString kind = message.value(QStringLiteral("kind")).toString();
        const QString text = message.value(QStringLiteral("text")).toString();
        if (kind == QLatin1String("error"))
            Host::error(text);
        else if (kind == QLatin1String("warning"))
            Host::warning(text);
        else if (!everything)
            continue;
        else if (kind == QLatin1String("info"))
            Host::info(text);
        else if (kind == QLatin1String("box")
                 && message.value(QStringLiteral("answer")).toString() != QLatin1String("Yes"))
            Host::warning(QStringLiteral("%1: %2")
                              .arg(message.value(QStringLiteral("title")).toString(), text));
    }
}

} // namespace IPGen
