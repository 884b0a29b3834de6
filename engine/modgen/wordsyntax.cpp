/*
 * Reads the text of one word into 64-bit limbs, and builds the characters, radix names and
 * addresses that messages show. parseWord() first checks each character from left to right, then
 * takes one of three routes: a binary, octal or hexadecimal word of at most 64 digit bits comes
 * from a running value, a decimal word is worked out in `scratch`, and a longer word of the other
 * radices is placed digit by digit from its end. The caller's limbs must be zero on entry, since a
 * word worth 0 leaves them untouched and the last route only ORs bits in.
 */
#include "modgen/wordsyntax.h"

#include <algorithm>

namespace rsdp {

namespace {

// Counts the bits of a single leading digit: 0 gives 0, 1 gives 1, 5 (101) gives 3.
int bitLength(unsigned value)
{
    int length = 0;
    for (; value != 0; value >>= 1)
        ++length;
    return length;
}

// `limbs` (count of them) times 10 plus `digit`.
void timesTenPlus(std::uint64_t* limbs, std::size_t count, unsigned digit)
{
    // A limb times 10 plus the carry needs more than 64 bits, hence the 128-bit type. A carry out
    // of the last limb is dropped, so the caller must provide enough limbs for the result.
    unsigned __int128 carry = digit;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned __int128 value = static_cast<unsigned __int128>(limbs[i]) * 10 + carry;
        limbs[i] = std::uint64_t(value);
        carry = value >> 64;
    }
}

} // namespace

const char* controlCharacterName(char c)
{
    static const char* const names[32] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    // Plain char may be signed; without the cast a byte above 0x7f would be negative, pass the
    // test below 32 and index before the table.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 32 ? names[byte] : byte == 0x7f ? "DEL" : nullptr;
}

