/*
 * Runs external tools one at a time as child processes and measures each one's wall time and peak
 * memory. A run's output goes to a log that is truncated at the next run with the same name, so
 * doutOf must read a value before that. A failed step ends the whole program through fail, while
 * reaching the time limit is returned to the caller as an unfinished result.
 */
#include "hdltools.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace HdlBench {

void fail(const QString& what)
{
    std::fprintf(stderr, "bench_hdlscale: %s\n", qPrintable(what));
    std::exit(1);
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// An unreadable file gives the same empty result as an empty one, so doutOf then returns an empty
// string.
QByteArray readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Usage runTool(const QString& dir, const QStringList& toolArgs, const QString& log,
              const RunOptions& options)
{
    // `timeout` stops the tool at the limit (exit code 124).
    const QStringList args = options.timeLimit > 0
                                 ? QStringList{QStringLiteral("timeout"),
                                               QString::number(options.timeLimit)}
                                       + toolArgs
                                 : toolArgs;
    std::vector<QByteArray> storage;
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    // These pointers refer into storage, which must be complete first: growing it later could
    // leave them dangling.
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(dir);
    const QByteArray logName = QFile::encodeName(log);
    const QByteArray stdoutName = QFile::encodeName(options.stdoutFile);
    const rlim_t memoryLimit = rlim_t(options.memoryLimitMb) * 1024 * 1024;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        fail(QStringLiteral("fork failed"));
    if (pid == 0) {
        // The log is opened before chdir and stdoutFile after it, so a relative stdoutFile lands
        // in dir.
        const int out = open(logName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves the stdio buffers copied from the parent unflushed, so pending output is
        // not printed twice.
        if (out < 0 || chdir(where.constData()) != 0)
            _exit(127);
        const int data = stdoutName.isEmpty()
                             ? out
                             : open(stdoutName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (data < 0)
            _exit(127);
        const rlimit limit{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
        dup2(data, 1);
        dup2(out, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        fail(QStringLiteral("wait4 failed"));
    Usage result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB: 204800 becomes 200.
    result.megabytes = double(usage.ru_maxrss) / 1024.0;
    // Must precede the general check below, which would treat 124 as a failure.
    if (options.timeLimit > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 124) {
        result.finished = false;
        return result;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 failed in %2:\n%3")
                 .arg(args.join(QLatin1Char(' ')), dir,
                      QString::fromLocal8Bit(readText(log).right(3000))));
    return result;
}

QString doutOf(const QString& log)
{
    // The last match wins: "dout 00a3" yields "00a3".
    static const QRegularExpression pattern(QStringLiteral("dout (\\w+)"));
    QString value;
    for (auto it = pattern.globalMatch(QString::fromLocal8Bit(readText(log))); it.hasNext();)
        value = it.next().captured(1);
    return value;
}

} // namespace HdlBench
