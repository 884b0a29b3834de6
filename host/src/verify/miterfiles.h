#pragma once

#include <QString>
#include <QStringList>

namespace Host {

struct VerifyConfig;

// The miter and the Yosys scripts of a proof. The miter drives the module
// under test (instance "uut") and the reference model (instance "ref") with
// the same inputs, assumes away what the user guide leaves undefined, asserts
// that dout is the same, and covers a read that returns a written word.
// Without the module (`withModule` false), the same miter with neither the
// module nor the assertion, whose cover asks only what the reference's dout
// shows: for the vacuity check (vacuity.h).
extern const char kMiterModule[];
QString miterVerilog(const VerifyConfig& config, const QString& moduleName,
                     bool withModule = true);

// A Yosys techmap file that makes every clocked element an element of the
// solver's step, enabled at the step where its clock has its active edge
// (edge detection against the clock's value at the step before), and an
// asynchronous reset act within the step. Clocks are free inputs, so any
// order and phase of the two clocks' edges is covered.
QString edgeTechmap();

// The Yosys script: reads the module under test (Verilog files `moduleFiles`,
// with `define SYNTHESIS as synthesis sees it), the reference and the miter,
// flattens, collects the memories, applies the edge map and writes
// `smt2File`, the netlist as JSON in `jsonFile` (for the memories' power-up
// content), and the miter with the memories' initial content left free as
// `freeSmt2File`.
QString yosysScript(const QStringList& moduleFiles, const QString& referenceFile,
                    const QString& miterFile, const QString& techmapFile,
                    const QString& smt2File, const QString& jsonFile,
                    const QString& freeSmt2File);

} // namespace Host
