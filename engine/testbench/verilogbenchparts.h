#pragma once

#include "testbench/benchshape.h"
#include "testbench/testbench.h"

#include <string>

// The Verilog test bench's text in its parts, in the order the bench holds
// them; each has "@KEY@" marks for the instance's numbers (filledIn()).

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
