#pragma once

#include "modgen/modulemodel.h"

#include <string>

namespace rsdp {

// The checks of the reads that the module leaves undefined, for simulation
// only: a read at a clkb edge of a storage word that a clka edge writes at
// the same time, and a read at or beyond port B's depth. The parameter (VHDL:
// generic) kUndefinedReadsName chooses what such a read shows: unknown bits
// in the bits of the read register that it concerns, a warning, both or
// neither. Without unknown bits the read gets the word as it was before the
// write, or zeros beyond the depth, so that every simulator of either
// language shows one value.
inline constexpr const char* kUndefinedReadsName = "UNDEFINED_READS";
inline constexpr const char* kUndefinedReadsDefault = "x_and_warning";

// How many undefined reads are reported one by one; later ones are counted,
// and their count reported at twice, four times ... this number.
inline constexpr int kUndefinedReadsListed = 8;

// Verilog. The comment and declaration of the parameter, for the module's
// parameter list (no trailing comma).
std::string verilogUndefinedReadsParameter();
// The declarations and the clka check, after the storage's declarations.
std::string verilogUndefinedReadsChecks(const ModuleModel& model);
// The statements of the clkb check, after the read register's load.
std::string verilogUndefinedReadsOnRead(const ModuleModel& model);

// VHDL. The generic clause of the entity, indented by `indent`.
std::string vhdlUndefinedReadsGeneric(const std::string& indent);
// The declarations of the simulation's process: the choice decoded, what the
// checks note, and the procedure that reports.
std::string vhdlUndefinedReadsDeclarations(const ModuleModel& model);
// The statements of the clka check, before a write within the depth.
std::string vhdlUndefinedReadsOnWrite(const ModuleModel& model);
// The statements of the clkb check, after a read within the depth.
std::string vhdlUndefinedReadsOnRead(const ModuleModel& model);
// The statements of a read at or beyond port B's depth.
std::string vhdlUndefinedReadsBeyond(const ModuleModel& model);

} // namespace rsdp
