#include "host/verify.h"

#include "atomicwrite.h"
#include "host/messages.h"
#include "host/writtenfiles.h"
#include "miterfiles.h"
#include "netlistcontent.h"
#include "powerupcheck.h"
#include "proofrun.h"
#include "referencemodel.h"
#include "unknownparameters.h"
#include "vacuity.h"
#include "verifyconfig.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Host {

namespace {

// Steps of the search for a counterexample from power-up: enough for a write,
// a read and the output register on independent clocks.
constexpr int kCounterexampleSteps = 12;
// Steps within which the vacuity check must reach a read of a written word.
constexpr int kCoverSteps = 10;
// The read registers tried at most (pipeline modules).
constexpr int kMostReadRegisterCandidates = 16;

struct Memory {
    QString smtName;
    QStringList path;
    int addressBits = 0;
    qint64 width = 0;
    qint64 size = 0;
};

// The memories that write_smt2 describes, with their witness records.
QVector<Memory> memoriesOf(const QString& smt2)
{
    QVector<Memory> list;
    const QStringList lines = smt2.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("; yosys-smt2-memory ")))
            continue;
        const QStringList f = lines[i].split(QLatin1Char(' '));
        const QString w = lines[i + 1];
        const int brace = w.indexOf(QLatin1Char('{'));
        if (f.size() < 5 || brace < 0 || !w.startsWith(QLatin1String("; yosys-smt2-witness")))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(w.mid(brace).toUtf8()).object();
        Memory m;
        m.smtName = f[2];
        m.addressBits = f[3].toInt();
        for (const QJsonValue& p : o.value(QStringLiteral("path")).toArray())
            m.path << p.toString();
        m.width = o.value(QStringLiteral("width")).toVariant().toLongLong();
        m.size = o.value(QStringLiteral("size")).toVariant().toLongLong();
        list << m;
    }
    return list;
}

QString binaryOf(qint64 value, int bits)
{
    return QStringLiteral("#b") + QString::number(value, 2).rightJustified(bits, QLatin1Char('0'));
}

QString netRef(const QString& name) { return QStringLiteral("[%1]").arg(name); }

// A signal of the miter as a bit vector: write_smt2 gives a one-bit signal
// as a Bool, a memory's address and word as (_ BitVec 1).
QString vectorRef(const QString& name, qint64 width)
{
    return width == 1 ? QStringLiteral("(ite [%1] #b1 #b0)").arg(name) : netRef(name);
}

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

enum class Outcome { Passed, Failed, Other };

// The forms of the proof's invariant (docs/verify.md), in the order tried.
struct ProofMethod {
    const char* name;          // for IPGEN_VERIFY_METHOD
    const char* invariantFile; // the storage
    const char* alikeFile;     // the storage at power-up, once its content is compared
    const char* registerPrefix; // the read register, one file per candidate
    const char* description;
};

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

class Prover
{
public:
    // `clock`: the whole run's, started before the instance was read.
    Prover(const VerifyConfig& config, const VerifyOptions& options, VerifyResult& result,
           const ProofClock& clock)
        : m_config(config), m_options(options), m_result(result), m_clock(clock)
    {
    }
    void run();

private:
    bool findTools();
    bool moduleFiles();
    bool buildMiter();
    // The module's storage is not one memory that the invariants can name;
    // sets m_viewMemories.
    bool storageSpread();
    bool writeConstraints();
    bool writeReadRegisterInvariants();
    // Base case and induction step with invariant files `invariant`: Passed
    // when both hold, Failed (with `baseFailed`) when one fails.
    Outcome prove(const ProofMethod& method, const QStringList& invariant, bool& baseFailed);
    QVector<const ProofMethod*> methodOrder() const;
    // prove() with the method's invariant and each read register candidate.
    Outcome proveWith(const ProofMethod& method, bool& baseFailed, QString& readRegister);
    bool notProven(const QString& reason);
    bool timedOut(const ToolRun& run, const QString& step);
    ToolRun smtbmc(const QStringList& arguments);
    // Whether some state of the miter meets `start` (yosys-smtbmc's
    // constraint files, then the .smt2) at step 0; false after an error: a
    // start that admits no state would let every check from it pass.
    bool startAdmitsAState(const QStringList& start);
    // `alike`: the base case passed, so the module's storage starts as the
    // reference's, and the search may start from that.
    void searchCounterexample(const QString& why, bool alike);

