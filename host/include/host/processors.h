#pragma once

#include "host/host_global.h"

namespace Host {

// The processors this process may run on (its affinity mask, as taskset or a
// container's CPU set leaves it): QThread::idealThreadCount() counts every
// processor of the machine. When the mask cannot be read, the machine's
// count stands. At least 1.
HOST_EXPORT int usableProcessors();

} // namespace Host
