#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace IPGen {

// How one job's process ended.
struct JobResult {
    int index = 0;          // of the job, in the order given
    int exitCode = -1;      // meaningful when !crashed
    bool crashed = false;   // did not start, or ended by a signal
    QString failure;        // why, when crashed
    QByteArray out;         // standard output, whole
    QByteArray err;         // standard error, whole
};

// Runs `program` once per argument list, at most `parallel` processes at a
// time, and calls `done` in this process's thread as each one ends, in the
// order they end. Returns once every process has ended: it waits for the
// processes themselves, with no time limit.
//
// SIGINT, SIGTERM or SIGHUP reaching this process while the jobs run stops
// the run: no further job starts, each running process gets the same signal
// and is waited for (its end reported to `done` as usual), so that none is
// left running on its own. Returns that signal then, else 0; the jobs never
// started have no result. A signal this process was started ignoring (as
// nohup starts it) stays ignored.
int runJobs(const QString& program, const QList<QStringList>& argumentLists, int parallel,
             const std::function<void(const JobResult&)>& done);

} // namespace IPGen
