#pragma once

#include "modgen/modulemodel.h"

#include <string>

namespace rsdp {

// The module file: Verilog-2001, lint-clean under verilator -Wall, with the
// storage written so that synthesis infers one memory (one port per access,
// a loop over the storage words of the wider port).
std::string writeVerilogModule(const ModuleModel& model);

// The instantiation template: an instance "<name>_inst" of the module with
// every port connected by name to a signal of the same name.
std::string writeVerilogTemplate(const ModuleModel& model);

} // namespace rsdp
