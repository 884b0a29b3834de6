#pragma once

#include "modgen/packedwords.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rsdp {

// putHexDigits() (below) for a width beyond 64 bits.
char* putWideHexDigits(char* out, const std::uint64_t* limbs, int limbCount, std::int64_t width);

// The two hexadecimal digits (lower case) of each byte value.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits()
    {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = "0123456789abcdef"[b >> 4];
            digits[b][1] = "0123456789abcdef"[b & 15];
        }
    }
};
inline constexpr HexPairs kHexPairs;

// The eight hexadecimal digits of `value`, most significant first, at `out`,
// two at a time from a table. Inline, as it runs once for each word of an
// initialization text.
inline void putEightHexDigits(char* out, std::uint32_t value)
{
    std::memcpy(out, kHexPairs.digits[value >> 24], 2);
    std::memcpy(out + 2, kHexPairs.digits[(value >> 16) & 0xff], 2);
    std::memcpy(out + 4, kHexPairs.digits[(value >> 8) & 0xff], 2);
    std::memcpy(out + 6, kHexPairs.digits[value & 0xff], 2);
}

// The `count` (1 to 16) low hexadecimal digits of `value`, most significant
// first, at `out`; returns their end.
inline char* putLowHexDigits(char* out, std::uint64_t value, int count)
{
    char digits[16];
    putEightHexDigits(digits, std::uint32_t(value >> 32));
    putEightHexDigits(digits + 8, std::uint32_t(value));
    std::memcpy(out, digits + 16 - count, std::size_t(count));
    return out + count;
}

// The `count` (1 to 16) low hexadecimal digits of `value` (which has no bits
// above them), most significant first, at `out`, in whole groups of eight:
// up to 8 bytes after the digits are overwritten too. For a buffer that has
// that room, and lines written one after the other; returns the digits' end.
inline char* putHexDigitsWithSlack(char* out, std::uint64_t value, int count)
{
    if (count > 8) {
        putEightHexDigits(out, std::uint32_t(value >> 32 << (4 * (16 - count))));
        out += count - 8;
        count = 8;
    }
    putEightHexDigits(out, std::uint32_t(value << (4 * (8 - count))));
    return out + count;
}

// The ceil(width / 4) hexadecimal digits (lower case) of the `width` low bits
// of `limbs` (limbCount of them, least significant first; missing limbs are
// 0), most significant digit first, written at `out`. Returns the end of the
// digits: a caller formats a whole line into one buffer.
inline char* putHexDigits(char* out, const std::uint64_t* limbs, int limbCount, std::int64_t width)
{
    if (width > 64)
        return putWideHexDigits(out, limbs, limbCount, width);
    std::uint64_t value = limbCount > 0 ? limbs[0] : 0;
    if (width < 64)
        value &= (std::uint64_t(1) << width) - 1;
    return putLowHexDigits(out, value, int((width + 3) / 4));
}
std::string hexDigits(const std::uint64_t* limbs, int limbCount, std::int64_t width);
inline std::string hexDigits(const PackedWords::Word& word, std::int64_t width)
{
    return hexDigits(word.limbs, word.limbCount, width);
}

// Exactly `digits` hexadecimal digits (lower case) of `value`, most
// significant first, at `out` (digits beyond 16 are 0); returns the end.
char* putHexNumber(char* out, std::uint64_t value, int digits);
// Appends `count` copies of `pattern` to `out`: the layout of lines that
// differ only in their digits, which the caller then writes in place.
// Returns the first copy.
char* appendRepeated(std::string& out, std::string_view pattern, std::size_t count);

// Hexadecimal digits (lower case) of `value`, padded with zeros to `digits`.
std::string hexNumber(std::uint64_t value, int digits);

// Hexadecimal digits needed for a number of `bits` bits.
int hexDigitsFor(int bits);

// The lines of a header comment, each behind `mark` ("//" or "--"), framed
// by rules of `mark` and "=".
std::string commentBlock(const std::vector<std::string>& lines, const std::string& mark);

} // namespace rsdp
