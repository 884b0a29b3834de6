#pragma once

// A property that every input must keep. A broken one aborts, so that the
// fuzzer keeps the input and reports it like a crash.

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__,     \
                         #condition);                                                    \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// A message holds no control byte (line break, NUL, ...) of the input.
inline bool printable(const std::string& message)
{
    for (unsigned char c : message)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
