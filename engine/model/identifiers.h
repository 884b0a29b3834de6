#pragma once

#include <string>

namespace rsdp {

enum class HdlLanguage { Verilog, Vhdl };

// Empty when name is a legal identifier of the language that is not one of
// its reserved words; otherwise a sentence saying which rule it breaks.
std::string identifierProblem(const std::string& name, HdlLanguage language);

} // namespace rsdp
