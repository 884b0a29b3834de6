#pragma once

#include "commonoptions.h"

namespace IPGen {

class OperationObserver;
struct ScriptedChanges;

// The resource estimate of a configuration, the core's defaults with the
// changes' options set, on the device `deviceId` or, when it is empty, on every
// device of the catalogue; nothing is generated. The core's own dialog (made
// for the first device the core supports) takes the changes through the
// settings round trip; then each device is set in it and OK is pressed in a
// confirmation that writes nothing: each figure is the record of the
// estimate the dialog's own check made. The report's member "devices" holds
// each device's "id", "device", "family", "fits" and its "usage" (rSDP, DFF,
// LUT, MUX) or the "message" why the memory does not fit it. Exit 0 when it fits at least one device.
int runEstimate(const CommonOptions& options, const QString& deviceId,
                const ScriptedChanges& changes, OperationObserver& observer);

} // namespace IPGen
