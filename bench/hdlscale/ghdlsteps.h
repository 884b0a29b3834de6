#pragma once

// GHDL in bench_hdlscale: analysis, elaboration and a run under --std=93c
// and --std=08, each step as its own process.

#include "designs.h"
#include "hdltools.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace HdlBench {

// The names of the steps, in the order they run.
QStringList vhdlSteps();

// Runs the steps on `d` (address bits `aw`) with a 10-cycle test bench;
// `dout` gets the value the simulation read, the same under both standards.
std::vector<Usage> runVhdl(const Design& d, int aw, QString* dout);

} // namespace HdlBench
