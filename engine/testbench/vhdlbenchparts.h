#pragma once

#include "testbench/benchshape.h"
#include "testbench/testbench.h"

#include <string>

// The VHDL test bench's text in its parts, in the order the bench holds
// them; each has "@KEY@" marks for the instance's numbers (filledIn()).

namespace rsdp::vhdlbench {

extern const char kDeclarations[]; // vhdlbenchdeclarations.cpp
extern const char kPhases[];       // vhdlbenchphases.cpp
extern const char kStimulus[];     // vhdlbenchstimulus.cpp
extern const char kRun[];          // vhdlbenchrun.cpp

// The table of initialization words, for "@INIT_TABLE@", and the loop that
// loads it into the model, for "@INIT_LOAD@".
std::string initTable(const TestbenchModel& model, const BenchShape& shape);
extern const char kInitLoad[];

} // namespace rsdp::vhdlbench
