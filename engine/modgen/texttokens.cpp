/*
 * Reads a TextInput character by character and hands out words and symbols, leaving out white
 * space and comments. next() wraps nextToken() and records whether the token ended its statement,
 * so that skipping the rest of a faulty statement does not swallow the following one. Faults go to
 * the WordCollector; once it is stopped, nextToken() gives an End token without reading on.
 */
#include "modgen/texttokens.h"

#include "modgen/wordcollector.h"
#include "modgen/textinput.h"

#include <cctype>
#include <cstring>

namespace rsdp {

std::string notTextMessage(int c, const std::string& what)
{
    static const char* const digits = "0123456789ABCDEF";
    const char* name = controlCharacterName(char(c));
    return std::string("the byte \\x") + digits[(c >> 4) & 15] + digits[c & 15]
           + " is not text: this is not " + what
           + (name ? std::string(" (it is the control character ") + name + ")" : std::string());
}

void skipToLineEnd(TextInput& input)
{
    for (int c = input.get(); c >= 0 && c != '\n'; c = input.get()) {
    }
}

bool parseAddress(std::string_view digits, int radix, std::uint64_t& value, bool& overflow)
{
    value = 0;
    overflow = false;
    if (digits.empty())
        return false;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Refuses characters that are no digit (-1) and digits too large for the radix, such as
        // "f" in radix 10.
        if (digit < 0 || digit >= radix)
            return false;
        const std::uint64_t r = std::uint64_t(radix);
        // Dividing tests for overflow without causing it. The loop goes on afterwards, so a bad
        // character further along still returns false.
        if (value > (UINT64_MAX - std::uint64_t(digit)) / r)
            overflow = true;
        value = value * r + std::uint64_t(digit);
    }
    return true;
}

namespace {

bool isWordCharacter(int c)
{
    // The bound keeps bytes of UTF-8 sequences from counting as letters, whatever the locale.
    return c == '_' || (c < 0x80 && std::isalnum(c) != 0);
}

} // namespace

bool TokenReader::startsLineComment(int c)
{
    // Peeks at the second character without taking it, so that after a lone "-" the "5" of "-5" is
    // still there to read.
    const char* comment = m_rules.lineComment;
    if (!comment || c != comment[0])
        return false;
    // Comment markers are two characters long.
    return comment[1] == 0 || m_input.peek() == comment[1];
}

bool TokenReader::skipBlockComment(int line)
{
    for (int c = m_input.get(); c >= 0; c = m_input.get())
        if (c == m_rules.blockComment)
            return true;
    // An input that failed is not reported as an unclosed comment as well.
    if (!m_input.failed())
        m_words.fail(line, std::string("the comment \"") + m_rules.blockComment
                               + "\" opened here is not closed");
    return false;
}

Token TokenReader::next()
{
    Token token = nextToken();
    m_statementEnded = token.kind == Token::Kind::End || token.is(";");
    return token;
}

Token TokenReader::nextToken()
{
    Token token;
    while (!m_words.stopped()) {
        const int line = m_input.line();
        const int c = m_input.get();
        if (c < 0)
            break;
        if (isBlank(c))
            continue;
        if (!isText(c)) {
            m_words.stop(line, notTextMessage(c, m_rules.fileKind));
            break;
        }
        // Comments are tested before words; otherwise "--" would be read as words starting with
        // "-".
        if (startsLineComment(c)) {
            skipToLineEnd(m_input);
            continue;
        }
        if (m_rules.blockComment != 0 && c == m_rules.blockComment) {
            if (!skipBlockComment(line))
                break;
            continue;
        }
        token.line = m_lastLine = line;
        token.text.assign(1, char(c));
        // A "-" starts a word but never continues one: "a-5" gives "a" and "-5".
        if (!isWordCharacter(c) && c != '-') {
            token.kind = Token::Kind::Symbol;
            if (c == '.' && m_input.peek() == '.')
                token.text += char(m_input.get());
            else if (c == ';' && m_rules.commentAfterSemicolon)
                skipToLineEnd(m_input);
            return token;
        }
        token.kind = Token::Kind::Word;
        while (isWordCharacter(m_input.peek())) {
            // Tested before adding, so a word of exactly kMaxLineLength characters still passes. A
            // longer one is dropped whole.
            if (token.text.size() >= TextInput::kMaxLineLength) {
                m_words.stop(line, "a word longer than " + std::to_string(token.text.size())
                                       + " characters: this is not " + m_rules.fileKind);
                return Token{};
            }
            token.text += char(m_input.get());
        }
        return token;
    }
    return Token{};
}

void TokenReader::skipStatement()
{
    // Stopping at End too keeps a statement without ";" from looping forever.
    for (Token token = next(); token.kind != Token::Kind::End && !token.is(";"); token = next()) {
    }
}

} // namespace rsdp
