#pragma once

// The Verilog tools of bench_hdlscale: Yosys, Icarus Verilog and Verilator,
// each step as its own process.

#include "designs.h"
#include "hdltools.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace HdlBench {

// The names of the steps, in the order they run.
QStringList verilogSteps();

// Runs the steps on `d` (address bits `aw`) with a 10-cycle test bench;
// `dout` gets the value the simulation read.
std::vector<Usage> runVerilog(const Design& d, int aw, QString* dout);

} // namespace HdlBench
