/*
 * Validates a memory configuration in a fixed order and returns the text of the first rule broken,
 * or an empty string. Later steps rely on earlier ones: the range test keeps the products from
 * overflowing and the narrow width from being zero in the division.
 */
#include "estimate/estimate.h"

namespace rsdp {

namespace {

constexpr std::int64_t kMaxValue = 2147483647;
constexpr std::int64_t kMaxRatio = 32;

bool inRange(std::int64_t value) { return value >= 1 && value <= kMaxValue; }

std::string rangeProblem(const char* field, std::int64_t value)
{
    return std::string(field) + " must be a whole number from 1 to 2147483647; got "
        + std::to_string(value) + ".";
}

} // namespace

std::string checkSdpRules(const SdpConfig& c)
{
    if (!inRange(c.depthA))
        return rangeProblem("Depth A", c.depthA);
    if (!inRange(c.widthA))
        return rangeProblem("Width A", c.widthA);
    if (!inRange(c.depthB))
        return rangeProblem("Depth B", c.depthB);
    if (!inRange(c.widthB))
        return rangeProblem("Width B", c.widthB);
    // Every value is below 2^31, so each product is below 2^62: exact in 64 bits.
    if (c.depthA * c.widthA != c.depthB * c.widthB)
        return "The product (Address Depth * Data Width) of the port A and port B must be equal.";
    // Equal widths make both values width B, so the ratio is 1 and passes.
    const std::int64_t wide = c.widthA > c.widthB ? c.widthA : c.widthB;
    const std::int64_t narrow = c.widthA > c.widthB ? c.widthB : c.widthA;
    const std::int64_t ratio = wide / narrow;
    // 32 to 8 gives 4, and 4 & 3 is 0; 24 to 8 gives 3, and 3 & 2 is 2, so it is refused.
    if (wide % narrow != 0 || (ratio & (ratio - 1)) != 0)
        return "The ratio of two ports' Data Width must be a power of 2.";
    if (ratio > kMaxRatio)
        return "The ratio of two ports' Data Width cannot be greater than 32.";
    return {};
}

} // namespace rsdp
