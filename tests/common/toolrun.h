#pragma once

// A simulator or other tool run to its end in a directory.

#include <QProcess>
#include <QString>
#include <QStringList>

// A tool run in dir: its exit code (-1 when it crashed or hung) and output.
struct ToolRun {
    int exitCode = -1;
    QString out; // standard output
    QString all; // both channels, for messages
};

// Runs program in dir and waits for it, ten minutes at the most.
inline ToolRun runTool(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    ToolRun run;
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        run.all = QStringLiteral("timed out\n");
    }
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.all += run.out + QString::fromLocal8Bit(p.readAllStandardError());
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}
