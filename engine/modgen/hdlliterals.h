#pragma once

#include "modgen/packedwords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rsdp {

// The ceil(width / 4) hexadecimal digits (lower case) of the `width` low bits
// of `limbs` (limbCount of them, least significant first; missing limbs are
// 0), most significant digit first, written at `out`. Returns the end of the
// digits: a caller formats a whole line into one buffer.
char* putHexDigits(char* out, const std::uint64_t* limbs, int limbCount, std::int64_t width);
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