    const VerifyConfig& m_config;
    const VerifyOptions& m_options;
    VerifyResult& m_result;
    ProofClock m_clock;
    QTemporaryDir m_work;
    QString m_yosys, m_smtbmc, m_z3, m_ghdl;
    QString m_moduleFile, m_libFile, m_moduleName; // what Yosys reads as the module
    bool m_view = false; // the miter holds the view of the module's storage
    QStringList m_viewMemories; // the module's memories, by name within it
    QStringList m_readRegisters; // candidates for the module's read register (pipeline)
    bool m_stageRanOut = false;  // a tool stopped at its stage's share of the time
    bool m_contentCompared = false; // the storage's power-up content is the documented one
    qint64 m_symHint = -1; // a storage word whose power-up content differs
    QStringList m_startsChecked; // starts that admit a state, joined by spaces
};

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

bool Prover::moduleFiles()
{
    m_moduleName = m_config.moduleName;
    if (!m_options.moduleFile.isEmpty()) {
        for (const QString& f : {m_options.moduleFile, m_options.libFile}) {
            if (!f.isEmpty() && !QFileInfo(f).isFile()) {
                Host::error(QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(f)));
                return false;
            }
        }
        m_moduleFile = QFileInfo(m_options.moduleFile).absoluteFilePath();
        if (!m_options.libFile.isEmpty())
            m_libFile = QFileInfo(m_options.libFile).absoluteFilePath();
        return true;
    }
    if (m_config.language == rsdp::HdlLanguage::Verilog) {
        m_moduleFile = QFileInfo(m_config.modulePath).absoluteFilePath();
        return true;
    }
    // VHDL: GHDL's synthesis turns the module into Verilog that Yosys reads.
    const ToolRun run = runTool(m_ghdl,
                                {QStringLiteral("--synth"), QStringLiteral("--std=08"),
                                 QStringLiteral("--out=verilog"),
                                 QFileInfo(m_config.modulePath).absoluteFilePath(),
                                 QStringLiteral("-e"), m_moduleName},
                                m_work.path(), m_clock);
    if (timedOut(run, QStringLiteral("ghdl --synth")))
        return false;
    if (!run.started || run.exitCode != 0) {
        Host::error(QStringLiteral("%1: ghdl --synth cannot read the module:\n%2")
                        .arg(QDir::toNativeSeparators(m_config.modulePath),
                             lastLines(run.output, 5)));
        return false;
    }
    // The Verilog text is on standard output, GHDL's notes on standard error
    // start with the file name; keep the text from the first "module".
    QString text = run.output;
    const int start = text.indexOf(QLatin1String("module "));
    const int end = text.lastIndexOf(QLatin1String("endmodule"));
    if (start < 0 || end < start) {
        Host::error(QStringLiteral("%1: ghdl --synth wrote no Verilog module")
                        .arg(QDir::toNativeSeparators(m_config.modulePath)));
        return false;
    }
    text = text.mid(start, end - start) + QStringLiteral("endmodule\n");
    const QString path = m_work.filePath(QStringLiteral("module_synth.v"));
    if (!writeWorkFile(path, text))
        return false;
    m_moduleFile = path;
    return true;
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
    if (!moduleFiles() || !buildMiter())
        return;
    // A module given with --module whose storage the invariants cannot name
    // (block-RAM cells) is proven through the view, in a miter built anew.
    if (!m_options.moduleFile.isEmpty() && storageSpread()) {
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
        return searchCounterexample(QStringLiteral("the power-up content differs: %1")
                                        .arg(content.difference),
                                    false);
    m_contentCompared = content.result == PowerUpComparison::Result::Same;
    if (m_clock.totalLeftMs() <= 0) {
        notProven(QStringLiteral("the time limit of %1 s ran out while the power-up content "
                                 "was compared (--timeout S)").arg(m_options.timeoutSeconds));
        return;
    }
    // A netlist's content, which the solver takes minutes to compare through
    // the cells' read path, is read out by Yosys's simulator (when the
    // instance has one to compare; else the cells start at zero, which is
    // quick).
    if (m_view && !m_config.initPath.isEmpty()) {
        const NetlistContent read =
            readNetlistContent(m_config, m_yosys, m_moduleFile, m_libFile, m_work.path(), m_clock);
        if (read.result == NetlistContent::Result::Differs) {
            m_symHint = read.narrowAddress;
            return searchCounterexample(
                QStringLiteral("the power-up content differs: %1").arg(read.difference), false);
        }
        m_contentCompared = read.result == NetlistContent::Result::Same;
    }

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
    if (outcome == Outcome::Other)
        return;
    if (outcome == Outcome::Failed)
        return searchCounterexample(baseFailed
                                        ? QStringLiteral("the invariant does not hold at power-up")
                                        : QStringLiteral("the invariant is not inductive"),
                                    !m_view && (!baseFailed || m_contentCompared));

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
    const QStringList invariant = {QStringLiteral("--smtc"), QLatin1String(method.invariantFile)};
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
        readRegister = m_readRegisters[i];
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
    if (!startAdmitsAState(powerUp))
        return Outcome::Other;
    // Base case: from power-up, the invariant holds in the first two steps.
    const ToolRun base = smtbmc(QStringList{QStringLiteral("--noinfo"), QStringLiteral("-t"),
                                            QStringLiteral("2")} + invariant + powerUp);
    if (timedOut(base, QStringLiteral("the base case")))
        return Outcome::Other;
    const Outcome baseOutcome = smtbmcOutcome(base);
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
    if (stepOutcome == Outcome::Other)
        Host::error(QStringLiteral("verify: yosys-smtbmc failed in the induction step:\n%1")
                        .arg(lastLines(step.output, 5)));
    return stepOutcome;
}

