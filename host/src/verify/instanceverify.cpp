#include "prover.h"

#include "host/messages.h"
#include "netlistcontent.h"
#include "powerupcheck.h"
#include "vacuity.h"

#include <algorithm>

#include <QStandardPaths>

namespace Host {

namespace Proof {

QString lastLines(const QString& output, int count)
{
    QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    QStringList kept;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("ERROR")) || l.contains(QLatin1String("rror:")))
            kept << l.trimmed();
    if (kept.isEmpty())
        kept = lines.mid(qMax(0, lines.size() - count));
    return kept.join(QLatin1Char('\n'));
}

const ProofMethod kMethods[] = {
    {"symbolic", "symbolic.smtc", "alikesym.smtc", "symregister", "the one-symbolic-address invariant"},
    {"correspondence", "invariant.smtc", "alike.smtc", "register", "the memory-correspondence invariant"},
};
// A module whose storage is not one memory of the narrow port's shape (a
// netlist of block-RAM cells): the storage word at sym as the module's own
// read path gives it, through the miter's view (miterfiles.h).
const ProofMethod kViewMethod = {"view", "view.smtc", "alikeview.smtc", "symregister",
                                 "the one-symbolic-address invariant, the storage word read "
                                 "through a copy of the module's read path"};

Outcome smtbmcOutcome(const ToolRun& run)
{
    if (run.output.contains(QLatin1String("Status: PASSED")))
        return Outcome::Passed;
    if (run.output.contains(QLatin1String("Status: FAILED")))
        return Outcome::Failed;
    return Outcome::Other;
}

bool Prover::findTools()
{
    struct Tool {
        const char* name;
        const char* package;
        QString* path;
        bool needed;
    };
    const bool vhdl = m_config.language == rsdp::HdlLanguage::Vhdl && m_options.moduleFile.isEmpty();
    const Tool tools[] = {{"yosys", "yosys", &m_yosys, true},
                          {"yosys-smtbmc", "yosys", &m_smtbmc, true},
                          {"z3", "z3", &m_z3, true},
                          {"ghdl", "ghdl", &m_ghdl, vhdl}};
    bool ok = true;
    for (const Tool& t : tools) {
        if (!t.needed)
            continue;
        *t.path = QStandardPaths::findExecutable(QLatin1String(t.name));
        if (t.path->isEmpty()) {
            Host::error(QStringLiteral("verify needs %1, which is not installed (Debian package "
                                       "%2; tools/setup.sh installs it)")
                            .arg(QLatin1String(t.name), QLatin1String(t.package)));
            ok = false;
        }
    }
    return ok;
}

bool Prover::notProven(const QString& reason)
{
    m_result.status = VerifyResult::Status::NotProven;
    m_result.reason = reason;
    m_result.seconds = m_clock.seconds();
    return false;
}

bool Prover::timedOut(const ToolRun& run, const QString& step)
{
    if (run.timedOut && m_clock.totalLeftMs() > 0) {
        m_stageRanOut = true; // the stage's share of the limit, not the limit
        return true;
    }
    if (run.timedOut)
        return !notProven(QStringLiteral("the time limit of %1 s ran out during %2 (--timeout S)")
                              .arg(m_options.timeoutSeconds).arg(step));
    return false;
}

