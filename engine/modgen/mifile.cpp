/*
 * Turns the lines of a memory initialization text into words at addresses. MiReader takes the
 * input line by line, and readEntry() sorts each line into comment, directive, address or word.
 * The words go to a WordCollector, which also gathers the errors and yields the result. m_next
 * holds the address for the next word: a word moves it on by one, an accepted "@" line sets it.
 * The first word sets m_firstWordLine, which from then on bars directives and lets read() take
 * runs of plain word lines in bulk.
 */
#include "modgen/mifile.h"

#include "modgen/wordcollector.h"
#include "modgen/textinput.h"
#include "modgen/textlines.h"
#include "modgen/texttokens.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace rsdp {

namespace {

// The lambda takes an unsigned char because std::tolower() is undefined for negative values, which
// bytes from 0x80 up would be where char is signed.
std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The entry of a data line: without blanks and without a "//" or "#"
// comment after it.
std::string_view withoutComment(std::string_view entry)
{
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '#' || (c == '/' && i + 1 < entry.size() && entry[i + 1] == '/'))
            return trimmed(entry.substr(0, i));
    }
    return entry;
}

class MiReader {
public:
    MiReader(const std::string& source, const MiPort& port) : m_words(source, port) {}

    MiContent read(ByteSource& source);

private:
    void readEntry(std::string_view entry, int line);
    bool readDirective(std::string_view entry, int line);
    void readAddress(std::string_view entry, int line);

    WordCollector m_words;
    WordSyntax m_syntax{2, false, WordSyntax::Underscores::BetweenDigits};
    std::uint64_t m_next = 0; // address of the next word
    int m_firstWordLine = 0;  // 0: no word yet
};

MiContent MiReader::read(ByteSource& source)
{
    TextInput input(source);
    std::string_view text;
    int number = 0;
    while (!m_words.stopped()) {
        // Once words have begun, most lines are a word and nothing else:
        // runs of them are taken straight from the input's buffer.
        if (m_firstWordLine != 0) {
            // Each line taken here holds one word, so m_next moves by the number of lines: from
            // address 5, three lines leave it at 8. The input must skip the same bytes and lines,
            // or readLine() would deliver these words again.
            int lines = 0;
            const std::size_t taken =
                m_words.addPlainLines(input.buffered(), m_next, m_syntax, input.line(), lines);
            input.skip(taken, lines);
            m_next += std::uint64_t(lines);
        }
        const TextInput::LineStatus status = input.readLine(text, number);
        if (status == TextInput::LineStatus::End)
            break;
        if (status == TextInput::LineStatus::TooLong) {
            m_words.stop(number, "the line is longer than "
                                     + std::to_string(TextInput::kMaxLineLength)
                                     + " bytes: this is not a memory initialization file");
            break;
        }
        readEntry(trimmed(text), number);
    }
    return m_words.finish(input);
}

void MiReader::readEntry(std::string_view entry, int line)
{
    if (entry.empty() || entry.substr(0, 2) == "//")
        return;
    if (entry.front() == '#') {
        readDirective(entry, line); // anything else after "#" is a comment
        return;
    }
    // Something is always left before the comment, since entries that start with "#" or "//" have
    // returned above; front() below relies on that.
    entry = withoutComment(entry);
    if (entry.front() == '@') {
        readAddress(entry, line);
        return;
    }
    // Set before the word is checked, so even a refused word ends the part of the file where
    // directives may stand.
    if (m_firstWordLine == 0)
        m_firstWordLine = line;
    // The address advances whether or not the word is accepted, so one bad word does not shift
    // those after it.
    m_words.addWord(m_next++, entry, m_syntax, line);
}

bool MiReader::readDirective(std::string_view entry, int line)
{
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos)
        return false;
    // The entry starts with "#", so `equals` is at least 1 and the length cannot wrap. "#Depth =
    // 16" gives the key "depth"; "# see x=1" gives "see x" and stays a comment.
    const std::string key = lowerCase(trimmed(entry.substr(1, equals - 1)));
    if (key != "format" && key != "depth" && key != "width")
        return false;
    const std::string_view value = trimmed(entry.substr(equals + 1));
    const std::string shown = "#" + key + "=" + std::string(value);
    // A late directive is reported and has no effect: the radix stays as it was for the words that
    // follow.
    if (m_firstWordLine != 0) {
        m_words.fail(line, quotedForMessage(shown) + " comes after the first data word (line "
                               + std::to_string(m_firstWordLine) + "); directives come first");
        return true;
    }
    if (key == "format") {
        const std::string radix = lowerCase(value);
        if (radix == "bin" || radix == "hex")
            m_syntax.radix = radix == "bin" ? 2 : 16;
        else
            m_words.fail(line,
                         "#format must be \"bin\" or \"hex\", got " + quotedForMessage(value));
        return true;
    }
    // Depth and width are only compared with the port's; the file cannot change the port's shape.
    const MiPort& port = m_words.port();
    const std::int64_t expected = key == "depth" ? port.depth : port.width;
    const std::optional<std::int64_t> given = parseDecimal(value, INT64_MAX / 16);
    if (!given)
        m_words.fail(line,
                     "#" + key + " must be a whole decimal number, got " + quotedForMessage(value));
    else if (*given != expected)
        m_words.fail(line, "#" + key + "=" + std::to_string(*given) + " differs from the " + key
                               + " of " + port.name + ", " + std::to_string(expected));
    return true;
}

void MiReader::readAddress(std::string_view entry, int line)
{
    std::uint64_t address = 0;
    bool tooLarge = false; // more than 64 bits: beyond any depth
    const bool valid = parseAddress(entry.substr(1), 16, address, tooLarge);
    if (!valid) {
        m_words.fail(line, "the address " + quotedForMessage(entry)
                               + " must be \"@\" followed by hexadecimal digits");
        return;
    }
    // Only an accepted address moves m_next; after a refused one, words go on from the old
    // position.
    if (m_words.checkAddress(address, tooLarge, entry, line))
        m_next = address;
}

} // namespace

MiContent readMiFile(ByteSource& input, const std::string& source, const MiPort& port)
{
    return MiReader(source, port).read(input);
}

MiContent readMiFile(std::string_view text, const std::string& source, const MiPort& port)
{
    StringSource input(text);
    return readMiFile(input, source, port);
}

} // namespace rsdp
