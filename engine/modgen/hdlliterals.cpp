#include "modgen/hdlliterals.h"

namespace rsdp {

namespace {

bool bitAt(const std::vector<bool>& bits, std::int64_t index)
{
    return index < std::int64_t(bits.size()) && bits[std::size_t(index)];
}

} // namespace

std::string binaryDigits(const std::vector<bool>& bits, std::int64_t first, std::int64_t width)
{
    std::string out(std::size_t(width), '0');
    for (std::int64_t i = 0; i < width; ++i)
        if (bitAt(bits, first + i))
            out[std::size_t(width - 1 - i)] = '1';
    return out;
}

std::string hexDigits(const std::vector<bool>& bits, std::int64_t width)
{
    static const char* const digits = "0123456789abcdef";
    const std::int64_t count = (width + 3) / 4;
    std::string out(std::size_t(count), '0');
    for (std::int64_t d = 0; d < count; ++d) {
        int value = 0;
        for (int b = 0; b < 4; ++b)
            if (4 * d + b < width && bitAt(bits, 4 * d + b))
                value |= 1 << b;
        out[std::size_t(count - 1 - d)] = digits[value];
    }
    return out;
}

std::string hexNumber(std::uint64_t value, int digits)
{
    static const char* const hex = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), hex[value % 16]);
        value /= 16;
    } while (value != 0);
    if (int(out.size()) < digits)
        out.insert(0, std::size_t(digits) - out.size(), '0');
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