std::string shownCharacter(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
        return std::string(1, c);
    static const char* const digits = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

WordFault parseWord(std::string_view text, const WordSyntax& syntax, std::int64_t width,
                    std::uint64_t* limbs, std::vector<std::uint64_t>& scratch)
{
    WordFault out;
    // Where the syntax has no sign, the "-" stays in the body and is reported as a bad digit.
    const bool negative =
        syntax.negative && syntax.radix == 10 && !text.empty() && text.front() == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    const auto tooWide = [&out](std::int64_t needed, bool atLeast) {
        out.kind = WordFault::Kind::TooWide;
        out.neededBits = needed;
        out.atLeast = atLeast;
        return out;
    };
    const auto bad = [&out](std::string why) {
        out.kind = WordFault::Kind::BadDigit;
        out.badDigit = std::move(why);
        return out;
    };
    // Without this test a lone "-" would have no significant digit and pass for 0.
    if (body.empty())
        return bad("\"-\" is not followed by digits");
    const int bitsPerDigit = syntax.radix == 2 ? 1 : syntax.radix == 8 ? 3 : 4;
    std::size_t digits = 0;
    std::uint64_t low = 0; // in radix 2, 8 and 16: the value, while the digits fit 64 bits
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '_') {
            using U = WordSyntax::Underscores;
            // Looking one character ahead is enough: "1__0" fails at its first "_" and "1_" at its
            // end, while the next pass checks that the following character is a digit.
            if (syntax.underscores == U::BetweenDigits && i > 0 && i + 1 < body.size()
                && body[i + 1] != '_')
                continue;
            if (syntax.underscores == U::AfterFirstDigit && i > 0)
                continue;
            if (syntax.underscores == U::BetweenDigits)
                return bad("\"_\" is allowed only between digits");
            if (syntax.underscores == U::AfterFirstDigit)
                return bad("a word cannot start with \"_\"");
        }
        // With Underscores::None a "_" falls through to here and is reported like any other
        // character that is not a digit.
        const int value = digitValue(c, syntax.radix);
        if (value < 0)
            return bad("'" + shownCharacter(c) + "' is not " + (syntax.radix == 8 ? "an " : "a ")
                       + radixName(syntax.radix) + " digit"
                       + (controlCharacterName(c) ? std::string(" but the control character ")
                                                        + controlCharacterName(c)
                                                  : std::string()));
        ++digits;
        // In longer words the top bits are shifted out and in radix 10 the result has no meaning;
        // the test after the loop keeps both cases from using it.
        low = low << bitsPerDigit | std::uint64_t(value);
    }
    // Digits of radix 2, 8 or 16 that fit one limb, with underscores.
    if (syntax.radix != 10 && std::int64_t(digits) * bitsPerDigit <= 64) {
        // __builtin_clzll is undefined for 0, so 0 is handled apart. Leading zeros cost nothing:
        // hexadecimal "0F" gives 15, 60 leading zero bits and 4 needed bits, which fits a width of
        // 4.
        const std::int64_t needed = low == 0 ? 0 : 64 - __builtin_clzll(low);
        if (needed > width)
            return tooWide(needed, false);
        if (needed > 0)
            limbs[0] = low;
        return out;
    }
    std::size_t first = 0; // the first significant digit
    while (first < body.size() && (body[first] == '_' || body[first] == '0'))
        ++first;
    std::size_t significant = 0;
    for (std::size_t i = first; i < body.size(); ++i)
        significant += body[i] != '_';
    if (significant == 0)
        return out; // 0
    const int firstValue = digitValue(body[first], syntax.radix);
    const std::size_t limbCount = std::size_t(limbsFor(width));
    if (syntax.radix == 10) {
        // At least floor((n - 1) * log2(10)) + 1 bits for n digits: a bound
        // that spares working out a value far wider than the width.
        const std::int64_t leastBits = std::int64_t(double(significant - 1) * 3.3219) + 1;
        // For width 8, "1000" gives int(3 * 3.3219) + 1 = 10, more than 9, and is refused here;
        // "256" gives 7 and goes on to the exact check. The width is reported as a lower bound, as
        // the exact need was not worked out.
        if (leastBits > width + 1)
            return tooWide(width, true);
        // Below the bound, the value takes at most a few bits more than the width.
        scratch.assign(std::size_t(limbsFor(width + 16)), 0);
        for (std::size_t i = first; i < body.size(); ++i)
            if (body[i] != '_')
                timesTenPlus(scratch.data(), scratch.size(), unsigned(body[i] - '0'));
        const std::int64_t magnitudeBits = bitLength(scratch.data(), scratch.size());
        if (!negative) {
            if (magnitudeBits > width)
                return tooWide(magnitudeBits, false);
            // `scratch` may have more limbs than the word; the width check has shown that the ones
            // left out are zero.
            std::copy_n(scratch.begin(), limbCount, limbs);
            return out;
        }
        // Two's complement: -v is the inverse of v - 1 in the width.
        for (std::uint64_t& limb : scratch)
            if (limb-- != 0)
                break; // no borrow beyond this limb
        // In width 8, -128 gives 127 here, 7 bits plus the sign, and fits; -129 gives 128 and
        // needs 9. The decrement cannot wrap, as "-0" has already returned.
        const std::int64_t lessBits = bitLength(scratch.data(), scratch.size());
        if (lessBits + 1 > width)
            return tooWide(lessBits + 1, false);
        for (std::size_t i = 0; i < limbCount; ++i)
            limbs[i] = ~scratch[i];
        // Inverting also set the bits above the width, which must be zero. A width that is a
        // multiple of 64 fills its last limb and has nothing to clear.
        if (width % 64 != 0)
            limbs[limbCount - 1] &= (std::uint64_t(1) << (width % 64)) - 1;
        return out;
    }
    // The first digit counts only its own bits: hexadecimal 1 followed by 16 zeros needs 16 * 4 +
    // 1 = 65.
    const std::int64_t needed =
        std::int64_t(significant - 1) * bitsPerDigit + bitLength(unsigned(firstValue));
    if (needed > width)
        return tooWide(needed, false);
    std::int64_t at = 0; // the bit of the next digit, least significant first
    for (std::size_t i = body.size(); i-- > first;) {
        if (body[i] == '_')
            continue;
        const std::uint64_t value = std::uint64_t(digitValue(body[i], syntax.radix));
        const std::size_t limb = std::size_t(at / 64);
        const int shift = int(at % 64);
        limbs[limb] |= value << shift;
        // Only octal digits can straddle two limbs: at bit 63, one bit stays here and two go to
        // the next limb. If there is no next limb, the width check has shown those two bits to be
        // zero.
        if (shift + bitsPerDigit > 64 && limb + 1 < limbCount)
            limbs[limb + 1] |= value >> (64 - shift);
        at += bitsPerDigit;
    }
    return out;
}


const char* radixName(int radix)
{
    switch (radix) {
    case 2:
        return "binary";
    case 8:
        return "octal";
    case 10:
        return "decimal";
    default:
        return "hexadecimal";
    }
}

std::string hexAddress(std::uint64_t address)
{
    static const char* const digits = "0123456789abcdef";
    std::string out;
    // The body runs once even for 0, which therefore gives "@0" and not a bare "@".
    do {
        out.insert(out.begin(), digits[address % 16]);
        address /= 16;
    } while (address != 0);
    return "@" + out;
}

std::string radixDigits(std::uint64_t value, int radix)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % std::uint64_t(radix)]);
        value /= std::uint64_t(radix);
    } while (value != 0);
    return out;
}

std::string addressInRadix(std::uint64_t address, int radix)
{
    const std::string decimal = std::to_string(address);
    const std::string digits = radixDigits(address, radix);
    // The texts are compared, not the radix: in radix 16, address 5 is shown as "5" but 16 as "10
    // (16)".
    return digits == decimal ? decimal : digits + " (" + decimal + ")";
}

} // namespace rsdp
