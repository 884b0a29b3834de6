#include "modgen/worddigits.h"

#include "modgen/wordsyntax.h"

namespace rsdp {

void WordDigits::countLines(std::string_view lines, int radix)
{
    std::size_t fewest = SIZE_MAX;
    std::size_t most = 0;
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t digits = 0;
        while (at + digits < lines.size()
               && kDigits.value[static_cast<unsigned char>(lines[at + digits])] < radix)
            ++digits;
        fewest = std::min(fewest, digits);
        most = std::max(most, digits);
        const std::size_t end = lines.find('\n', at + digits);
        at = end == std::string_view::npos ? lines.size() : end + 1;
    }
    count(fewest, most, radix);
    m_settled = doubt() == Doubt::None;
}

// Words with more digits than the port's width takes, rounded up to whole
// bytes; or all with the digits of a narrower other port's width and fewer
// than the port's own: written for the other port, most likely; or all of
// two hex digits, as a file of bytes writes them, for a port wider than a
// byte.
WordDigits::Doubt WordDigits::doubt() const
{
    if (m_radix <= 0 || m_most == 0)
        return Doubt::None;
    const int bitsPerDigit = m_radix == 2 ? 1 : m_radix == 8 ? 3 : 4;
    const auto digitsFor = [bitsPerDigit](std::int64_t width) {
        const std::int64_t bits = (width + 7) / 8 * 8;
        return std::size_t((bits + bitsPerDigit - 1) / bitsPerDigit);
    };
    if (m_fewest > digitsFor(m_port.width))
        return Doubt::TooManyDigits;
    const std::int64_t other = m_port.otherWidth;
    if (other > 0 && other < m_port.width && m_fewest == m_most && m_most <= digitsFor(other)
        && m_most < digitsFor(m_port.width))
        return Doubt::OtherPortsWidth;
    if (m_radix == 16 && m_fewest == 2 && m_most == 2 && m_port.width > 8)
        return Doubt::BytesForWidePort;
    return Doubt::None;
}

std::string WordDigits::warning(std::size_t words) const
{
    const char* radix = m_radix == 2 ? "binary" : m_radix == 8 ? "octal" : "hex";
    const auto digitsText = [&](std::size_t digits, const char* bound) {
        return std::string("the words have ") + (m_fewest == m_most ? "" : bound)
               + std::to_string(digits) + " " + radix + " digits but " + m_port.name + " is "
               + std::to_string(m_port.width) + " bits wide; is DIMENSION_MATCH right?";
    };
    switch (doubt()) {
    case Doubt::TooManyDigits:
        return digitsText(m_fewest, "at least ");
    case Doubt::OtherPortsWidth:
        // One word alone says little.
        return words > 1 ? digitsText(m_most, "") : std::string();
    case Doubt::BytesForWidePort: {
        if (words <= 1)
            return {};
        const std::string bytes = std::to_string((m_port.width + 7) / 8);
        return "the words have 2 hex digits, a byte each, but " + m_port.name + " is "
               + std::to_string(m_port.width) + " bits wide: each is read as a whole word. "
               "A file of bytes, as objcopy -O verilog writes one, needs words of "
               + bytes + " bytes: objcopy -O verilog --verilog-data-width " + bytes;
    }
    case Doubt::None:
        break;
    }
    return {};
}

} // namespace rsdp