bool Prover::startAdmitsAState(const QStringList& start)
{
    const QString key = start.join(QLatin1Char(' '));
    if (m_startsChecked.contains(key))
        return true;
    // `assert false` at step 0 fails exactly when step 0 has a state.
    if (!writeWorkFile(m_work.filePath(QStringLiteral("nostate.smtc")),
                       QStringLiteral("initial\nassert false\n")))
        return false;
    // (--noincr: one step, solved with z3's whole preprocessing, which a
    // netlist's cells with a power-up content need.)
    const ToolRun run = smtbmc(QStringList{QStringLiteral("--noincr"), QStringLiteral("--noinfo"),
                                           QStringLiteral("-t"), QStringLiteral("1"),
                                           QStringLiteral("--smtc"), QStringLiteral("nostate.smtc")}
                               + start);
    if (timedOut(run, QStringLiteral("the check of the proof's start")))
        return false;
    const Outcome outcome = smtbmcOutcome(run);
    if (outcome == Outcome::Other) {
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the check of the proof's "
                                   "start:\n%1").arg(lastLines(run.output, 5)));
        return false;
    }
    if (outcome == Outcome::Passed) {
        Host::error(QStringLiteral("verify: the proof's start (%1) admits no state of the "
                                   "module: its power-up values contradict what the proof "
                                   "assumes of them, so no result from there would mean "
                                   "anything")
                        .arg(key));
        return false;
    }
    m_startsChecked << key;
    return true;
}

bool Prover::solverGaveUp(const ToolRun& run, const QString& step)
{
    if (!run.output.contains(QLatin1String("Unexpected response from solver: unknown")))
        return false;
    m_solverGaveUp = QStringLiteral("verify: yosys-smtbmc failed in %1 (z3 answered unknown), "
                                    "and no counterexample was found:\n%2")
                         .arg(step, lastLines(run.output, 5));
    m_stageRanOut = true; // as a form that did not close: the next is tried
    return true;
}

ToolRun Prover::smtbmc(const QStringList& arguments)
{
    return runTool(m_smtbmc, QStringList{QStringLiteral("-s"), QStringLiteral("z3"), QStringLiteral("--unroll")} + arguments,
                   m_work.path(), m_clock);
}

