#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rsdp {

// Digits of the `width` low bits of `bits` (least significant first; missing
// bits are 0), most significant digit first: `width` binary digits, or
// ceil(width / 4) hexadecimal ones in lower case.
std::string binaryDigits(const std::vector<bool>& bits, std::int64_t first, std::int64_t width);
std::string hexDigits(const std::vector<bool>& bits, std::int64_t width);

// Hexadecimal digits (lower case) of `value`, padded with zeros to `digits`.
std::string hexNumber(std::uint64_t value, int digits);

// Hexadecimal digits needed for a number of `bits` bits.
int hexDigitsFor(int bits);

// The lines of a header comment, each behind `mark` ("//" or "--"), framed
// by rules of `mark` and "=".
std::string commentBlock(const std::vector<std::string>& lines, const std::string& mark);

} // namespace rsdp
