/*
 * Formats numbers as hexadecimal digits and builds repeated text and comment headers for HDL
 * output. The put functions write into a buffer that the caller has made large enough, add no
 * terminating NUL and return the end of the digits; hexDigits() and hexNumber() size a string and
 * call them.
 */
#include "modgen/hdlliterals.h"

#include <algorithm>

namespace rsdp {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The `count` low digits of `value` ending at `end`, written backwards.
char* putDigitsBackwards(char* end, std::uint64_t value, std::int64_t count)
{
    // Takes eight digits at a time, then pairs, then a single one: 13 digits go as 8 + 2 + 2 + 1.
    for (; count >= 8; count -= 8, value >>= 32) {
        end -= 8;
        putEightHexDigits(end, std::uint32_t(value));
    }
    for (; count >= 2; count -= 2, value >>= 8) {
        const char* pair = kHexPairs.digits[value & 0xff];
        *--end = pair[1];
        *--end = pair[0];
    }
    if (count == 1)
        *--end = kHex[value & 15];
    return end;
}

} // namespace

char* putWideHexDigits(char* out, const std::uint64_t* limbs, int limbCount, std::int64_t width)
{
    // Rounds up to whole digits: a width of 70 gives 18, 16 from limb 0 and 2 from limb 1, which
    // is masked to its 6 valid bits.
    const std::int64_t count = (width + 3) / 4;
    char* digit = out + count; // filled from the least significant digit backwards
    for (std::int64_t limb = 0; 16 * limb < count; ++limb) {
        std::uint64_t value = limb < limbCount ? limbs[limb] : 0;
        const std::int64_t bitsLeft = width - 64 * limb;
        // A full limb skips the mask, since shifting by 64 is undefined.
        if (bitsLeft < 64)
            value &= (std::uint64_t(1) << bitsLeft) - 1;
        digit = putDigitsBackwards(digit, value, std::min<std::int64_t>(16, count - 16 * limb));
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
    const int shown = std::min(digits, 16);
    std::fill_n(out, digits - shown, '0');
    putDigitsBackwards(out + digits, value, shown);
    return out + digits;
}

char* appendRepeated(std::string& out, std::string_view pattern, std::size_t count)
{
    const std::size_t start = out.size();
    const std::size_t total = pattern.size() * count;
    out.reserve(start + total);
    if (total > 0)
        out.append(pattern.data(), pattern.size());
    // Doubling copies of what is there: a few large moves in place of one
    // small one per pattern, and no pass that only clears the memory.
    while (out.size() - start < total)
        out.append(out, start, std::min(out.size() - start, total - (out.size() - start)));
    // Valid only until `out` next reallocates.
    return &out[0] + start;
}

std::string hexNumber(std::uint64_t value, int digits)
{
    // Starts at 1 so that 0 still gives "0". `digits` is a minimum: 0x1ff with 2 digits gives
    // "1ff".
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
