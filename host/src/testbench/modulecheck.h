#pragma once

#include "testbench/testbench.h"

#include <QString>

namespace Host {

// Whether the module beside the mod file `modPath`, from which it was
// generated, is the one `model` describes. True when the mod file asks for
// the same module name, language, depths, widths, read and reset modes and
// initialization port, or when there is no mod file (then nothing says which
// configuration the module has). False after a message: the mod file cannot
// be read (read as the module generator reads it), is not a mod file, or
// names the first option that differs, with the command that generates the
// module again. `shownIpc` names the instance file in that message.
bool moduleMatchesInstance(const QString& modPath, const QString& shownIpc,
                           const rsdp::TestbenchModel& model);

} // namespace Host
