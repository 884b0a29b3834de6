#pragma once

#include "estimate/estimate.h"

namespace rsdp {

// The step behind estimateSdp(): fills blocks, dff, lut, mux and tiling with
// the cheapest tiling of a configuration that passed checkSdpRules() on a
// block model that hasBlocks(). False (and `out` untouched) when the block
// model is malformed or offers no pair of port widths for the width ratio;
// `why` then says which.
bool chooseTiling(const BlockModel& block, const SdpConfig& config, Estimate& out,
                  std::string& why);

} // namespace rsdp
