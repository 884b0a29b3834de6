/*
 * Chains the checks around the tiling search; a failure ends the estimate with its reason in error
 * and ok false.
 */
#include "estimate/estimate.h"

#include "estimate/tiling.h"

namespace rsdp {

Estimate estimateSdp(const BlockModel& block, const SdpConfig& config)
{
    Estimate e;
    e.error = checkSdpRules(config);
    if (!e.error.empty())
        return e;
    if (!block.hasBlocks()) {
        e.error = "The device family has no rSDP blocks.";
        return e;
    }
    // On success the counts and the tiling are filled in e; on failure only error is.
    e.ok = chooseTiling(block, config, e, e.error);
    return e;
}

Estimate estimateOnDevice(const Device& device, const DeviceFamily& family,
                          const SdpConfig& config)
{
    // Tested ahead of estimateSdp() so that the message can name the device and its family.
    if (!family.block.hasBlocks()) {
        Estimate e;
        e.error = "Device " + device.name + " (family " + family.name
            + ") has no rSDP blocks.";
        return e;
    }
    Estimate e = estimateSdp(family.block, config);
    if (e.ok && e.blocks > device.blocks) {
        e.ok = false;
        e.error = "The memory needs " + std::to_string(e.blocks) + " rSDP blocks; "
            + device.name + " has " + std::to_string(device.blocks) + ".";
    }
    return e;
}

} // namespace rsdp
