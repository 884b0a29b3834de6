#pragma once

#include "modgen/packedwords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The words of an initialization file as text: how a format writes them
// (radix, sign, underscores), their digits and their values, and how
// messages show them. The readers hand each word to a WordCollector
// (wordcollector.h), which reads it here.

namespace rsdp {

// How a word is written.
struct WordSyntax {
    enum class Underscores {
        None,           // "_" is not part of a word
        BetweenDigits,  // one "_" at a time, between two digits
        AfterFirstDigit // any "_" after the first digit (Verilog numbers)
    };
    int radix = 2;         // 2, 8, 10 or 16
    bool negative = false; // in radix 10, a leading "-" (two's complement in the width)
    Underscores underscores = Underscores::None;
};

// The name of a radix in messages: "binary", "octal", "decimal", "hexadecimal".
const char* radixName(int radix);

// "@3f": an address as a message about a Verilog memory file or a .mi file
// shows it.
std::string hexAddress(std::uint64_t address);

// The digits of `value` in `radix` (2 to 16), upper case: "3F".
std::string radixDigits(std::uint64_t value, int radix);

// An address as a file that writes its addresses in `radix` shows it: its
// digits in the radix, then its decimal value where that differs:
// "400 (1024)"; "1024" in radix 10.
std::string addressInRadix(std::uint64_t address, int radix);

// The value of each byte as a digit of up to radix 16; 255 for none. A table,
// not tests, as the digits of random data defeat branch prediction.
struct DigitTable {
    unsigned char value[256];
    constexpr DigitTable() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9'   ? (unsigned char)(c - '0')
                       : c >= 'a' && c <= 'f' ? (unsigned char)(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? (unsigned char)(c - 'A' + 10)
                                              : 255;
    }
};
inline constexpr DigitTable kDigits;

// The value of the digit `c` in `radix`, or -1.
inline int digitValue(char c, int radix)
{
    const int value = kDigits.value[static_cast<unsigned char>(c)];
    return value < radix ? value : -1;
}

// A character of a bad word as a message shows it: itself when it is
// printable ASCII, else "\xHH", so that no control byte or NUL reaches it.
std::string shownCharacter(char c);

// The name of a control character ("NUL", "ESC", "DEL"); null for any other
// byte.
const char* controlCharacterName(char c);

// Why a word has no value.
struct WordFault {
    enum class Kind { None, BadDigit, TooWide };
    Kind kind = Kind::None;
    std::string badDigit;        // with Kind::BadDigit: what is wrong
    std::int64_t neededBits = 0; // with Kind::TooWide: the bits it needs
    bool atLeast = false;        // with Kind::TooWide: neededBits is a lower bound
};

inline // The usual word, without a branch per digit: `text` is nothing but digits
// of radix 2, 8 or 16 that fit one limb; then its value. The digits' values
// OR'ed together stay below the radix (a power of two) only when every byte
// is a digit; anything else ("_", a sign, a bad byte) gives false, and the
// word is read by parseWord().
bool plainValue(std::string_view text, int radix, std::uint64_t& value)
{
    const int bitsPerDigit = radix == 2 ? 1 : radix == 8 ? 3 : 4;
    if (radix == 10 || text.empty() || text.size() * std::size_t(bitsPerDigit) > 64)
        return false;
    unsigned seen = 0;
    std::uint64_t sum = 0;
    for (const char c : text) {
        const unsigned digit = kDigits.value[static_cast<unsigned char>(c)];
        seen |= digit;
        sum = sum << bitsPerDigit | digit;
    }
    value = sum;
    return seen < unsigned(radix);
}

// The value of `text` into `limbs`, the word's limbs (zero on entry, enough
// for `width` bits). Checks the digits from the first, then the width, as
// the messages name the first fault. `scratch` holds a decimal value while
// it is worked out, so that no word needs memory of its own.
WordFault parseWord(std::string_view text, const WordSyntax& syntax, std::int64_t width,
                    std::uint64_t* limbs, std::vector<std::uint64_t>& scratch);

// The bits that the value in `limbs` (count of them) needs.
inline std::int64_t bitLength(const std::uint64_t* limbs, std::size_t count)
{
    return PackedWords::Word{0, limbs, int(count)}.bitLength();
}

} // namespace rsdp
