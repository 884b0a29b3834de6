#pragma once

#include "testbench/testbench.h"

#include "modgen/modfile.h"

#include <QString>

namespace Host {

// Reads the mod file `modPath`, from which the module beside it was generated
// (read as the module generator reads it), into `mod`, and checks that it asks
// for the module that the instance file describes (`fromIpc`): the same module
// name, language, depths, widths, read and reset modes and initialization
// port. False after a message: the mod file is missing, cannot be read, is not
// a mod file, or names the first option that differs, with the command that
// generates the module again. `shownIpc` names the instance file in messages.
bool readInstanceModFile(const QString& modPath, const QString& shownIpc,
                         const rsdp::TestbenchModel& fromIpc, rsdp::ModFile& mod);

} // namespace Host
