/*
 * Chooses the writers for one output language and gathers the module text, the template text and
 * their file names into one result.
 */
#include "modgen/modulefiles.h"

#include "modgen/verilogwriter.h"
#include "modgen/vhdlwriter.h"

namespace rsdp {

ModuleFiles writeModuleFiles(const ModuleModel& model, HdlLanguage language,
                             const std::string& fileName)
{
    const bool verilog = language == HdlLanguage::Verilog;
    const std::string extension = verilog ? ".v" : ".vhd";
    ModuleFiles files;
    files.moduleFileName = fileName + extension;
    files.templateFileName = fileName + "_tmp" + extension;
    // The writer gets the full file name, the same string from which the data file's name is
    // derived below.
    files.moduleText =
        verilog ? writeVerilogModule(model, files.moduleFileName) : writeVhdlModule(model);
    files.templateText = verilog ? writeVerilogTemplate(model) : writeVhdlTemplate(model);
    if (verilog && model.initFromFile)
        files.dataFileName = verilogDataFileName(files.moduleFileName);
    return files;
}

} // namespace rsdp
