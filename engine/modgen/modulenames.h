#pragma once

#include "model/identifiers.h"

#include <string>

namespace rsdp {

// Names of the rSDP module's ports, in pin order: din, ada, clka, cea, reseta,
// oce, dout, adb, clkb, ceb, resetb.
extern const char* const kPortNames[11];

// Empty when `name` can name the generated module in `language`: a legal
// identifier (see identifierProblem) that does not clash with a name the
// generated module or its instantiation template declares or uses. Otherwise
// the reason, as a sentence fragment naming `name`.
std::string moduleNameProblem(const std::string& name, HdlLanguage language);

} // namespace rsdp
