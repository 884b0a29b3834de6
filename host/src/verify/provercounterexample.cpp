#include "prover.h"

#include "atomicwrite.h"
#include "host/messages.h"
#include "powerupcheck.h"
#include "searchfocus.h"

#include <QDir>
#include <QFile>

namespace Host {
namespace Proof {

namespace {

const QStringList& traceInputs()
{
    static const QStringList inputs = {QStringLiteral("clka"),   QStringLiteral("cea"),
                                       QStringLiteral("ada"),    QStringLiteral("din"),
                                       QStringLiteral("reseta"), QStringLiteral("clkb"),
                                       QStringLiteral("ceb"),    QStringLiteral("adb"),
                                       QStringLiteral("oce"),    QStringLiteral("resetb")};
    return inputs;
}

// The step whose assertion failed, as yosys-smtbmc reports it; -1: none.
int failedStep(const QString& output)
{
    const QString mark = QStringLiteral("Checking assertions in step ");
    const int at = output.lastIndexOf(mark);
    if (at < 0)
        return -1;
    bool ok = false;
    const int step = output.mid(at + mark.size()).section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? step : -1;
}

constexpr qint64 kQuickSearchRoomMs = 120000;

} // namespace

Prover::Search Prover::quickSearch(Scope scope, int steps, int share, const QString& why,
                                   const QString& free)
{
    const bool focused = scope != Scope::Free;
    // Its share of the time left, but of two minutes at most: a quick search
    // finds its traces in seconds or not at all, and a longer limit is there
    // for the proof, not for searches that will not end.
    m_clock.beginStage(qMin<qint64>(m_clock.leftMs(), kQuickSearchRoomMs) / share);
    m_stageRanOut = false;
    const Search found = [&] {
        const QString quick = m_work.filePath(QStringLiteral("quick.vcd"));
        QStringList start = {QStringLiteral("--smtc"), QStringLiteral("samestart.smtc")};
        if (focused)
            start << QStringLiteral("--smtc") << QStringLiteral("focus.smtc")
                  << QStringLiteral("--smtc") << QStringLiteral("focuscontent.smtc");
        QStringList arguments = {QStringLiteral("-t"), QString::number(steps),
                                 QStringLiteral("--dump-vcd"), quick};
        // (With the clocks fixed, z3 solved afresh at each step finds a
        // trace through a wide write port in seconds; incrementally it
        // takes several times as long.)
        if (scope == Scope::Scheduled || scope == Scope::Enabled)
            arguments << QStringLiteral("--noincr") << QStringLiteral("--smtc")
                      << QStringLiteral("schedule.smtc");
        if (scope == Scope::Enabled)
            arguments << QStringLiteral("--smtc") << enabledFile(free);
        const ToolRun run = smtbmc(arguments + start + QStringList{QStringLiteral("free.smt2")});
        if (timedOut(run, QStringLiteral("the search for a counterexample")))
            return m_stageRanOut ? Search::NotFound : Search::Stopped;
        const Outcome outcome = smtbmcOutcome(run);
        if (outcome == Outcome::Other) {
            Host::error(QStringLiteral("verify: yosys-smtbmc failed in the search for a "
                                       "counterexample:\n%1").arg(lastLines(run.output, 5)));
            return Search::Stopped;
        }
        if (outcome == Outcome::Passed)
            return Search::NotFound;
        // Replayed from the real power-up, the inputs fixed: the trace is
        // reported only if the outputs differ there too.
        const int step = failedStep(run.output);
        const std::vector<TraceStep> trace = readTrace(readWorkFile(quick));
        if (step < 0 || trace.empty()) {
            Host::error(QStringLiteral("verify: yosys-smtbmc wrote no trace of the counterexample "
                                       "it found:\n%1").arg(lastLines(run.output, 5)));
            return Search::Stopped;
        }
        if (!writeWorkFile(m_work.filePath(QStringLiteral("replay.smtc")),
                           fixedInputs(trace, step + 1, traceInputs())))
            return Search::Stopped;
        QStringList real = {QStringLiteral("--smtc"), QStringLiteral("powerup.smtc")};
        if (m_symHint >= 0)
            real << QStringLiteral("--smtc") << QStringLiteral("symhint.smtc");
        real << QStringLiteral("miter.smt2");
        if (!startAdmitsAState(real))
            return Search::Stopped;
        const QString vcd = m_work.filePath(QStringLiteral("trace.vcd"));
        // (--noincr: with the inputs fixed, z3 solves the real content
        // afresh in a fraction of a second; incrementally it takes minutes.)
        const ToolRun replay = smtbmc(QStringList{QStringLiteral("--noincr"), QStringLiteral("-t"),
                                                  QString::number(step + 1), QStringLiteral("--dump-vcd"),
                                                  vcd, QStringLiteral("--smtc"),
                                                  QStringLiteral("replay.smtc")}
                                      + real);
        if (timedOut(replay, QStringLiteral("the replay of a counterexample from power-up")))
            return m_stageRanOut ? Search::NotFound : Search::Stopped;
        const Outcome replayed = smtbmcOutcome(replay);
        if (replayed == Outcome::Other) {
            Host::error(QStringLiteral("verify: yosys-smtbmc failed in the replay of a "
                                       "counterexample from power-up:\n%1")
                            .arg(lastLines(replay.output, 5)));
            return Search::Stopped;
        }
        if (replayed == Outcome::Passed)
            return Search::NotFound;
        const QString how =
            scope == Scope::Scheduled || scope == Scope::Enabled
                ? QStringLiteral("%1; found with the addresses at the first and last words and "
                                 "the clocks in a fixed order, replayed from power-up")
            : focused ? QStringLiteral("%1; found with the addresses at the first and last words, "
                                       "replayed from power-up")
                      : QStringLiteral("%1; replayed from power-up");
        reportCounterexample(vcd, how.arg(why));
        return m_result.status == VerifyResult::Status::Counterexample ? Search::Found
                                                                        : Search::Stopped;
    }();
    m_clock.endStage();
    m_stageRanOut = false;
    return found;
}

Prover::Search Prover::enabledSearches(const QString& why)
{
    // All fixed first, in a sixth of the time left; each one free then in
    // a twelfth: a fault in how one of them acts shows within seconds that
    // way, while with all of them free the search through a wide write
    // port takes minutes.
    for (const QString& free : {QString(), QStringLiteral("cea"), QStringLiteral("ceb"),
                                QStringLiteral("oce"), QStringLiteral("resetb")}) {
        const Search found = quickSearch(Scope::Enabled, kFocusSteps, free.isEmpty() ? 6 : 12, why, free);
        if (found != Search::NotFound)
            return found;
    }
    return Search::NotFound;
}

void Prover::searchCounterexample(const QString& why, bool alike)
{
    // A word whose power-up content differs shows in its first read, most
    // often: that read alone, from the real power-up, before any search.
    if (m_contentDiffers >= 0 && !m_view) {
        const QStringList real = {QStringLiteral("--smtc"), QStringLiteral("powerup.smtc"),
                                  QStringLiteral("miter.smt2")};
        if (!startAdmitsAState(real)
            || readWordFromPowerUp(m_contentDiffers, real, why) != Search::NotFound)
            return;
    }
    // First from the quick start, the addresses at the first and last words,
    // then free (not for a differing power-up content, which the search
    // below starts from).
    if (m_fastStart && m_symHint < 0) {
        // The focused search may take a quarter of the time left, the free
        // one a third of what is left then: the search from the real
        // power-up keeps the rest.
        // (The clocks in a fixed order first, briefly.)
        if (enabledSearches(why) != Search::NotFound
            || quickSearch(Scope::Scheduled, kFocusSteps, 10, why) != Search::NotFound)
            return;
        for (bool focused : {true, false}) {
            const Search found = quickSearch(focused ? Scope::Focused : Scope::Free,
                                             kCounterexampleSteps, focused ? 4 : 3, why);
            if (found != Search::NotFound)
                return;
        }
    }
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
    reportCounterexample(vcd, why);
}

Prover::Search Prover::readWordFromPowerUp(qint64 narrowAddress, const QStringList& start,
                                           const QString& why)
{
    // Both registers loaded twice, and a step to spare.
    constexpr int steps = 6;
    if (!writeWorkFile(m_work.filePath(QStringLiteral("readword.smtc")),
                       fixedInputs(readOfWord(m_config, narrowAddress, steps), steps, traceInputs())))
        return Search::Stopped;
    m_clock.beginStage(m_clock.leftMs() / 4);
    m_stageRanOut = false;
    const QString vcd = m_work.filePath(QStringLiteral("trace.vcd"));
    // (--noincr: every input fixed, z3 solves the content afresh quickly.)
    const ToolRun run = smtbmc(QStringList{QStringLiteral("--noincr"), QStringLiteral("-t"),
                                           QString::number(steps), QStringLiteral("--dump-vcd"), vcd,
                                           QStringLiteral("--smtc"), QStringLiteral("readword.smtc")}
                               + start);
    const bool stopped = timedOut(run, QStringLiteral("the read of the word whose power-up "
                                                      "content differs"));
    m_clock.endStage();
    const bool stageRanOut = m_stageRanOut;
    m_stageRanOut = false;
    if (stopped)
        return stageRanOut ? Search::NotFound : Search::Stopped;
    const Outcome outcome = smtbmcOutcome(run);
    if (outcome == Outcome::Other) {
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the read of the word whose "
                                   "power-up content differs:\n%1").arg(lastLines(run.output, 5)));
        return Search::Stopped;
    }
    if (outcome == Outcome::Passed)
        return Search::NotFound;
    reportCounterexample(vcd, QStringLiteral("%1; the word read from power-up").arg(why));
    return m_result.status == VerifyResult::Status::Counterexample ? Search::Found : Search::Stopped;
}

void Prover::reportCounterexample(const QString& vcd, const QString& why)
{
    QFile file(vcd);
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("verify: yosys-smtbmc wrote no trace"));
        return;
    }
    const QByteArray trace = file.readAll();
    const std::vector<TraceStep> steps = readTrace(trace);
    const QStringList& inputs = traceInputs();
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