void Prover::run()
{
    m_result.status = VerifyResult::Status::Failed;
    if (!findTools())
        return;
    if (!m_work.isValid()) {
        Host::error(QStringLiteral("verify: cannot make a working directory: %1")
                        .arg(m_work.errorString()));
        return;
    }
    // IPGEN_VERIFY_KEEP=1 keeps the miter, the scripts and the constraints
    // for a rerun by hand.
    if (qEnvironmentVariableIntValue("IPGEN_VERIFY_KEEP") == 1) {
        m_work.setAutoRemove(false);
        Host::info(QStringLiteral("verify: the proof's files are in %1").arg(m_work.path()));
    }
    if (!moduleFiles())
        return;
    // A netlist of several storage cells (with their models) is proven in
    // obligations that each keep the cells of one slice.
    if (!m_slice && !m_options.libFile.isEmpty() && proveSlices())
        return;
    if (!buildMiter())
        return;
    // A module given with --module whose storage the invariants cannot name
    // (block-RAM cells) is proven through the view, in a miter built anew.
    if (!m_options.moduleFile.isEmpty() && (storageSpread() || m_slice)) {
        m_view = true;
        if (!buildMiter())
            return;
    }
    if (!writeConstraints())
        return;
    // (comparePowerUp reads one memory; a view's content is read out below.)
    const PowerUpComparison content =
        m_view ? PowerUpComparison()
               : comparePowerUp(readWorkFile(m_work.filePath(QStringLiteral("miter.json"))), m_config);
    if (content.result == PowerUpComparison::Result::Differs)
        m_contentDiffers = content.narrowAddress;
    if (content.result == PowerUpComparison::Result::Differs)
        return searchCounterexample(QStringLiteral("the power-up content differs: %1")
                                        .arg(content.difference),
                                    false);
    m_contentCompared = content.result == PowerUpComparison::Result::Same || m_contentReadOut;
    if (m_clock.totalLeftMs() <= 0) {
        notProven(QStringLiteral("the time limit of %1 s ran out while the power-up content "
                                 "was compared (--timeout S)").arg(m_options.timeoutSeconds));
        return;
    }
    // A netlist's content, which the solver takes minutes to compare through
    // the cells' read path, is read out by Yosys's simulator (when the
    // instance has one to compare; else the cells start at zero, which is
    // quick).
    // (An obligation's base case starts from the kept cells' own content,
    // which the solver compares quickly for a few cells.)
    if (m_view && !m_config.initPath.isEmpty() && !m_slice) {
        const NetlistContent read =
            readNetlistContent(m_config, m_yosys, m_moduleFile, m_libFile, m_work.path(), m_clock);
        if (read.result == NetlistContent::Result::Differs) {
            m_symHint = read.narrowAddress;
            return searchCounterexample(
                QStringLiteral("the power-up content differs: %1").arg(read.difference), false);
        }
        m_contentCompared = read.result == NetlistContent::Result::Same;
    }

    // A module that a designer brings is searched at its first and last
    // words before the proof, briefly: a fault there shows within a few
    // steps, while the proof's forms may take their whole share of the time
    // to fail.
    if (!m_options.moduleFile.isEmpty() && m_fastStart) {
        // (The first, the most restricted, may take a sixth: through a wide
        // write port it needs most of that on a loaded machine.)
        const QString why = QStringLiteral("before the proof");
        if (enabledSearches(why) != Search::NotFound)
            return;
        for (Scope scope : {Scope::Scheduled, Scope::Focused})
            if (quickSearch(scope, kFocusSteps, 10, why) != Search::NotFound)
                return;
    }

    // A pipeline module without a read register that the invariant can
    // name is refused, unless a counterexample shows it faulty.
    if (!m_readRegisterMissing.isEmpty()) {
        for (bool focused : {true, false}) {
            if (!m_fastStart)
                break;
            const Search found = quickSearch(focused ? Scope::Focused : Scope::Free,
                                             kCounterexampleSteps, focused ? 4 : 3,
                                             QStringLiteral("the module has no read register"));
            if (found != Search::NotFound)
                return;
        }
        Host::error(m_readRegisterMissing);
        return;
    }

    if (!m_refuteWhy.isEmpty())
        return searchCounterexample(m_refuteWhy, false);

    bool baseFailed = false;
    Outcome outcome = Outcome::Failed;
    QString readRegister;
    const ProofMethod* method = nullptr;
    const QVector<const ProofMethod*> order = methodOrder();
    for (int i = 0; i < order.size(); ++i) {
        method = order[i];
        // Each form but the last may take half of the time left; what it
        // leaves goes to the next.
        if (i + 1 < order.size())
            m_clock.beginStage(m_clock.leftMs() / 2);
        m_stageRanOut = false;
        m_solverGaveUp.clear(); // (what counts is the last form's)
        outcome = proveWith(*method, baseFailed, readRegister);
        m_clock.endStage();
        if (m_stageRanOut) {
            outcome = Outcome::Failed;
            baseFailed = false;
            continue;
        }
        // A power-up content that differs fails either way; an invariant
        // that is not inductive may close in the other form.
        if (outcome != Outcome::Failed || baseFailed)
            break;
    }
    // An obligation's trace may rest on the free outputs of the cells it
    // leaves out: the caller searches the whole module instead.
    if (m_slice && outcome != Outcome::Passed) {
        if (outcome == Outcome::Failed)
            notProven(baseFailed ? QStringLiteral("its invariant does not hold at power-up")
                                 : QStringLiteral("its invariant is not inductive"));
        return;
    }
    if (outcome == Outcome::Other)
        return;
    if (outcome == Outcome::Failed && !m_solverGaveUp.isEmpty() && !baseFailed) {
        // No form closed and z3 gave up on one: a counterexample is searched,
        // and without one the tool's failure is the result, never a verdict.
        searchCounterexample(QStringLiteral("z3 gave up on the invariant"), false);
        if (m_result.status == VerifyResult::Status::NotProven) {
            m_result.status = VerifyResult::Status::Failed;
            Host::error(m_solverGaveUp);
        }
        return;
    }
    if (outcome == Outcome::Failed)
        return searchCounterexample(baseFailed
                                        ? QStringLiteral("the invariant does not hold at power-up")
                                        : QStringLiteral("the invariant is not inductive"),
                                    !m_view && (!baseFailed || m_contentCompared));

    if (m_skipVacuity) {
        m_result.status = VerifyResult::Status::Proven;
        m_result.method = QLatin1String(method->description);
        m_result.seconds = m_clock.seconds();
        return;
    }
    // Vacuity: under the assumptions, a read returns a written word.
    // On the whole miter, from the start that the base case assumed, so that
    // the run found keeps the assertion at every step.
    const QStringList wholeStart =
        m_contentCompared && method->alikeFile
            ? QStringList{QStringLiteral("--smtc"), QLatin1String(method->alikeFile),
                          QStringLiteral("free.smt2")}
            : QStringList{QStringLiteral("--smtc"), QStringLiteral("powerup.smtc"),
                          QStringLiteral("miter.smt2")};
    const VacuityCheck vacuity = runVacuityCheck(m_config, m_work.path(), m_yosys, m_smtbmc,
                                                 kCoverSteps, wholeStart, m_clock);
    if (timedOut(vacuity.cover, vacuity.step) || !vacuity.ran)
        return;
    const Outcome covered = smtbmcOutcome(vacuity.cover);
    if (covered == Outcome::Other) {
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the vacuity check:\n%1")
                        .arg(lastLines(vacuity.cover.output, 5)));
        return;
    }
    if (covered != Outcome::Passed) {
        notProven(QStringLiteral("vacuous: under the assumptions no read returns a written word "
                                 "within %1 steps from power-up, so the proof would say nothing "
                                 "(checked%2)")
                      .arg(kCoverSteps).arg(vacuityFormText(vacuity.form)));
        return;
    }
    m_result.status = VerifyResult::Status::Proven;
    m_result.method = QStringLiteral(
        "k-induction (k=2) with %1%2 (yosys-smtbmc, z3); vacuity check passed%3")
        .arg(QLatin1String(method->description),
             readRegister.isEmpty() ? QString()
                                    : QStringLiteral(", read register %1").arg(readRegister),
             vacuityPassedText(vacuity));
    m_result.seconds = m_clock.seconds();
}

