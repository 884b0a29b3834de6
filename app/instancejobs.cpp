/*
 * Runs one program once per argument list, at most "parallel" processes at a time, and blocks in a
 * local event loop until the last has ended. startNext fills the free slots; finish, called from
 * the process signals, reports a result and calls startNext again. The two share the counters next
 * and running.
 */
#include "instancejobs.h"

#include <QEventLoop>
#include <QProcess>

#include <memory>
#include <vector>

namespace IPGen {

void runJobs(const QString& program, const QList<QStringList>& argumentLists, int parallel,
             const std::function<void(const JobResult&)>& done)
{
    QEventLoop loop;
    // Each process is deleted only once all have ended, never from its own signal.
    std::vector<std::unique_ptr<QProcess>> processes;
    int next = 0;
    int running = 0;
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
        --running;
        // The result goes out before the freed slot is filled. With parallel 2 and three lists, 0
        // and 1 start; if 1 ends first, done gets index 1 and then 2 starts. Results thus come in
        // order of ending, not of index.
        done(result);
        startNext();
        if (running == 0 && next == argumentLists.size())
            loop.quit();
    };

    startNext = [&] {
        while (running < parallel && next < argumentLists.size()) {
            const int index = next++;
            processes.emplace_back(new QProcess);
            QProcess* process = processes.back().get();
            ++running;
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

    if (argumentLists.isEmpty())
        return;
    startNext();
    // A start can fail at once, inside the call above. A quit() before exec() has no effect, so
    // the loop is entered only while something still runs; otherwise it would never return.
    if (running > 0)
        loop.exec();
}

} // namespace IPGen
