#pragma once

// The block models of the two families of data/devices.json that have rSDP
// blocks, for tests, fuzzers and benchmarks that call the engine directly.

#include "model/blockmodel.h"

namespace TestModels {

// 16 Kbit, 1 to 32 bits on both ports, output register in the block.
inline rsdp::BlockModel meridian()
{
    rsdp::BlockModel b;
    b.addressBits = 14;
    b.widths = {1, 2, 4, 8, 16, 32};
    b.writeWidths = b.widths;
    b.readWidths = b.widths;
    b.outputRegister = true;
    return b;
}

// 9 Kbit with parity widths; the read port stops at 18; no output register.
inline rsdp::BlockModel solstice()
{
    rsdp::BlockModel b;
    b.addressBits = 13;
    b.widths = {1, 2, 4, 9, 18, 36};
    b.writeWidths = b.widths;
    b.readWidths = {1, 2, 4, 9, 18};
    b.outputRegister = false;
    return b;
}

} // namespace TestModels
