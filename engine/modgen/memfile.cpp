/*
 * Reads the words of a Verilog memory file character by character, so line breaks matter only as
 * white space and as the end of "//" comments. read skips comments and cuts tokens; readToken
 * sends an "@" token to readAddress and passes ordinary words to the WordCollector. The two share
 * m_next: an accepted "@" sets it, and a word, good or bad, moves it on by one. Bad words and
 * addresses are reported and passed over, while characters that aren't text or an overlong word
 * stop the reading.
 */
#include "modgen/memfile.h"

#include "modgen/wordcollector.h"
#include "modgen/textinput.h"
#include "modgen/textlines.h"
#include "modgen/texttokens.h"

namespace rsdp {

namespace {

class MemReader {
public:
    MemReader(TextInput& input, const std::string& source, const MiPort& port, int radix)
        : m_input(input),
          m_words(source, port),
          m_syntax{radix, false, WordSyntax::Underscores::AfterFirstDigit}
    {
    }

    MiContent read();

private:
    bool skipBlockComment(int line);
    void readToken(const std::string& token, int line);
    void readAddress(const std::string& token, int line);

    TextInput& m_input;
    WordCollector m_words;
    WordSyntax m_syntax;
    std::uint64_t m_next = 0; // address of the next word
};

MiContent MemReader::read()
{
    std::string token;
    while (!m_words.stopped()) {
        // Taken before the character is consumed, so that a message names the line where a word or
        // comment starts.
        const int line = m_input.line();
        const int c = m_input.get();
        if (c < 0)
            break;
        if (isBlank(c))
            continue;
        if (!isText(c)) {
            m_words.stop(line, notTextMessage(c, "a Verilog memory file"));
            break;
        }
        if (c == '/' && m_input.peek() == '/') {
            skipToLineEnd(m_input);
            continue;
        }
        if (c == '/' && m_input.peek() == '*') {
            m_input.get();
            if (!skipBlockComment(line))
                break;
            continue;
        }
        token.assign(1, char(c));
        // A word ends at white space or where a comment starts.
        while (!m_words.stopped()) {
            const int next = m_input.peek();
            if (next < 0 || isBlank(next) || next == '/')
                break;
            if (!isText(next)) {
                m_words.stop(m_input.line(), notTextMessage(next, "a Verilog memory file"));
                break;
            }
            if (token.size() >= TextInput::kMaxLineLength) {
                m_words.stop(line, "a word longer than " + std::to_string(token.size())
                                       + " characters: this is not a Verilog memory file");
                break;
            }
            token += char(m_input.get());
        }
        if (!m_words.stopped())
            readToken(token, line);
    }
    return m_words.finish(m_input);
}

// Skips a "/* ... */" comment opened on `line`; false (with an error) when
// the file ends inside it.
bool MemReader::skipBlockComment(int line)
{
    for (int c = m_input.get(); c >= 0; c = m_input.get()) {
        if (c == '*' && m_input.peek() == '/') {
            m_input.get();
            return true;
        }
    }
    if (!m_input.failed())
        m_words.fail(line, "the comment \"/*\" opened here is not closed by \"*/\"");
    return false;
}

void MemReader::readToken(const std::string& token, int line)
{
    if (token.front() == '@') {
        readAddress(token, line);
        return;
    }
    if (token.front() == '#') {
        m_words.fail(line, quotedForMessage(token) + " starts a header or comment line with \"#\", "
                           "which a Verilog memory file does not have; its comments start with "
                           "\"//\"");
        // The blank or line break that ended the token is still unread, so this skips the rest of
        // the same line.
        skipToLineEnd(m_input);
        return;
    }
    const std::size_t unknown = token.find_first_of("xXzZ?");
    // "0x..." has a message of its own.
    const bool prefixed =
        token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    // "0x1f" holds an x too, but goes on to addWord; a bare "0x" is too short to count as prefixed
    // and is reported here.
    if (unknown != std::string::npos && !prefixed) {
        m_words.fail(line, "bad word " + quotedForMessage(token) + ": '" + token[unknown]
                               + "' is an unknown or high-impedance digit; the power-up "
                                 "content of a RAM is made of 0s and 1s");
        // The bad word still takes its address, so later ones keep theirs: in "3a xx 10" the 10
        // belongs to address 2.
        ++m_next;
        return;
    }
    m_words.addWord(m_next++, token, m_syntax, line);
}

void MemReader::readAddress(const std::string& token, int line)
{
    const std::string_view digits = std::string_view(token).substr(1);
    std::uint64_t address = 0;
    bool overflow = false;
    if (!parseAddress(digits, 16, address, overflow)) {
        m_words.fail(line, "the address " + quotedForMessage(token)
                               + " must be \"@\" followed by hexadecimal digits");
        return;
    }
    // A refused address leaves m_next alone, so the words after it go on from where they were.
    if (m_words.checkAddress(address, overflow, token, line))
        m_next = address;
}

} // namespace

MiContent readMemFile(TextInput& input, const std::string& source, const MiPort& port, int radix)
{
    return MemReader(input, source, port, radix).read();
}

MiContent readMemFile(ByteSource& input, const std::string& source, const MiPort& port, int radix)
{
    TextInput text(input);
    return readMemFile(text, source, port, radix);
}

} // namespace rsdp
