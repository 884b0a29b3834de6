#pragma once

#include "model/identifiers.h"
#include "modgen/modulemodel.h"

#include <string>

namespace rsdp {

// The two generated files of one module, named and written out in memory.
struct ModuleFiles {
    std::string moduleFileName;   // "<file_name>.v" or "<file_name>.vhd"
    std::string moduleText;
    std::string templateFileName; // "<file_name>_tmp.v" or "<file_name>_tmp.vhd"
    std::string templateText;
};

// The module file and the instantiation template of `model` in `language`.
ModuleFiles writeModuleFiles(const ModuleModel& model, HdlLanguage language,
                             const std::string& fileName);

} // namespace rsdp
