#pragma once

// Running the HDL tools for the benchmark: each tool step as its own
// process, with its time and peak memory.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace HdlBench {

// Prints `what` and ends the benchmark with exit code 1.
[[noreturn]] void fail(const QString& what);

void writeText(const QString& path, const QByteArray& text);
QByteArray readText(const QString& path);

struct Usage {
    double seconds = 0;
    double megabytes = 0; // peak resident memory (wait4's ru_maxrss)
    bool finished = true; // false: stopped at its time limit
};

// How a step runs. Without a time limit, a step that fails ends the benchmark.
struct RunOptions {
    QString stdoutFile;   // the tool's standard output, else into the log
    int timeLimit = 0;    // seconds, 0: none; a step beyond it is stopped, not failed
    int memoryLimitMb = 8000; // address space of the tool
};

// Runs `args` in `dir` with its output in `log`; fails on a non-zero exit
// unless the step was stopped at its time limit.
Usage runTool(const QString& dir, const QStringList& args, const QString& log,
              const RunOptions& options = RunOptions());

// The last "dout <hex or decimal>" that a simulation printed into `log`.
QString doutOf(const QString& log);

} // namespace HdlBench
