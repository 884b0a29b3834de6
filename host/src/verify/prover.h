#pragma once

// The proof of one instance (docs/verify.md): the steps of Prover are
// spread over files by what they do. instanceverify.cpp runs the proof
// (base case, induction, the start's check, vacuity), provermiter.cpp reads
// the module and builds the miter, proverconstraints.cpp writes the
// constraint files of the invariants and of the power-up content, and
// provercounterexample.cpp searches a counterexample from power-up.

#include "host/verify.h"
#include "miterfiles.h"
#include "netlistslices.h"
#include "proofrun.h"
#include "readregister.h"
#include "verifyconfig.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

namespace Host {
namespace Proof {

// Steps of the search for a counterexample from power-up: enough for a write,
// a read and the output register on independent clocks.
constexpr int kCounterexampleSteps = 12;
// Steps of the focused search before the proof of a module given with
// --module: power-up, a write, a read and the output register, with a reset
// or an idle step between (measured: under a second at depth 1000).
constexpr int kFocusSteps = 8;
// Steps within which the vacuity check must reach a read of a written word.
constexpr int kCoverSteps = 10;
// A netlist of at most this many storage cells whose obligation did not
// close is searched for a counterexample as a whole; a larger one ends NOT
// PROVEN, naming the obligation.
constexpr int kMostCellsSearchedWhole = 16;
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
QVector<Memory> memoriesOf(const QString& smt2);

inline QString binaryOf(qint64 value, int bits)
{
    return QStringLiteral("#b") + QString::number(value, 2).rightJustified(bits, QLatin1Char('0'));
}

inline QString netRef(const QString& name) { return QStringLiteral("[%1]").arg(name); }

// A signal of the miter as a bit vector: write_smt2 gives a one-bit signal
// as a Bool, a memory's address and word as (_ BitVec 1).
inline QString vectorRef(const QString& name, qint64 width)
{
    return width == 1 ? QStringLiteral("(ite [%1] #b1 #b0)").arg(name) : netRef(name);
}

// The error lines of a tool's output, else its last `count` lines.
QString lastLines(const QString& output, int count);

enum class Outcome { Passed, Failed, Other };

// The forms of the proof's invariant (docs/verify.md), in the order tried.
struct ProofMethod {
    const char* name;          // for IPGEN_VERIFY_METHOD
    const char* invariantFile; // the storage
    const char* alikeFile;     // the storage at power-up, once its content is compared
    const char* registerPrefix; // the read register, one file per candidate
    const char* description;
};

Outcome smtbmcOutcome(const ToolRun& run);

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
    // A netlist of several storage cells is proven in obligations
    // (netlistslices.h), one after the other; true when that decided the
    // result, false when the whole module is to be searched for a
    // counterexample (an obligation did not close).
    bool proveSlices();
    // The constraint of the obligation m_slice: sym in its slice, its bits
    // compared (slice.smtc); the mask of those bits for the invariants.
    QString sliceMask() const;
    bool findTools();
    bool moduleFiles();
    bool buildMiter();
    // Looks for the read register of a pipeline module by what it does
    // (readregister.h), once; false after an error of the tool.
    bool findReadRegisterOnce(const MiterScriptFiles& files);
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
    // Runs the Yosys script `script` in the work directory; false after a
    // time-out or a failure, reported as "yosys cannot <doing> <module>".
    bool runYosysScript(const QString& script, const QString& doing);
    ToolRun smtbmc(const QStringList& arguments);
    // Whether z3 gave up (answered unknown) in `run`; then keeps its log
    // and ends the form as one that did not close.
    bool solverGaveUp(const ToolRun& run, const QString& step);
    // Whether some state of the miter meets `start` (yosys-smtbmc's
    // constraint files, then the .smt2) at step 0; false after an error: a
    // start that admits no state would let every check from it pass.
    bool startAdmitsAState(const QStringList& start);
    // `alike`: the base case passed, so the module's storage starts as the
    // reference's, and the search may start from that.
    void searchCounterexample(const QString& why, bool alike);
    enum class Search { Found, NotFound, Stopped };
    // How far a quick search is restricted: the addresses within the focus,
    // the clocks in the order of clockSchedule() and every enable high with
    // resetb low (enabled.smtc); the same with the enables free; the
    // addresses within the focus; nothing.
    enum class Scope { Enabled, Scheduled, Focused, Free };
    // The search from the quick start (samestart.smtc), within `scope`,
    // each with its share of the time; a trace
    // found is replayed from the real power-up, and only one that fails
    // there too is reported. Stopped after an error or the time limit.
    // `steps` from power-up, in a stage of 1/`share` of the time left.
    // (Scope::Enabled: `free` names the enable or resetb left free; empty:
    // none.)
    Search quickSearch(Scope scope, int steps, int share, const QString& why,
                       const QString& free = QString());
    // The searches with the clocks in a fixed order and every enable high
    // and resetb low, then with one of them free in turn; Found or Stopped
    // ends them.
    Search enabledSearches(const QString& why);
    static QString enabledFile(const QString& free)
    {
        return free.isEmpty() ? QStringLiteral("enabled.smtc")
                              : QStringLiteral("enabled-%1.smtc").arg(free);
    }
    bool writeEnabledFiles();
    // A read of storage word `narrowAddress` from power-up, every input
    // fixed, from `start`: the counterexample of a power-up content that
    // differs there, found without a search.
    Search readWordFromPowerUp(qint64 narrowAddress, const QStringList& start, const QString& why);
    // The counterexample of trace `vcd` (from power-up) as the result.
    void reportCounterexample(const QString& vcd, const QString& why);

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
    QStringList m_readRegistersShown; // the same as the module names them
    bool m_readRegisterSearched = false;
    QString m_readRegisterMissing; // a pipeline module without one: the refusal
    ReadRegister m_foundRegister; // found by what it does; empty sigspec: none
    bool m_stageRanOut = false;  // a tool stopped at its stage's share of the time
    bool m_contentCompared = false; // the storage's power-up content is the documented one
    qint64 m_symHint = -1; // a storage word whose power-up content differs (the view)
    qint64 m_contentDiffers = -1; // the first storage word whose INIT differs
    QStringList m_startsChecked; // starts that admit a state, joined by spaces
    bool m_fastStart = false; // samestart.smtc names the module's storage
    QString m_solverGaveUp; // the log of a base case or induction that z3 left unknown
    const NetlistSlice* m_slice = nullptr; // the obligation this prover proves; none: the whole
    QStringList m_deleteCells; // the storage cells the obligation leaves out
    QStringList m_stubCells;   // the storage cells it keeps without their memories
    bool m_skipVacuity = false; // another obligation checks it
    bool m_contentReadOut = false; // the whole netlist's content was read out and agrees
    QString m_refuteWhy; // an obligation did not close: the whole is searched, not proven
};

} // namespace Proof
} // namespace Host
