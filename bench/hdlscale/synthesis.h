#pragma once

// The synthesis front end in bench_hdlscale: for Verilog, Yosys reads the
// module; for VHDL, GHDL's synthesis (--std=08 --out=verilog) writes it as
// Verilog, module.md's awk script moves its power-up block into a data file
// and Yosys reads the result. Each step stops at kSynthesisLimit seconds.

#include "designs.h"
#include "hdltools.h"

#include <QString>

namespace HdlBench {

constexpr int kSynthesisLimit = 120;

// The whole front end of `d`, time summed and peak memory the largest; for
// the VHDL module, `ghdlPart` is GHDL's own step.
Usage synthesise(const Design& d, bool verilog, Usage* ghdlPart = nullptr);

// "  1.23 s    88 MB", or that the step was stopped at its limit.
QString usageText(const Usage& u);

} // namespace HdlBench
