#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// One run of the real ipgen binary, with its own settings directory so that
// nothing of the user's is read or written.
struct IpgenRun {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
    QByteArray outBytes;  // standard output as written (a JSON document is UTF-8)

    QStringList outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // The lines of standard output that start with `prefix`, without it.
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : outLines())
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        return found;
    }
};

// Starts ipgen in p; finishIpgen() waits for it.
inline void startIpgen(QProcess& p, const QStringList& args, const QString& workDir = QString(),
                       QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    static QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(IPGEN_EXE), args);
}

inline IpgenRun finishIpgen(QProcess& p, int timeoutMs = 60000)
{
    IpgenRun run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.crashed = true;
    }
    run.crashed = run.crashed || p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.outBytes = p.readAllStandardOutput();
    run.out = QString::fromLocal8Bit(run.outBytes);
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

inline IpgenRun runIpgen(const QStringList& args, const QString& workDir = QString(),
                         QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    startIpgen(p, args, workDir, env);
    return finishIpgen(p);
}

// A diagnostic for a failed check: the command's whole output.
inline QByteArray describe(const IpgenRun& run)
{
    return QStringLiteral("exit %1%2\n--- stdout\n%3--- stderr\n%4")
        .arg(run.exitCode)
        .arg(run.crashed ? QStringLiteral(" (crashed or timed out)") : QString())
        .arg(run.out, run.err)
        .toLocal8Bit();
}

// Copies a bundled example instance into dir; the path of its .ipc file.
inline QString copyExample(const QString& name, const QString& dir)
{
    const QString source = QStringLiteral(RSDP_SOURCE_DIR "/examples/%1/%1.ipc").arg(name);
    const QString target = QDir(dir).filePath(name + QStringLiteral(".ipc"));
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return target;
}
