#pragma once

#include <QString>
#include <QStringList>

namespace Host {

struct VerifyConfig;

// The miter and the Yosys scripts of a proof. The miter drives the module
// under test (instance "uut") and the reference model (instance "ref") with
// the same inputs, assumes away what the user guide leaves undefined, asserts
// that dout is the same, and covers a read that returns a written word.
//
// Without the module (`withModule` false), the same miter with neither the
// module nor the assertion, whose cover asks only what the reference's dout
// shows: for the vacuity check (vacuity.h).
//
// With `view`, the miter also holds the view: a copy of the module whose
// registers pass their data through (viewTechmap), that reads the module's
// own memories (the script points the copy's memory reads at them and removes
// the copy's memories), and whose read port reads the word that holds `sym`
// with the read enable and output enable high and no reset. Its `view_word`
// is then the module's storage word at `sym` as the module reads it out,
// however the storage is spread over memories: the storage invariant of a
// netlist whose memory is split into cells.
extern const char kMiterModule[];
extern const char kViewModule[];
// The module's read register (pipeline), found by what it does: a wire of
// the module under this name.
extern const char kReadRegisterWire[];
//
// With a `mask` (with a view: binary digits, one per bit of the storage
// word, most significant first), the assertion and view_word hold only the
// bits set: an obligation of a netlist's decomposition (netlistslices.h).
QString miterVerilog(const VerifyConfig& config, const QString& moduleName,
                     bool withModule = true, bool view = false, const QString& mask = QString());

// A Yosys techmap file that makes every clocked element an element of the
// solver's step, enabled at the step where its clock has its active edge
// (edge detection against the clock's value at the step before), and an
// asynchronous reset act within the step. Clocks are free inputs, so any
// order and phase of the two clocks' edges is covered.
QString edgeTechmap();

// The registers of the view as wires from data to output (asynchronous
// reset included), so that the view is the module's read path without its
// clock.
QString viewTechmap();

// A Yosys techmap file that turns an asynchronous reset whose value has
// unknown bits into an asynchronous load of that value from a port (a
// `$aldff`), where `setundef -anyseq` makes the bits free; a parameter's x
// would otherwise reach the solver as 0.
QString unknownResetTechmap();

struct MiterScriptFiles {
    QString moduleFile;   // the module under test, Verilog; empty: none
    QStringList deleteCells; // cells of the module deleted before it is elaborated
    QStringList stubCells;   // cells whose memories are deleted once flattened
    QStringList keepWires;   // wires of the module kept in an obligation's miter
    QString libFile;      // empty, or Verilog models of the module's cells
    QString moduleName;
    QString reference, miter, techmap;
    QString unknownResetTechmap; // with moduleFile
    QString viewTechmap;  // empty: no view
    QStringList viewMemories; // the module's memories that the view reads, by name within it
    QString smt2, json, freeSmt2;
    QString moduleJson; // with libFile: the module as read, before its cells are elaborated
    QString readRegister; // empty, or the module's read register as Yosys's signal expression
    qint64 readRegisterWidth = 0;
};

// The first part of yosysScript(): reads the module and flattens it. The
// netlist it leaves has the net names that the rest of the script sees.
QString moduleReadScript(const MiterScriptFiles& files);

// A path as a Yosys script names it (in double quotes).
QString yosysQuoted(const QString& path);

// The Yosys script: reads the module under test (with `define SYNTHESIS as
// synthesis sees it; of the cell models only those the module uses are
// elaborated) and flattens it, with a view makes the view module from it,
// makes the module's unknown values (x) free values of the solver, reads the
// reference and the miter, flattens, collects the memories, applies the edge
// map and writes `smt2`, the netlist as JSON in `json` (for the memories'
// power-up content), and the miter with the memories' initial content left
// free as `freeSmt2`.
QString yosysScript(const MiterScriptFiles& files);

} // namespace Host
