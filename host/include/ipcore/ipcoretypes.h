#pragma once

#include <string>

namespace IPCore {

// Output language of a generated module: 0 is Verilog, any other value VHDL.
enum FileType {
    Verilog = 0,
    VHDL = 1
};

// Resource estimate of a semi-dual-port RAM, as IPCore::calSdp returns it.
struct numRecord {
    int rsdpCount = 0;     // block RAMs of the tiling
    int reservedCount = 0; // kept for layout compatibility; never read
    int dffCount = 0;      // fabric flip-flops
    int lutCount = 0;      // fabric look-up tables
    int muxCount = 0;      // fabric multiplexers
    int hasError = 0;      // non-zero when the estimate failed
    std::string message;   // why it failed, for the user
};

} // namespace IPCore
