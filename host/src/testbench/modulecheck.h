#pragma once

#include "modgen/modfile.h"

#include <QString>

namespace Host {

// Reads the mod file `modPath`, from which the module beside it was generated,
// into `mod`, as the module generator reads it. False after a message naming
// the file (and line) and the reason: it is missing, cannot be read or is not
// a mod file. `shownIpc` names the instance file in the command that
// generates the module again.
bool readInstanceModFile(const QString& modPath, const QString& shownIpc, rsdp::ModFile& mod);

} // namespace Host
