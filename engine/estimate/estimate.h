#pragma once

#include "model/blockmodel.h"

#include <cstdint>
#include <string>

namespace rsdp {

// A semi-dual-port memory: port A writes depthA words of widthA bits, port B
// reads depthB words of widthB bits. Valid values are 1 to 2147483647.
struct SdpConfig {
    std::int64_t depthA = 0;
    std::int64_t widthA = 0;
    std::int64_t depthB = 0;
    std::int64_t widthB = 0;
    bool pipeline = false; // output register after the read register
};

// How the memory is laid out on blocks; all blocks share one port configuration.
// The narrow port is the port with the smaller width (port A when the widths are
// equal); each of its words is split into `columns` bit slices. See
// estimate/tiling.cpp for the model and its formulas.
struct Tiling {
    int writeWidth = 0;        // block write-port width; 0 when there is no tiling
    int readWidth = 0;         // block read-port width
    std::int64_t columns = 0;  // bit slices of a narrow word, side by side
    std::int64_t lanes = 0;    // blocks side by side that the narrow port selects by its
                               // low address bits (1: the block converts the whole ratio)
    std::int64_t rows = 0;     // blocks cascaded in depth, selected by the high address bits
};

// Resources of a configuration on one block model.
struct Estimate {
    std::int64_t blocks = 0; // rSDP blocks of the tiling: columns * lanes * rows
    std::int64_t dff = 0;    // fabric flip-flops
    std::int64_t lut = 0;    // fabric look-up tables (4 inputs)
    std::int64_t mux = 0;    // fabric 2-input multiplexer cells
    bool ok = false;         // false: `error` says why, counts may still be filled
    std::string error;       // message for the user
    Tiling tiling;           // the chosen layout; all zero when there is none
};

// Checks the configuration: every depth and width from 1 to 2147483647, equal
// products, a power-of-two width ratio of at most 32 either way. Empty when they
// hold, else the reason (for the three rules, the texts the options page shows).
std::string checkSdpRules(const SdpConfig& config);

// The cheapest tiling of the configuration on the block model: fewest blocks,
// then least fabric logic (dff + lut + mux). Counts stay zero when the rules
// fail or the model has no blocks.
Estimate estimateSdp(const BlockModel& block, const SdpConfig& config);

// estimateSdp() plus the device's checks: a family without rSDP blocks, and a
// tiling that needs more blocks than the device has (the counts stay filled).
Estimate estimateOnDevice(const Device& device, const DeviceFamily& family,
                          const SdpConfig& config);

} // namespace rsdp
