#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

#include <functional>
#include <string>

namespace Host {

// Arguments of one IPCore::calSdp call, in order.
struct CalSdpCall {
    std::string device;
    int depthA, widthA, depthB, widthB;
    bool pipeline;
    int reserved0;
    bool reserved1, reserved2;
};

// Observes or replaces the estimator, for tests: the hook receives every call;
// when it returns true it has filled the record itself, otherwise the real
// estimator runs. An empty function removes the hook.
using CalSdpHook = std::function<bool(const CalSdpCall&, IPCore::numRecord&)>;
HOST_EXPORT void setCalSdpHook(CalSdpHook hook);

} // namespace Host
