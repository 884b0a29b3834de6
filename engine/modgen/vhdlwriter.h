#pragma once

#include "modgen/modulemodel.h"

#include <string>

namespace rsdp {

// The lines of the VHDL template that introduce its two parts.
inline constexpr const char* kVhdlComponentMarker =
    "-- Component declaration, for the declarative part of an architecture:";
inline constexpr const char* kVhdlInstanceMarker =
    "-- Instance, for the statement part of that architecture:";

// The module file: one entity and its architecture "rtl", using only
// ieee.std_logic_1164 and ieee.numeric_std; VHDL-93 and VHDL-2008.
std::string writeVhdlModule(const ModuleModel& model);

// The instantiation template: the component declaration, then an instance
// "<name>_inst" with every port mapped to a signal of the same name.
std::string writeVhdlTemplate(const ModuleModel& model);

} // namespace rsdp
