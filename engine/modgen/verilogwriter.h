#pragma once

#include "modgen/modulemodel.h"

#include <cstddef>
#include <functional>
#include <string>

namespace rsdp {

// The module file: Verilog-2001, lint-clean under verilator -Wall, with the
// storage written so that synthesis infers one memory (one port per access,
// a loop over the storage words of the wider port). `moduleFileName` is the
// name it is written under; with an initialization file, the module loads
// its power-up content from the data file verilogDataFileName() beside it,
// through the parameter INIT_FILE.
std::string writeVerilogModule(const ModuleModel& model, const std::string& moduleFileName);

// The data file of the module file `moduleFileName`: "<name>.v.memh" for
// "<name>.v".
std::string verilogDataFileName(const std::string& moduleFileName);

// Where a long text goes as it is written: each piece in turn, which the sink
// takes or refuses (false: writing stops there).
using TextSink = std::function<bool(const char* data, std::size_t size)>;

// The data file's text: a comment line, then every storage word (zeros
// included) in hexadecimal, one per line, word 0 first, as $readmemh reads it.
// It goes to `sink` in pieces of a fixed size, each formatted into one buffer,
// so that a file of any depth takes no more memory than one piece; false when
// the sink refused one.
bool writeVerilogInitData(const ModuleModel& model, const TextSink& sink);
// The same text whole.
std::string writeVerilogInitData(const ModuleModel& model);

// The instantiation template: an instance "<name>_inst" of the module with
// every port connected by name to a signal of the same name.
std::string writeVerilogTemplate(const ModuleModel& model);

} // namespace rsdp
