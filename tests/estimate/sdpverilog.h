#pragma once

#include "estimate/estimate.h"

#include <QString>

// A behavioural Verilog-2005 model of a semi-dual-port RAM, written the way
// memory inference expects: the memory holds narrow words; the wide port is a
// loop over the narrow words of one wide access (little-endian), so that Yosys
// sees one wide port. Port A writes at clka with cea; port B reads at clkb
// with ceb into a read register that resetb clears (synchronously, over ceb);
// in pipeline mode an output register loaded with oce follows it.
namespace SdpVerilog {

// The model as module `name`; the configuration must pass checkSdpRules().
QString module(const QString& name, const rsdp::SdpConfig& config);

} // namespace SdpVerilog
