#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

#include <QString>

#include <functional>

namespace Host {

// Observes or replaces the module generator, for tests: the hook receives
// every KvModGenProxy::startModGen call; when it returns true it has done the
// work itself and `result` is the answer, otherwise the real generator runs.
// An empty function removes the hook.
using ModGenHook =
    std::function<bool(const QString& modFile, IPCore::FileType type, bool flag, int& result)>;
HOST_EXPORT void setModGenHook(ModGenHook hook);

} // namespace Host
