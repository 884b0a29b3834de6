#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace Host {

// One run of a tool with the time that is left of the proof's limit.
struct ToolRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString output; // standard output and error, merged
};

class ProofClock
{
public:
    explicit ProofClock(int limitSeconds) : m_limitMs(qint64(limitSeconds) * 1000) { m_timer.start(); }
    // The time left: of the whole limit, or of the current stage if shorter.
    qint64 leftMs() const
    {
        const qint64 now = m_timer.elapsed();
        return m_stageEndMs < 0 ? m_limitMs - now : qMin(m_limitMs, m_stageEndMs) - now;
    }
    // The time left of the whole limit.
    qint64 totalLeftMs() const { return m_limitMs - m_timer.elapsed(); }
    double seconds() const { return m_timer.elapsed() / 1000.0; }
    // A stage that may use `ms` from now; endStage() gives back the rest.
    void beginStage(qint64 ms) { m_stageEndMs = m_timer.elapsed() + ms; }
    void endStage() { m_stageEndMs = -1; }

private:
    qint64 m_limitMs;
    qint64 m_stageEndMs = -1;
    QElapsedTimer m_timer;
};

// Writes a file of the proof's working directory; false after Host::error()
// naming it and the reason.
bool writeWorkFile(const QString& path, const QString& text);
// A file of the working directory; empty when it cannot be read.
QByteArray readWorkFile(const QString& path);

// Runs `program` with `arguments` in `directory`, stopping it when the clock
// runs out.
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& directory,
                const ProofClock& clock);

// The values of the miter's top-level signals at each step of a trace
// written by yosys-smtbmc --dump-vcd, as binary digits, most significant first.
using TraceStep = std::map<QString, QString>;
std::vector<TraceStep> readTrace(const QByteArray& vcd);

} // namespace Host
