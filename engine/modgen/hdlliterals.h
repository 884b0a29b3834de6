#pragma once

#include "modgen/packedwords.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rsdp {

// The ceil(width / 4) hexadecimal digits (lower case) of the `width` low bits
// of `limbs` (limbCount of them, least significant first; missing limbs are
// 0), most significant digit first, written at `out`. Returns the end of the
// digits: a caller formats a whole line into one buffer.
// (Inline below: up to 64 bits it writes the digits of one limb, beyond that
// it calls putWideHexDigits().)
char* putWideHexDigits(char* out, const std::uint64_t* limbs, int limbCount, std::int64_t width);

// The eight hexadecimal digits of `value`, most significant first, at `out`:
// worked out side by side in one 64-bit number, each nibble spread into a
// byte of its own and each byte then made its digit. Inline, as it runs once
// for each word of an initialization text.
inline void putEightHexDigits(char* out, std::uint32_t value)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t x = value;
    x = ((x & 0xFFFF0000u) << 16) | (x & 0x0000FFFFu);
    x = ((x & 0x0000FF000000FF00u) << 8) | (x & 0x000000FF000000FFu);
    x = ((x & 0x00F000F000F000F0u) << 4) | (x & 0x000F000F000F000Fu);
    // Byte i holds nibble i, the least significant first; the first byte in
    // memory must hold the most significant one.
    x = __builtin_bswap64(x);
    const std::uint64_t letters = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
    x += 0x3030303030303030u + letters * std::uint64_t('a' - '9' - 1);
    std::memcpy(out, &x, 8);
#else
    for (int i = 7; i >= 0; --i, value >>= 4)
        out[i] = "0123456789abcdef"[value & 15];
#endif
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
