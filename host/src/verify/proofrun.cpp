#include "proofrun.h"

#include "host/messages.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace Host {

namespace {

// A tool in a process group of its own, so that the time limit stops what
// it started as well (yosys-smtbmc runs z3, which would go on alone).
class GroupProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// The tools' process groups are not this process's, so a stop signal to it
// (Ctrl-C reaches the terminal's foreground group only) would leave them
// running. While a tool runs, SIGINT, SIGTERM and SIGHUP first stop every
// running tool's group, then act on this process as before.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<pid_t> g_groups[64]; // running tools' groups; 0: a free slot
struct sigaction g_before[std::size(kStopSignals)];
// Tools being started, whose groups are not registered yet: a stop signal
// meanwhile waits in g_pending until they are.
std::atomic<int> g_starting{0};
std::atomic<int> g_pending{0};

extern "C" void stopTools(int signal)
{
    if (g_starting.load() > 0) {
        g_pending.store(signal);
        return;
    }
    for (std::atomic<pid_t>& group : g_groups) {
        const pid_t g = group.load();
        if (g > 0)
            ::kill(-g, SIGKILL);
    }
    for (int i = 0; i < int(std::size(kStopSignals)); ++i)
        if (kStopSignals[i] == signal)
            ::sigaction(signal, &g_before[i], nullptr);
    ::raise(signal); // delivered as before once this handler returns
}

// The handler, installed while any tool runs (from before its start), and
// the tool's group registered for it once started (watch()).
class StopGuard
{
public:
    StopGuard()
    {
        g_starting.fetch_add(1);
        QMutexLocker lock(&mutex());
        if (users()++ == 0) {
            struct sigaction action = {};
            action.sa_handler = stopTools;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            for (int i = 0; i < int(std::size(kStopSignals)); ++i) {
                ::sigaction(kStopSignals[i], nullptr, &g_before[i]);
                // One that this process was started ignoring stays ignored.
                if (g_before[i].sa_handler != SIG_IGN)
                    ::sigaction(kStopSignals[i], &action, nullptr);
            }
        }
    }
    // The started tool's group (none: the start failed).
    void watch(pid_t group)
    {
        if (m_started)
            return;
        m_started = true;
        for (std::atomic<pid_t>& slot : g_groups) {
            pid_t free = 0;
            if (group > 0 && slot.compare_exchange_strong(free, group)) {
                m_slot = &slot;
                break;
            }
        }
        // A stop signal that came during the start acts now.
        if (g_starting.fetch_sub(1) == 1) {
            const int signal = g_pending.exchange(0);
            if (signal)
                stopTools(signal);
        }
    }
    ~StopGuard()
    {
        watch(0);
        QMutexLocker lock(&mutex());
        if (m_slot)
            m_slot->store(0);
        if (--users() == 0)
            for (int i = 0; i < int(std::size(kStopSignals)); ++i)
                ::sigaction(kStopSignals[i], &g_before[i], nullptr);
    }
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static int& users()
    {
        static int n = 0;
        return n;
    }
    std::atomic<pid_t>* m_slot = nullptr;
    bool m_started = false;
};

} // namespace

bool writeWorkFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.flush()) {
        Host::error(QStringLiteral("%1: cannot write the file: %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
        return false;
    }
    return true;
}

QByteArray readWorkFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& directory,
                const ProofClock& clock)
{
    ToolRun run;
    GroupProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    StopGuard stops;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return run;
    run.started = true;
    stops.watch(pid_t(process.processId()));
    process.closeWriteChannel();
    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = clock.leftMs();
        if (left <= 0) {
            run.timedOut = true;
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.kill();
            process.waitForFinished(10000);
            break;
        }
        process.waitForFinished(int(qMin<qint64>(left, 1000)));
        output += process.readAll();
    }
    output += process.readAll();
    run.output = QString::fromLocal8Bit(output);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

std::vector<TraceStep> readTrace(const QByteArray& vcd)
{
    std::vector<TraceStep> steps;
    std::map<QByteArray, QString> names; // identifier -> top-level signal
    std::map<QString, QString> current;
    int depth = 0;
    bool definitions = true;
    qint64 last = 0;
    for (const QByteArray& raw : vcd.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (definitions) {
            const QList<QByteArray> t = line.split(' ');
            if (t.value(0) == "$scope")
                ++depth;
            else if (t.value(0) == "$upscope")
                --depth;
            else if (t.value(0) == "$var" && depth == 1 && t.size() >= 5)
                names[t[3]] = QString::fromLatin1(t[4]);
            else if (t.value(0) == "$enddefinitions")
                definitions = false;
            continue;
        }
        if (line.startsWith('#')) {
            const qint64 time = line.mid(1).toLongLong();
            if (time > 0 && time % 10 == 0 && time != last)
                steps.push_back(current);
            last = time;
            continue;
        }
        QByteArray value;
        QByteArray id;
        if (line.startsWith('b')) {
            const int space = line.indexOf(' ');
            value = line.mid(1, space - 1);
            id = line.mid(space + 1);
        } else {
            value = line.left(1);
            id = line.mid(1);
        }
        const auto it = names.find(id);
        if (it != names.end())
            current[it->second] = QString::fromLatin1(value);
    }
    if (!current.empty())
        steps.push_back(current);
    return steps;
}

} // namespace Host
