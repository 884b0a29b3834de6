#pragma once

#include "commands.h"

namespace IPGen {

struct ScriptedChanges;

// Creates an instance without a user: runs the core's create() on dir and
// the device, makes the changes in its dialog, confirms it as OK would and
// reports as regenerate does. The instance's files must not exist yet: the
// overwrite question is answered No.
int runScriptedCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
                      const ScriptedChanges& changes, bool json);

} // namespace IPGen
