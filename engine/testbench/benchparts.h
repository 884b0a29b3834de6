#pragma once

#include "testbench/benchshape.h"
#include "testbench/testbench.h"

#include <string>

// Each language's test bench is one text in parts, in the order the bench
// holds them: declarations, phases, stimulus, run; each has "@KEY@" marks
// for the instance's numbers (filledIn()). The initialization words come in
// through marks of their own.

namespace rsdp::verilogbench {

extern const char kDeclarations[]; // verilogbenchdeclarations.cpp
extern const char kPhases[];       // verilogbenchphases.cpp
extern const char kStimulus[];     // verilogbenchstimulus.cpp
extern const char kRun[];          // verilogbenchrun.cpp

// The task that loads the initialization words into the model, for
// "@INIT_TASK@", and its calls, one per word, for "@INIT_CALLS@".
std::string initTask(const TestbenchModel& model, const BenchShape& shape);
std::string initCalls(const TestbenchModel& model, const BenchShape& shape);

} // namespace rsdp::verilogbench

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
