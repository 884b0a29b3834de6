#pragma once

#include "model/blockmodel.h"

#include <cstdint>
#include <string>

namespace rsdp {

// A semi-dual-port memory: port A writes depthA words of widthA bits, port B
// reads depthB words of widthB bits.
struct SdpConfig {
    std::int64_t depthA = 0;
    std::int64_t widthA = 0;
    std::int64_t depthB = 0;
    std::int64_t widthB = 0;
    bool pipeline = false; // output register after the read register
};

// Resources of a configuration on one block model.
struct Estimate {
    std::int64_t blocks = 0; // rSDP blocks of the tiling
    std::int64_t dff = 0;    // fabric flip-flops
    std::int64_t lut = 0;    // fabric look-up tables
    std::int64_t mux = 0;    // fabric multiplexers
    bool ok = false;         // false: `error` says why, counts may still be filled
    std::string error;       // message for the user
};

// Checks the configuration rules (equal products, power-of-two width ratio of
// at most 32); empty when they hold, else the reason.
std::string checkSdpRules(const SdpConfig& config);

// The cheapest tiling of the configuration on the block model.
Estimate estimateSdp(const BlockModel& block, const SdpConfig& config);

// estimateSdp() plus the device's checks: a family without rSDP blocks, and a
// tiling that needs more blocks than the device has (the counts stay filled).
Estimate estimateOnDevice(const Device& device, const DeviceFamily& family,
                          const SdpConfig& config);

} // namespace rsdp
