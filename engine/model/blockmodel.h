#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rsdp {

// The block RAM that one device family offers for semi-dual-port memories.
// Port A is the write port, port B the read port. The block holds 2^addressBits
// words at its narrowest width; each further entry of `widths` doubles (or a
// little more than doubles, for parity widths such as 9 or 18) the word and
// halves the depth, as in Yosys memory library files.
struct BlockModel {
    // Address bits at widths[0]; 0 means the family has no rSDP blocks.
    int addressBits = 0;
    // Every word width the block supports, ascending; widths[i] has depth
    // 2^(addressBits - i).
    std::vector<int> widths;
    // The subset of `widths` that the write port (A) offers.
    std::vector<int> writeWidths;
    // The subset of `widths` that the read port (B) offers.
    std::vector<int> readWidths;
    // True when the block has an output register that pipeline mode can use
    // instead of fabric flip-flops.
    bool outputRegister = false;

    bool hasBlocks() const { return addressBits > 0 && !widths.empty(); }
    // Depth of the block at widths[index].
    std::int64_t depthAt(std::size_t index) const
    {
        return std::int64_t(1) << (addressBits - int(index));
    }
};

// One device family of the catalogue.
struct DeviceFamily {
    std::string name;
    BlockModel block;
};

// One device of the catalogue.
struct Device {
    std::string id;        // full part identifier, e.g. "MX40-CS256-C6"
    std::string name;      // device name handed to the estimator, e.g. "MX40"
    std::string family;    // name of its DeviceFamily
    std::int64_t blocks = 0; // rSDP blocks on the device
};

} // namespace rsdp
