#pragma once

#include "commands.h"

namespace IPGen {

struct ScriptedChanges;

// The resource estimate of a configuration, the core's defaults with the
// changes' options set, on the device `deviceId` or, when it is empty, on every
// device of the catalogue; nothing is generated. The configuration is taken
// from the core's own dialog (made for the first device the core supports,
// changed and cancelled), and each estimate is the core's calSdp call as its
// dialog makes it. One line per device: identifier, family, then the rSDP,
// DFF, LUT and MUX usage, or why the memory does not fit; with `json`, one
// document. Exit 0 when it fits at least one of the devices.
int runEstimate(const CommonOptions& options, const QString& deviceId,
                const ScriptedChanges& changes, bool json);

} // namespace IPGen
