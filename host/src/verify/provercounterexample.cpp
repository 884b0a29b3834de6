#include "prover.h"

#include "atomicwrite.h"
#include "host/messages.h"
#include "powerupcheck.h"

#include <QDir>
#include <QFile>

namespace Host {
namespace Proof {

void Prover::searchCounterexample(const QString& why, bool alike)
{
    const QString vcd = m_work.filePath(QStringLiteral("trace.vcd"));
    QStringList start = {QStringLiteral("--smtc"), QStringLiteral("powerup.smtc")};
    // The search looks at the storage word that was seen to differ, read
    // at every step (only inputs are fixed: a trace found is a real one).
    if (m_symHint >= 0) {
        const qint64 word = m_config.memory.widthB > m_config.memory.widthA
                                ? m_symHint >> m_config.ratioBits()
                                : m_symHint;
        if (!writeWorkFile(m_work.filePath(QStringLiteral("symhint.smtc")),
                       QStringLiteral("initial\nassume (= %1 %2)\nalways\nassume (= %3 %4)\n")
                           .arg(vectorRef(QStringLiteral("sym"), addressBits(m_config.narrowDepth())),
                                binaryOf(m_symHint, addressBits(m_config.narrowDepth())),
                                vectorRef(QStringLiteral("adb"), addressBits(m_config.memory.depthB)),
                                binaryOf(word, addressBits(m_config.memory.depthB)))))
            return;
        start << QStringLiteral("--smtc") << QStringLiteral("symhint.smtc");
    }
    if (alike)
        start << QStringLiteral("--smtc") << QStringLiteral("alike.smtc")
              << QStringLiteral("free.smt2");
    else
        start << QStringLiteral("miter.smt2");
    // (A start without a state would end in "no input sequence ...".)
    if (!startAdmitsAState(start))
        return;
    QStringList arguments = {QStringLiteral("-t"), QString::number(kCounterexampleSteps),
                             QStringLiteral("--dump-vcd"), vcd};
    // Through a netlist's cells, z3's incremental mode stalls for minutes
    // at the third step; solved afresh, each step takes seconds.
    if (m_view)
        arguments.prepend(QStringLiteral("--noincr"));
    const ToolRun run = smtbmc(arguments + start);
    if (timedOut(run, QStringLiteral("the search for a counterexample")))
        return;
    const Outcome outcome = smtbmcOutcome(run);
    if (outcome == Outcome::Other) {
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the search for a "
                                   "counterexample:\n%1").arg(lastLines(run.output, 5)));
        return;
    }
    if (outcome == Outcome::Passed) {
        notProven(QStringLiteral("%1, and no input sequence of %2 steps from power-up makes "
                                 "the outputs differ").arg(why).arg(kCounterexampleSteps));
        return;
    }
    QFile file(vcd);
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("verify: yosys-smtbmc wrote no trace"));
        return;
    }
    const QByteArray trace = file.readAll();
    const std::vector<TraceStep> steps = readTrace(trace);
    const QStringList inputs = {QStringLiteral("clka"), QStringLiteral("cea"),
                                QStringLiteral("ada"),  QStringLiteral("din"),
                                QStringLiteral("reseta"), QStringLiteral("clkb"),
                                QStringLiteral("ceb"),  QStringLiteral("adb"),
                                QStringLiteral("oce"),  QStringLiteral("resetb")};
    m_result.cycles.clear();
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const TraceStep& values = steps[s];
        QStringList parts;
        for (const QString& name : inputs) {
            const auto it = values.find(name);
            const QString v = it == values.end() ? QStringLiteral("?") : it->second;
            parts << QStringLiteral("%1=%2").arg(name, v.size() > 1 ? hexOfBits(v) : v);
        }
        const auto m = values.find(QStringLiteral("dout_module"));
        const auto r = values.find(QStringLiteral("dout_reference"));
        const QString mv = m == values.end() ? QStringLiteral("?") : hexOfBits(m->second);
        const QString rv = r == values.end() ? QStringLiteral("?") : hexOfBits(r->second);
        parts << QStringLiteral("dout=%1 (documented %2)").arg(mv, rv);
        m_result.cycles << QStringLiteral("step %1: %2").arg(s).arg(parts.join(QLatin1Char(' ')));
        if (m_result.firstDifference.isEmpty() && mv != rv)
            m_result.firstDifference =
                QStringLiteral("step %1: dout is %2, the documented RAM gives %3").arg(s).arg(mv, rv);
    }
    const QString target = QDir(m_config.directory).filePath(m_config.fileName
                                                             + QStringLiteral("_verify.vcd"));
    const QString problem = writeFileAtomically(target, trace);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return;
    }
    m_result.status = VerifyResult::Status::Counterexample;
    m_result.method = QStringLiteral("bounded model check from power-up (%1)").arg(why);
    m_result.vcdPath = target;
    m_result.seconds = m_clock.seconds();
}

} // namespace Proof
} // namespace Host