QVector<const ProofMethod*> Prover::methodOrder() const
{
    // IPGEN_VERIFY_METHOD names one form for a rerun or a measurement.
    if (m_view)
        return {&kViewMethod};
    const QString asked = qEnvironmentVariable("IPGEN_VERIFY_METHOD");
    QVector<const ProofMethod*> order;
    for (const ProofMethod& m : kMethods)
        if (asked.isEmpty() || asked == QLatin1String(m.name))
            order << &m;
    // A write port wider than the read port writes several storage words at
    // once, which the whole-memory equality handles badly: the symbolic form
    // first there, the correspondence first otherwise (measured on
    // bench/verify's shapes).
    if (m_config.memory.widthA <= m_config.memory.widthB)
        std::reverse(order.begin(), order.end());
    return order;
}

Outcome Prover::proveWith(const ProofMethod& method, bool& baseFailed, QString& readRegister)
{
    QStringList invariant = {QStringLiteral("--smtc"), QLatin1String(method.invariantFile)};
    if (m_slice)
        invariant << QStringLiteral("--smtc") << QStringLiteral("slice.smtc");
    readRegister.clear();
    if (m_readRegisters.isEmpty())
        return prove(method, invariant, baseFailed);
    // The storage at power-up first, so that a wrong power-up content is
    // told from a wrong register.
    Outcome outcome = Outcome::Failed;
    for (int i = 0; i < m_readRegisters.size() && outcome == Outcome::Failed; ++i) {
        bool failed = false;
        outcome = prove(method, invariant + QStringList{QStringLiteral("--smtc"),
                                                QStringLiteral("%1%2.smtc")
                                                    .arg(QLatin1String(method.registerPrefix))
                                                    .arg(i)},
                        failed);
        baseFailed = i == 0 ? failed : baseFailed && failed;
        readRegister = m_readRegistersShown.value(i);
    }
    return outcome;
}

