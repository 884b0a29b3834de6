#include "instancejobs.h"

#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace IPGen {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The write end of the pipe that carries a stop signal from its handler to
// the event loop.
int g_signalPipe = -1;

extern "C" void onStopSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_signalPipe >= 0)
        (void)!::write(g_signalPipe, &byte, 1);
    errno = saved;
}

// Catches the stop signals while it lives; the handlers before it come back
// afterwards.
class StopSignals
{
public:
    StopSignals()
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            m_pipe[0] = m_pipe[1] = -1;
            return;
        }
        g_signalPipe = m_pipe[1];
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < int(std::size(kStopSignals)); ++i) {
            ::sigaction(kStopSignals[i], nullptr, &m_before[i]);
            // One that this process was started ignoring (nohup, a
            // background job of a script) stays ignored, for its jobs too.
            if (m_before[i].sa_handler != SIG_IGN)
                ::sigaction(kStopSignals[i], &action, nullptr);
        }
    }
    ~StopSignals()
    {
        if (m_pipe[0] < 0)
            return;
        for (int i = 0; i < int(std::size(kStopSignals)); ++i)
            ::sigaction(kStopSignals[i], &m_before[i], nullptr);
        g_signalPipe = -1;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int readEnd() const { return m_pipe[0]; }

    // The first signal caught since the last call, else 0.
    int take() const
    {
        unsigned char byte = 0;
        int signal = 0;
        while (::read(m_pipe[0], &byte, 1) == 1)
            if (signal == 0)
                signal = byte;
        return signal;
    }

private:
    int m_pipe[2] = {-1, -1};
    struct sigaction m_before[std::size(kStopSignals)] = {};
};

} // namespace

int runJobs(const QString& program, const QList<QStringList>& argumentLists, int parallel,
            const std::function<void(const JobResult&)>& done)
{
    if (argumentLists.isEmpty())
        return 0;
    StopSignals stops;
    QEventLoop loop;
    // Each process is deleted only once all have ended, never from its own signal.
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QProcess*> running;
    int next = 0;
    int stoppedBy = 0;
    std::function<void()> startNext;

    const auto finish = [&](QProcess* process, int index, bool crashed, const QString& why) {
        JobResult result;
        result.index = index;
        result.crashed = crashed;
        result.failure = why;
        result.exitCode = crashed ? -1 : process->exitCode();
        result.out = process->readAllStandardOutput();
        result.err = process->readAllStandardError();
        process->closeReadChannel(QProcess::StandardOutput);
        process->closeReadChannel(QProcess::StandardError);
        running.erase(std::find(running.begin(), running.end(), process));
        done(result);
        startNext();
        if (running.empty() && (stoppedBy != 0 || next == argumentLists.size()))
            loop.quit();
    };

    startNext = [&] {
        while (stoppedBy == 0 && int(running.size()) < parallel
               && next < argumentLists.size()) {
            const int index = next++;
            processes.emplace_back(new QProcess);
            QProcess* process = processes.back().get();
            running.push_back(process);
            QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                             &loop, [=, &finish](int, QProcess::ExitStatus status) {
                                 finish(process, index, status != QProcess::NormalExit,
                                        QStringLiteral("the process ended by a signal"));
                             });
            QObject::connect(process, &QProcess::errorOccurred, &loop,
                             [=, &finish](QProcess::ProcessError error) {
                                 // Only a process that never ran gets no finished().
                                 if (error == QProcess::FailedToStart)
                                     finish(process, index, true,
                                            QStringLiteral("cannot start %1: %2")
                                                .arg(program, process->errorString()));
                             });
            process->start(program, argumentLists.at(index));
        }
    };

    std::unique_ptr<QSocketNotifier> notifier;
    if (stops.readEnd() >= 0) {
        notifier.reset(new QSocketNotifier(stops.readEnd(), QSocketNotifier::Read));
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
            const int signal = stops.take();
            if (signal == 0 || stoppedBy != 0)
                return;
            stoppedBy = signal;
            // A signal from the terminal reached the whole process group
            // already; one sent to this process alone did not.
            for (QProcess* process : running)
                if (process->processId() > 0)
                    ::kill(pid_t(process->processId()), signal);
            if (running.empty())
                loop.quit();
        });
    }

    startNext();
    if (!running.empty())
        loop.exec();
    // A signal caught as the last job ended still stops the run.
    if (stoppedBy == 0 && stops.readEnd() >= 0)
        stoppedBy = stops.take();
    return stoppedBy;
}

} // namespace IPGen
