#include "modgen/mifile.h"

#include "modgen/textlines.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace rsdp {

namespace {

// More errors than this are summed up in one line.
constexpr std::size_t kMaxErrors = 20;

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

int digitValue(char c, int radix)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < radix ? value : -1;
}

// A character of a bad word as a message shows it: itself when it is
// printable ASCII, else "\xHH", so that no control byte or NUL reaches it.
std::string shownCharacter(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
        return std::string(1, c);
    static const char* const digits = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

std::string hexAddress(std::uint64_t address)
{
    static const char* const digits = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[address % 16]);
        address /= 16;
    } while (address != 0);
    return "@" + out;
}

struct PlacedWord {
    MiWord word;
    int line = 0;
};

class MiReader {
public:
    MiReader(const std::string& source, const MiPort& port) : m_source(source), m_port(port) {}

    MiContent read(std::string_view text);

private:
    bool readDirective(std::string_view entry, int line);
    void readAddress(std::string_view entry, int line);
    void readWord(std::string_view entry, int line);
    void checkDuplicates();

    void fail(int line, const std::string& message)
    {
        if (m_errors.size() < kMaxErrors)
            m_errors.push_back(located(m_source, line, message));
        else
            ++m_suppressed;
    }

    const std::string& m_source;
    const MiPort& m_port;
    int m_radix = 2;
    std::uint64_t m_next = 0;  // address of the next word
    int m_firstWordLine = 0;   // 0: no word yet
    std::vector<PlacedWord> m_words;
    std::vector<std::string> m_errors;
    std::size_t m_suppressed = 0;
};

MiContent MiReader::read(std::string_view text)
{
    for (const TextLine& line : splitLines(text)) {
        const std::string_view entry = trimmed(line.text);
        if (entry.empty() || entry.substr(0, 2) == "//")
            continue;
        if (entry.front() == '#') {
            readDirective(entry, line.number); // anything else after "#" is a comment
            continue;
        }
        if (entry.front() == '@')
            readAddress(entry, line.number);
        else
            readWord(entry, line.number);
    }
    checkDuplicates();
    if (m_suppressed > 0)
        m_errors.push_back(m_source + ": " + std::to_string(m_suppressed)
                           + " further errors are not shown");
    MiContent content;
    content.errors = std::move(m_errors);
    if (content.errors.empty()) {
        content.words.reserve(m_words.size());
        for (PlacedWord& placed : m_words)
            content.words.push_back(std::move(placed.word));
    }
    return content;
}

bool MiReader::readDirective(std::string_view entry, int line)
{
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string key = lowerCase(trimmed(entry.substr(1, equals - 1)));
    if (key != "format" && key != "depth" && key != "width")
        return false;
    const std::string_view value = trimmed(entry.substr(equals + 1));
    const std::string shown = "#" + key + "=" + std::string(value);
    if (m_firstWordLine != 0) {
        fail(line, quotedForMessage(shown) + " comes after the first data word (line "
                       + std::to_string(m_firstWordLine) + "); directives come first");
        return true;
    }
    if (key == "format") {
        const std::string radix = lowerCase(value);
        if (radix == "bin" || radix == "hex")
            m_radix = radix == "bin" ? 2 : 16;
        else
            fail(line, "#format must be \"bin\" or \"hex\", got " + quotedForMessage(value));
        return true;
    }
    const std::int64_t expected = key == "depth" ? m_port.depth : m_port.width;
    const std::optional<std::int64_t> given = parseDecimal(value, INT64_MAX / 16);
    if (!given)
        fail(line, "#" + key + " must be a whole decimal number, got " + quotedForMessage(value));
    else if (*given != expected)
        fail(line, "#" + key + "=" + std::to_string(*given) + " differs from the " + key + " of "
                       + m_port.name + ", " + std::to_string(expected));
    return true;
}

