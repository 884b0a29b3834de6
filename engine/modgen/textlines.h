#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rsdp {

// One line of a text file, without its "\n" and without a "\r" before it.
struct TextLine {
    int number = 0; // 1-based
    std::string_view text;
};

// The lines of `text`. A final "\n" ends the last line rather than starting
// an empty one. The views point into `text`.
std::vector<TextLine> splitLines(std::string_view text);

// `text` without blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

// `text` in double quotes for a message; long texts are cut and end in "...",
// bytes that are not printable ASCII are shown as "\xHH".
std::string quotedForMessage(std::string_view text);

// The value of a whole decimal number (digits only, no sign or blanks) of at
// most `max`; nothing when `text` is not such a number.
std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t max);

// "source:line: message".
std::string located(const std::string& source, int line, const std::string& message);

} // namespace rsdp
