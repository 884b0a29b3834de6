/*
 * Cuts text into numbered lines and trims, quotes, parses and labels pieces of it, keeping no
 * state between calls. Lines and trimmed pieces are views, so the caller's text must outlive them,
 * while messages are built as new strings.
 */
#include "modgen/textlines.h"

#include <cstdio>

namespace rsdp {

std::vector<TextLine> splitLines(std::string_view text)
{
    std::vector<TextLine> lines;
    std::size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Without a final line break, start ends up one past the text's size and the loop stops.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back({number++, line});
        start = end + 1;
    }
    return lines;
}

std::string_view trimmed(std::string_view text)
{
    // Loops, not find_first_not_of(): they run once per line of a large file.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    std::size_t end = text.size();
    // The bound on first makes a text of blanks alone come out empty.
    while (end > first && blank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

std::string quotedForMessage(std::string_view text)
{
    constexpr std::size_t kMaxShown = 60;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        // Byte 0xE9 shows as \xE9; a negative plain char would widen to \xFFFFFFE9.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            out += hex;
        }
    }
    if (text.size() > kMaxShown)
        out += "...";
    out += '"';
    return out;
}

std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t max)
{
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit: with max 255, "2560" goes 2, 25, 256 and is refused there.
        // Leading zeros pass, so "007" gives 7.
        if (value > max)
            return std::nullopt;
    }
    return value;
}

std::string located(const std::string& source, int line, const std::string& message)
{
    return source + ":" + std::to_string(line) + ": " + message;
}

} // namespace rsdp
