#include "proofrun.h"

#include <QProcess>

#include <csignal>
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

} // namespace

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& directory,
                const ProofClock& clock)
{
    ToolRun run;
    GroupProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return run;
    run.started = true;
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
