#include "modgen/initcontent.h"

#include "modgen/textlines.h"

#include <algorithm>
#include <cctype>

namespace rsdp {

namespace {

// The first line looked at for bytes that are not text: its start, up to a
// line break after something other than white space.
constexpr std::size_t kFirstLineBytes = 256;
// The bytes looked at for UTF-16 text without a byte-order mark.
constexpr std::size_t kUtf16Bytes = 64;

std::string hexByte(unsigned char byte)
{
    static const char* const digits = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

bool isAsciiText(unsigned char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r';
}

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte
// that starts none.
int utf8Length(unsigned char lead)
{
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// Whether every other byte of `head` is 0, from `first` on, and the others
// are ASCII text.
bool zeroEveryOther(std::string_view head, std::size_t first)
{
    const std::size_t size = std::min(head.size(), kUtf16Bytes) & ~std::size_t(1);
    if (size < 4)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if ((i % 2 == first) ? c != 0 : !isAsciiText(c))
            return false;
    }
    return true;
}

// The first byte of the first line that no text holds; its offset, or
// npos. One control byte alone is taken for a fault in a text file.
std::size_t firstNonText(std::string_view head, std::size_t start)
{
    std::size_t controls = 0;
    std::size_t firstControl = std::string_view::npos;
    bool content = false;
    const std::size_t end = std::min(head.size(), start + kFirstLineBytes);
    for (std::size_t i = start; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if (c == '\n' && content)
            break;
        if (c == 0)
            return i;
        if (c < 0x80) {
            if ((c < 0x20 && !isWhite(char(c))) || c == 0x7f) {
                if (controls++ == 0)
                    firstControl = i;
                if (controls > 1)
                    return firstControl;
            }
            content = content || !isWhite(char(c));
            continue;
        }
        const int length = utf8Length(c);
        if (length == 0)
            return i;
        for (int k = 1; k < length && i + std::size_t(k) < head.size(); ++k) {
            const unsigned char next = static_cast<unsigned char>(head[i + std::size_t(k)]);
            if ((next & 0xc0) != 0x80)
                return i;
        }
        i += std::size_t(length - 1);
        content = true;
    }
    return std::string_view::npos;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

// Whether `line` starts with `key` (in any case), then blanks and "=".
bool startsWithSetting(const std::string& line, const char* key)
{
    const std::string_view k(key);
    if (line.compare(0, k.size(), k) != 0)
        return false;
    std::size_t i = k.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i < line.size() && line[i] == '=';
}

// Whether `line` is a Motorola S-record: "S", the record type, then its
// byte count, address and checksum in hexadecimal (10 digits at least).
bool isSRecord(std::string_view line)
{
    if (line.size() < 10 || (line[0] != 'S' && line[0] != 's') || line[1] < '0' || line[1] > '9')
        return false;
    return std::all_of(line.begin() + 2, line.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// What the first line that is neither blank nor a comment shows.
InitContent sniffText(std::string_view head)
{
    std::size_t pos = 0;
    while (pos < head.size()) {
        std::size_t end = head.find('\n', pos);
        if (end == std::string_view::npos)
            end = head.size();
        std::string_view line = head.substr(pos, end - pos);
        while (!line.empty() && isWhite(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && isWhite(line.back()))
            line.remove_suffix(1);
        const std::size_t next = end + 1;
        if (line.empty() || line.substr(0, 2) == "//" || line.substr(0, 2) == "--"
            || line.front() == ';') {
            pos = next;
            continue;
        }
        // Block comments: "/* ... */" and "% ... %".
        if (line.substr(0, 2) == "/*" || line.front() == '%') {
            const std::size_t open = head.find(line.substr(0, line.front() == '%' ? 1 : 2), pos);
            const char* close = line.front() == '%' ? "%" : "*/";
            const std::size_t closed = head.find(close, open + (line.front() == '%' ? 1 : 2));
            if (closed == std::string_view::npos)
                return {};
            pos = closed + std::string_view(close).size();
            continue;
        }
        const std::string text = upper(line.substr(0, 64));
        if (text.front() == '#') {
            std::string directive = text.substr(1);
            directive.erase(0, directive.find_first_not_of(" \t"));
            for (const char* key : {"FORMAT", "DEPTH", "WIDTH"}) {
                if (startsWithSetting(directive, key))
                    return {InitContent::Kind::Mi,
                            "it starts with the directive "
                                + quotedForMessage(line.substr(0, line.find_first_of(" \t")))};
            }
            pos = next;
            continue;
        }
        if (text.front() == ':')
            return {InitContent::Kind::IntelHex, "its first record starts with \":\""};
        if (isSRecord(line))
            return {InitContent::Kind::SRecord,
                    "its first record starts with " + quotedForMessage(line.substr(0, 2))};
        if (text.rfind("MEMORY_INITIALIZATION_", 0) == 0)
            return {InitContent::Kind::Coe, "it starts with memory_initialization_"};
        for (const char* key : {"WIDTH", "DEPTH", "ADDRESS_RADIX", "DATA_RADIX"}) {
            if (startsWithSetting(text, key))
                return {InitContent::Kind::Mif, "it starts with " + std::string(key) + "="};
        }
        if (text.rfind("CONTENT", 0) == 0
            && (text.size() == 7 || isWhite(text[7])))
            return {InitContent::Kind::Mif, "it starts with CONTENT"};
        return {};
    }
    return {};
}

} // namespace

InitContent sniffInitContent(std::string_view head)
{
    if (head.size() >= 2 && (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF"))
        return {InitContent::Kind::Utf16,
                "it starts with the UTF-16 byte-order mark "
                    + hexByte(static_cast<unsigned char>(head[0])).substr(2) + " "
                    + hexByte(static_cast<unsigned char>(head[1])).substr(2)};
    if (zeroEveryOther(head, 1) || zeroEveryOther(head, 0))
        return {InitContent::Kind::Utf16, "every other byte is 0, as in UTF-16 text"};
    const std::size_t start = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const std::size_t bad = firstNonText(head, start);
    if (bad != std::string_view::npos)
        return {InitContent::Kind::RawImage,
                "its byte " + hexByte(static_cast<unsigned char>(head[bad])) + " at offset "
                    + std::to_string(bad) + " is not text"};
    return sniffText(head.substr(start));
}

} // namespace rsdp