bool Prover::buildMiter()
{
    MiterScriptFiles f;
    f.moduleFile = m_moduleFile;
    f.libFile = m_libFile;
    f.moduleName = m_moduleName;
    f.reference = m_work.filePath(QStringLiteral("reference.v"));
    f.miter = m_work.filePath(QStringLiteral("miter.v"));
    f.techmap = m_work.filePath(QStringLiteral("edgemap.v"));
    f.unknownResetTechmap = m_work.filePath(QStringLiteral("unknownreset.v"));
    if (m_view) {
        f.viewTechmap = m_work.filePath(QStringLiteral("viewmap.v"));
        f.viewMemories = m_viewMemories;
    }
    f.smt2 = m_work.filePath(QStringLiteral("miter.smt2"));
    f.json = m_work.filePath(QStringLiteral("miter.json"));
    f.moduleJson = m_work.filePath(QStringLiteral("module.json"));
    f.freeSmt2 = m_work.filePath(QStringLiteral("free.smt2"));
    const QString script = m_work.filePath(QStringLiteral("miter.ys"));
    if (!writeWorkFile(f.reference, referenceModelVerilog(m_config))
        || !writeWorkFile(f.miter, miterVerilog(m_config, m_moduleName, true, m_view))
        || !writeWorkFile(f.techmap, edgeTechmap())
        || !writeWorkFile(f.unknownResetTechmap, unknownResetTechmap())
        || (m_view && !writeWorkFile(f.viewTechmap, viewTechmap()))
        || !writeWorkFile(script, yosysScript(f)))
        return false;
    const ToolRun run = runTool(m_yosys, {QStringLiteral("-q"), QStringLiteral("-s"), script},
                                m_work.path(), m_clock);
    if (timedOut(run, QStringLiteral("yosys")))
        return false;
    if (!run.started || run.exitCode != 0) {
        Host::error(QStringLiteral("verify: yosys cannot build the miter of %1:\n%2")
                        .arg(QDir::toNativeSeparators(m_moduleFile), lastLines(run.output, 5)));
        return false;
    }
    const QString unknown = m_libFile.isEmpty()
                                ? QString()
                                : unknownParameter(readWorkFile(f.moduleJson), m_moduleName);
    if (!unknown.isEmpty()) {
        Host::error(QStringLiteral("%1: not supported: %2 has unknown bits (x), which the cell's "
                                   "model would take as one value")
                        .arg(QDir::toNativeSeparators(m_options.moduleFile.isEmpty()
                                                          ? m_config.modulePath
                                                          : m_options.moduleFile),
                             unknown));
        return false;
    }
    return true;
}

