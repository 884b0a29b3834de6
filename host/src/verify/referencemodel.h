#pragma once

#include <QString>

namespace Host {

struct VerifyConfig;

// The name of the reference module and of its parts that the proof names.
extern const char kReferenceModule[];

// The reference model of the configuration, as Verilog-2005 for Yosys
// (read_verilog -formal): the behaviour that the user guide documents for the
// generated module, written from that text alone. Its storage `mem` holds the
// narrow words; `read_reg` and `out_reg` are the read and output registers.
// The power-up content is not in the text: the proof assumes it at the first
// step.
QString referenceModelVerilog(const VerifyConfig& config);

} // namespace Host
