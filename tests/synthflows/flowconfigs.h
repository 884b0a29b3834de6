#pragma once

#include "flowmodule.h"

namespace Flows {

// The configurations that every flow synthesises in both languages: both
// width ratios up to 32, depths that are not powers of two, parity widths,
// a memory far smaller than a block, bypass and pipeline, sync and async
// reset, with and without an initialization file. The largest holds 64 Kbit,
// so that the whole table stays within minutes in synth_xilinx.
inline const Config kFlowConfigs[] = {
    {"512x8", 512, 8, 512, 8, false, false, false},
    {"1/4 1024x8 to 256x32 pipeline", 1024, 8, 256, 32, true, false, false},
    {"4 512x32 to 2048x8", 512, 32, 2048, 8, false, true, false},
    {"1/32 2048x1 to 64x32", 2048, 1, 64, 32, false, false, false},
    {"32 128x32 to 4096x1", 128, 32, 4096, 1, false, true, false},
    {"16x8 far below a block", 16, 8, 16, 8, false, false, false},
    {"1000x8 pipeline async", 1000, 8, 1000, 8, true, true, false},
    {"1/2 2000x8 to 1000x16", 2000, 8, 1000, 16, false, false, true},
    {"256x16 init", 256, 16, 256, 16, false, false, true},
    {"1024x9 parity", 1024, 9, 1024, 9, false, true, false},
    {"2 512x18 to 1024x9 pipeline", 512, 18, 1024, 9, true, false, false},
    {"1/4 4096x4 to 1024x16 init", 4096, 4, 1024, 16, false, true, true},
    {"2048x16 pipeline", 2048, 16, 2048, 16, true, false, false},
    {"1/32 64x1 to 2x32", 64, 1, 2, 32, false, false, false},
    {"32 2x32 to 64x1 pipeline", 2, 32, 64, 1, true, true, false},
    {"2 256x36 to 512x18", 256, 36, 512, 18, false, false, false},
    {"3000x12 pipeline async init", 3000, 12, 3000, 12, true, true, true},
    {"1/4 4096x8 to 1024x32", 4096, 8, 1024, 32, false, false, false},
    {"1024x32 pipeline async", 1024, 32, 1024, 32, true, true, false},
    {"1/8 odd 600x5 to 75x40 init", 600, 5, 75, 40, false, false, true},
    {"16 512x16 to 8192x1", 512, 16, 8192, 1, false, false, false},
    {"1/2 4096x16 to 2048x32 pipeline", 4096, 16, 2048, 32, true, false, false},
};

} // namespace Flows