void MiReader::readAddress(std::string_view entry, int line)
{
    const std::string_view digits = entry.substr(1);
    std::uint64_t address = 0;
    bool valid = !digits.empty();
    bool tooLarge = false; // more than 64 bits: beyond any depth
    for (char c : digits) {
        const int value = digitValue(c, 16);
        if (value < 0) {
            valid = false;
            break;
        }
        tooLarge = tooLarge || address > (UINT64_MAX >> 4);
        address = address * 16 + std::uint64_t(value);
    }
    if (!valid) {
        fail(line, "the address " + quotedForMessage(entry)
                       + " must be \"@\" followed by hexadecimal digits");
        return;
    }
    if (tooLarge) {
        fail(line, "the address " + quotedForMessage(entry) + " is at or beyond the depth of "
                       + m_port.name + ", " + std::to_string(m_port.depth));
        return;
    }
    if (address >= std::uint64_t(m_port.depth)) {
        fail(line, "the address " + hexAddress(address) + " (" + std::to_string(address)
                       + ") is at or beyond the depth of " + m_port.name + ", "
                       + std::to_string(m_port.depth));
        return;
    }
    m_next = address;
}

void MiReader::readWord(std::string_view entry, int line)
{
    if (m_firstWordLine == 0)
        m_firstWordLine = line;
    const std::uint64_t address = m_next++;
    const char* radixName = m_radix == 2 ? "binary" : "hexadecimal";
    std::vector<int> digits;
    digits.reserve(entry.size());
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '_' && i > 0 && i + 1 < entry.size() && entry[i + 1] != '_')
            continue;
        const int value = digitValue(c, m_radix);
        if (value < 0) {
            const std::string what = c == '_' ? std::string("\"_\" is allowed only between digits")
                                              : "'" + shownCharacter(c) + "' is not a "
                                                    + radixName + " digit";
            fail(line, "bad word " + quotedForMessage(entry) + ": " + what);
            return;
        }
        digits.push_back(value);
    }
    if (address >= std::uint64_t(m_port.depth)) {
        fail(line, "this word would be at address " + hexAddress(address) + " ("
                       + std::to_string(address) + "), at or beyond the depth of "
                       + m_port.name + ", " + std::to_string(m_port.depth));
        return;
    }
    const int bitsPerDigit = m_radix == 2 ? 1 : 4;
    MiWord word;
    word.address = address;
    word.bits.reserve(digits.size() * std::size_t(bitsPerDigit));
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        for (int bit = 0; bit < bitsPerDigit; ++bit)
            word.bits.push_back(((*digit >> bit) & 1) != 0);
    while (!word.bits.empty() && !word.bits.back())
        word.bits.pop_back();
    if (std::int64_t(word.bits.size()) > m_port.width) {
        fail(line, "the word " + quotedForMessage(entry) + " needs "
                       + std::to_string(word.bits.size()) + " bits; " + m_port.name
                       + " words are " + std::to_string(m_port.width) + " bits wide");
        return;
    }
    m_words.push_back({std::move(word), line});
}

void MiReader::checkDuplicates()
{
    const auto byAddress = [](const PlacedWord& a, const PlacedWord& b) {
        return a.word.address < b.word.address;
    };
    // Files usually list their words in order; sort only when they do not.
    if (!std::is_sorted(m_words.begin(), m_words.end(), byAddress))
        std::stable_sort(m_words.begin(), m_words.end(), byAddress);
    for (std::size_t i = 1; i < m_words.size(); ++i) {
        if (m_words[i].word.address != m_words[i - 1].word.address)
            continue;
        fail(m_words[i].line, "the address " + hexAddress(m_words[i].word.address)
                                  + " was already given a word on line "
                                  + std::to_string(m_words[i - 1].line));
    }
}

} // namespace

MiContent readMiFile(std::string_view text, const std::string& source, const MiPort& port)
{
    return MiReader(source, port).read(text);
}

} // namespace rsdp
