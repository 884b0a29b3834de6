/*
 * Counts the processors the calling thread may run on, falling back on Qt's count; the result is
 * at least 1.
 */
#include "host/processors.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <sched.h>

namespace Host {

// The mask is read in a set large enough for any machine.
int usableProcessors()
{
    for (int size = 1024; size <= 1 << 20; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int got = ::sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        // Saved before CPU_FREE(), which may change errno; only EINVAL, a set too small for the
        // kernel's mask, earns a doubled size.
        const int cause = errno;
        CPU_FREE(set);
        if (got == 0)
            return std::max(1, count);
        if (cause != EINVAL)
            break;
    }
    return std::max(1, QThread::idealThreadCount());
}

} // namespace Host