bool Prover::storageSpread()
{
    int count = 0;
    const Memory* module = nullptr;
    // (An unreadable miter.smt2 has none: writeConstraints says so.)
    const QVector<Memory> memories =
        memoriesOf(QString::fromUtf8(readWorkFile(m_work.filePath(QStringLiteral("miter.smt2")))));
    // The memories by name, as the netlist's JSON has them (the cell of a
    // memory is named after it).
    m_viewMemories.clear();
    const QJsonObject modules =
        QJsonDocument::fromJson(readWorkFile(m_work.filePath(QStringLiteral("miter.json"))))
            .object().value(QStringLiteral("modules")).toObject();
    const QJsonObject cells = modules.value(QLatin1String(kMiterModule)).toObject()
                                  .value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("type")).toString() == QLatin1String("$mem_v2")
            && it.key().startsWith(QLatin1String("uut.")))
            m_viewMemories << it.key().mid(4);
    for (const Memory& m : memories)
        if (m.path.value(0) == QLatin1String("\\uut")) {
            ++count;
            module = &m;
        }
    return count > 1
           || (count == 1
               && (module->width != m_config.narrowWidth() || module->size < m_config.narrowDepth()
                   || module->addressBits < addressBits(m_config.narrowDepth())));
}

bool Prover::writeConstraints()
{
    QFile file(m_work.filePath(QStringLiteral("miter.smt2")));
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("verify: yosys wrote no miter.smt2"));
        return false;
    }
    const QString smt2 = QString::fromUtf8(file.readAll());
    const QVector<Memory> memories = memoriesOf(smt2);
    const qint64 n = m_config.narrowWidth();
    const qint64 depth = m_config.narrowDepth();
    const int bits = addressBits(depth);
    const Memory* module = nullptr;
    const Memory* storage = nullptr;
    int moduleMemories = 0;
    int viewMemories = 0; // left to the view: the script removes them
    for (const Memory& m : memories) {
        if (m.path.value(0) == QLatin1String("\\uut")) {
            ++moduleMemories;
            module = &m;
        } else if (m.path == QStringList{QStringLiteral("\\ref"), QStringLiteral("\\mem")}) {
            storage = &m;
        }
    }
    for (const Memory& v : memories)
        viewMemories += v.path.value(0) == QLatin1String("\\view");
    const QString shown = QDir::toNativeSeparators(
        m_options.moduleFile.isEmpty() ? m_config.modulePath : m_options.moduleFile);
    if (m_view ? moduleMemories == 0 || viewMemories > 0
               : moduleMemories != 1 || module->width != n || module->size < depth
                     || module->addressBits < bits) {
        QStringList found;
        for (const Memory& m : memories)
            if (m.path.value(0) == QLatin1String("\\uut"))
                found << QStringLiteral("%1 (%2 x %3)").arg(m.path.mid(1).join(QLatin1Char('.')))
                             .arg(m.size).arg(m.width);
        Host::error(QStringLiteral("%1: not supported: the proof names the storage as one memory "
                                   "of at least %2 words of %3 bits, or (--module) as memories "
                                   "that the module's read path reads; the module has %4")
                        .arg(shown).arg(depth).arg(n)
                        .arg(found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", "))));
        return false;
    }
    if (!storage) {
        Host::error(QStringLiteral("verify: the reference model's storage is missing from the miter"));
        return false;
    }
    const bool pipeline = m_config.memory.pipeline;
    // The module's read register (pipeline): a signal of the module as wide
    // as port B, `read_data` first. Each candidate is tried in turn; only
    // one that makes the invariant hold and inductive gives a proof.
    m_readRegisters.clear();
    if (pipeline) {
        const QString wire = QStringLiteral("; yosys-smt2-wire uut.");
        for (const QString& line : smt2.split(QLatin1Char('\n'))) {
            if (!line.startsWith(wire))
                continue;
            const QStringList f = line.mid(wire.size()).split(QLatin1Char(' '));
            if (f.size() != 2 || f[1].toLongLong() != m_config.memory.widthB
                || f[0].startsWith(QLatin1Char('$')) || f[0] == QLatin1String("dout")
                || f[0].contains(QLatin1Char('.')))
                continue;
            if (f[0] == QLatin1String("read_data"))
                m_readRegisters.prepend(f[0]);
            else
                m_readRegisters.append(f[0]);
        }
        m_readRegisters = m_readRegisters.mid(0, kMostReadRegisterCandidates);
        if (m_readRegisters.isEmpty()) {
            Host::error(QStringLiteral("%1: not supported: the proof needs the read register of "
                                       "a pipeline module as a signal %2 bits wide; the module "
                                       "has none").arg(shown).arg(m_config.memory.widthB));
            return false;
        }
    }

    // Power-up: the reference holds the initialization file's words, others
    // 0. Each memory of the module holds what its INIT defines, bit for bit
    // (miter.smt2 holds those bits), and the documented zero where INIT has
    // no value (x): that is all this adds for the module.
    std::vector<std::pair<qint64, QString>> documented;
    documented.reserve(m_config.initWords.size());
    for (const auto& word : m_config.initWords)
        documented.emplace_back(word.first, bitsOfHex(word.second, n));
    QString power = QStringLiteral("logic ALL\ninitial\n");
    power += QStringLiteral("assume (= %1 %2)\n").arg(netRef(storage->smtName), smtArray(bits, n, documented));
    const std::map<QString, MemoryInit> inits =
        moduleMemoryInits(readWorkFile(m_work.filePath(QStringLiteral("miter.json"))));
    for (const Memory& m : memories) {
        if (m.path.value(0) != QLatin1String("\\uut"))
            continue;
        const auto init = inits.find(memoryKey(m.smtName));
        if (init == inits.end()) {
            Host::error(QStringLiteral("verify: the power-up content of the module's memory %1 "
                                       "is missing from the netlist that yosys wrote")
                            .arg(m.path.mid(1).join(QLatin1Char('.'))));
            return false;
        }
        const QString zeros = undefinedBitsZero(netRef(m.smtName), init->second, m.addressBits);
        if (!zeros.isEmpty())
            power += QStringLiteral("assume %1\n").arg(zeros);
    }
    if (m_clock.totalLeftMs() <= 0)
        return notProven(QStringLiteral("the time limit of %1 s ran out while the power-up "
                                        "content was written (--timeout S)")
                             .arg(m_options.timeoutSeconds));

    // The invariant: every storage word below the depth is the reference's
    // word at the same address, and the read register is the reference's.
    QString index = QStringLiteral("i");
    if (module->addressBits > bits)
        index = QStringLiteral("((_ zero_extend %1) i)").arg(module->addressBits - bits);
    QString same;
    if (depth == (qint64(1) << bits) && module->addressBits == bits) {
        same = QStringLiteral("(= %1 %2)").arg(netRef(module->smtName), netRef(storage->smtName));
    } else {
        const QString word = QStringLiteral("(= (select %1 %2) (select %3 i))")
                                 .arg(netRef(module->smtName), index, netRef(storage->smtName));
        const QString body = depth < (qint64(1) << bits)
                                 ? QStringLiteral("(=> (bvult i %1) %2)")
                                       .arg(binaryOf(depth, bits), word)
                                 : word;
        same = QStringLiteral("(forall ((i (_ BitVec %1))) %2)").arg(bits).arg(body);
    }
    QString inv = QStringLiteral("logic ALL\nalways\nassert %1\n").arg(same);
    // The symbolic form: the storage word at the miter's `sym` is the
    // reference's (sym is below the depth, as the miter assumes).
    const QString sym = vectorRef(QStringLiteral("sym"), bits);
    QString symIndex = sym;
    if (module->addressBits > bits)
        symIndex = QStringLiteral("((_ zero_extend %1) %2)").arg(module->addressBits - bits).arg(sym);
    const QString symbolic = QStringLiteral("logic ALL\nalways\nassert (= (select %1 %2) "
                                            "(select %3 %4))\n")
                                 .arg(netRef(module->smtName), symIndex, netRef(storage->smtName), sym);
    // The view: the word that the module's read path gives at sym is the
    // reference's.
    const QString viewWord = vectorRef(QStringLiteral("view_word"), n);
    const QString view = QStringLiteral("logic ALL\nalways\nassert (= %1 (select %2 %3))\n")
                             .arg(viewWord, netRef(storage->smtName), sym);
    // What the base case showed, for the search of a counterexample in the
    // miter whose memories start free.
    const QString alike = QStringLiteral("logic ALL\ninitial\nassume %1\n").arg(same);
    if (m_view)
        return writeWorkFile(m_work.filePath(QStringLiteral("powerup.smtc")), power)
               && writeWorkFile(m_work.filePath(QStringLiteral("view.smtc")), view)
               && writeWorkFile(m_work.filePath(QStringLiteral("alikeview.smtc")),
                            QStringLiteral("logic ALL\ninitial\nassume (= %1 (select %2 %3))\n")
                                .arg(viewWord, netRef(storage->smtName), sym))
               && writeReadRegisterInvariants();
    return writeWorkFile(m_work.filePath(QStringLiteral("powerup.smtc")), power)
           && writeWorkFile(m_work.filePath(QStringLiteral("alike.smtc")), alike)
           && writeWorkFile(m_work.filePath(QStringLiteral("invariant.smtc")), inv)
           && writeWorkFile(m_work.filePath(QStringLiteral("symbolic.smtc")), symbolic)
           && writeWorkFile(m_work.filePath(QStringLiteral("alikesym.smtc")),
                        QStringLiteral("logic ALL\ninitial\nassume (= (select %1 %2) "
                                       "(select %3 %4))\n")
                            .arg(netRef(module->smtName), symIndex, netRef(storage->smtName), sym))
           && writeReadRegisterInvariants();
}