Outcome Prover::prove(const ProofMethod& method, const QStringList& invariant, bool& baseFailed)
{
    const QString smt2 = QStringLiteral("miter.smt2");
    // The storage at power-up: when its content was compared word by word
    // (comparePowerUp), the miter whose memories start free, with the two
    // storages alike; else the content in the solver.
    const QStringList powerUp =
        m_contentCompared
            ? QStringList{QStringLiteral("--smtc"), QLatin1String(method.alikeFile),
                          QStringLiteral("free.smt2")}
            : QStringList{QStringLiteral("--smtc"), QStringLiteral("powerup.smtc"), smt2};
    baseFailed = false;
    // (With an obligation's constraints: a slice without a state would let
    // its base case pass.)
    const QStringList slice = m_slice ? QStringList{QStringLiteral("--smtc"), QStringLiteral("slice.smtc")}
                                      : QStringList();
    if (!startAdmitsAState(slice + powerUp))
        return Outcome::Other;
    // Base case: from power-up, the invariant holds in the first two steps.
    const ToolRun base = smtbmc(QStringList{QStringLiteral("--noinfo"), QStringLiteral("-t"),
                                            QStringLiteral("2")} + invariant + powerUp);
    if (timedOut(base, QStringLiteral("the base case")))
        return Outcome::Other;
    const Outcome baseOutcome = smtbmcOutcome(base);
    if (baseOutcome == Outcome::Other && solverGaveUp(base, QStringLiteral("the base case")))
        return Outcome::Other;
    if (baseOutcome == Outcome::Other) {
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the base case:\n%1")
                        .arg(lastLines(base.output, 5)));
        return Outcome::Other;
    }
    if (baseOutcome == Outcome::Failed) {
        baseFailed = true;
        return Outcome::Failed;
    }
    // Induction step: two steps that keep the invariant are followed by a
    // third. (From any state: the miter whose memories start free is the
    // same here, and without the content the solver reads less.)
    const ToolRun step = smtbmc(QStringList{QStringLiteral("--noinfo"), QStringLiteral("-i"),
                                            QStringLiteral("-t"), QStringLiteral("2")}
                                + invariant + QStringList{QStringLiteral("free.smt2")});
    if (timedOut(step, QStringLiteral("the induction step")))
        return Outcome::Other;
    const Outcome stepOutcome = smtbmcOutcome(step);
    if (stepOutcome == Outcome::Other && solverGaveUp(step, QStringLiteral("the induction step")))
        return Outcome::Other;
    if (stepOutcome == Outcome::Other)
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the induction step:\n%1")
                        .arg(lastLines(step.output, 5)));
    return stepOutcome;
}

} // namespace Proof

VerifyResult verifyInstance(const QString& instanceFile, const VerifyOptions& options)
{
    VerifyResult result;
    if (options.timeoutSeconds < 1 || options.timeoutSeconds > kMaxVerifyTimeout) {
        Host::error(QStringLiteral("verify: the time limit is 1 to %1 s, got %2")
                        .arg(kMaxVerifyTimeout).arg(options.timeoutSeconds));
        return result;
    }
    VerifyConfig config;
    // The time limit holds for the whole run, the reading of the instance
    // and its initialization file included.
    const ProofClock clock(options.timeoutSeconds);
    if (!readVerifyConfig(instanceFile, config))
        return result;
    if (clock.totalLeftMs() <= 0) {
        result.status = VerifyResult::Status::NotProven;
        result.reason = QStringLiteral("the time limit of %1 s ran out while the instance was "
                                       "read (--timeout S)").arg(options.timeoutSeconds);
        result.seconds = clock.seconds();
        return result;
    }
    Proof::Prover prover(config, options, result, clock);
    prover.run();
    return result;
}

} // namespace Host
