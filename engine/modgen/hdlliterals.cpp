#include "modgen/hdlliterals.h"

#include <algorithm>

namespace rsdp {

namespace {

const char kHex[] = "0123456789abcdef";

} // namespace

char* putHexDigits(char* out, const std::uint64_t* limbs, int limbCount, std::int64_t width)
{
    const std::int64_t count = (width + 3) / 4;
    char* digit = out + count; // filled from the least significant digit backwards
    for (std::int64_t limb = 0; 16 * limb < count; ++limb) {
        std::uint64_t value = limb < limbCount ? limbs[limb] : 0;
        const std::int64_t bitsLeft = width - 64 * limb;
        if (bitsLeft < 64)
            value &= (std::uint64_t(1) << bitsLeft) - 1;
        const std::int64_t digits = std::min<std::int64_t>(16, count - 16 * limb);
        for (std::int64_t d = 0; d < digits; ++d, value >>= 4)
            *--digit = kHex[value & 15];
    }
    return out + count;
}

std::string hexDigits(const std::uint64_t* limbs, int limbCount, std::int64_t width)
{
    std::string out(std::size_t((width + 3) / 4), '0');
    putHexDigits(&out[0], limbs, limbCount, width);
    return out;
}

char* putHexNumber(char* out, std::uint64_t value, int digits)
{
    for (int d = digits - 1; d >= 0; --d) {
        out[d] = kHex[value & 15];
        value >>= 4;
    }
    return out + digits;
}

std::string hexNumber(std::uint64_t value, int digits)
{
    int needed = 1;
    while (needed < 16 && (value >> (4 * needed)) != 0)
        ++needed;
    std::string out(std::size_t(std::max(needed, digits)), '0');
    putHexNumber(&out[0], value, int(out.size()));
    return out;
}

int hexDigitsFor(int bits) { return (bits + 3) / 4; }

std::string commentBlock(const std::vector<std::string>& lines, const std::string& mark)
{
    const std::string rule = mark + " " + std::string(76, '=') + "\n";
    std::string out = rule;
    for (const std::string& line : lines)
        out += mark + " " + line + "\n";
    out += rule;
    return out;
}

} // namespace rsdp