bool Prover::writeReadRegisterInvariants()
{
    // The symbolic form compares the lane of the word at sym when the read
    // register holds it (the whole register when port B is the narrow port).
    const qint64 wa = m_config.memory.widthA;
    const qint64 wb = m_config.memory.widthB;
    const int shift = m_config.ratioBits();
    const auto lane = [&](const QString& reg) {
        if (wb <= wa)
            return reg;
        return QStringLiteral("((_ extract %1 0) (bvlshr %2 (bvmul ((_ zero_extend %3) "
                              "((_ extract %4 0) %6)) %5)))")
            .arg(wa - 1).arg(reg).arg(wb - shift).arg(shift - 1).arg(binaryOf(wa, int(wb)))
            .arg(vectorRef(QStringLiteral("sym"), addressBits(m_config.narrowDepth())));
    };
    for (int i = 0; i < m_readRegisters.size(); ++i) {
        const QString reg = QStringLiteral("[uut.%1]").arg(m_readRegisters[i]);
        if (!writeWorkFile(m_work.filePath(QStringLiteral("register%1.smtc").arg(i)),
                       QStringLiteral("always\nassert (= %1 [ref.read_reg])\n").arg(reg))
            || !writeWorkFile(m_work.filePath(QStringLiteral("symregister%1.smtc").arg(i)),
                          QStringLiteral("always\nassert (=> [read_sym] (= %1 %2))\n")
                              .arg(lane(reg), lane(QStringLiteral("[ref.read_reg]")))))
            return false;
    }
    return true;
}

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

} // namespace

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
    Prover prover(config, options, result, clock);
    prover.run();
    return result;
}

} // namespace Host
