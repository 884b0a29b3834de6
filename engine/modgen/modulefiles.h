#pragma once

#include "model/identifiers.h"
#include "modgen/modulemodel.h"

#include <string>

namespace rsdp {

// The generated files of one module, named and written out in memory.
struct ModuleFiles {
    std::string moduleFileName;   // "<file_name>.v" or "<file_name>.vhd"
    std::string moduleText;
    std::string templateFileName; // "<file_name>_tmp.v" or "<file_name>_tmp.vhd"
    std::string templateText;
    // The power-up content that the module reads: "<file_name>.v.memh" for a
    // Verilog module with an initialization file; empty (no such file) else.
    // Its text, as long as the memory is deep, is not held here: the writer
    // of the files has writeVerilogInitData() hand it over in pieces.
    std::string dataFileName;
};

// The module file, the instantiation template and, where the module reads
// one, the data file of `model` in `language`.
ModuleFiles writeModuleFiles(const ModuleModel& model, HdlLanguage language,
                             const std::string& fileName);

} // namespace rsdp
