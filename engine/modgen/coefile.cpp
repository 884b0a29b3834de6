/*
 * Parses a .coe file into memory content, one statement at a time. CoeReader::read() takes a
 * keyword from the token reader and passes it to readRadix() or readVector(), which consume the
 * rest of that statement; words go to the WordCollector with addresses counted up from 0. The
 * radix has to be accepted before the vector, because it decides how each word is read. Errors go
 * to the same collector, and reading carries on with the next statement until the collector
 * reports that it has stopped.
 */
#include "modgen/coefile.h"

#include "modgen/wordcollector.h"
#include "modgen/textinput.h"
#include "modgen/textlines.h"
#include "modgen/texttokens.h"

#include <algorithm>
#include <cctype>

namespace rsdp {

namespace {

constexpr TokenRules kRules{nullptr, 0, true, "a .coe file"};
const std::string kRadixKey = "memory_initialization_radix";
const std::string kVectorKey = "memory_initialization_vector";

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The end of the file has no text worth quoting, so messages describe it in words.
std::string shown(const Token& token)
{
    return token.kind == Token::Kind::End ? std::string("the end of the file")
                                          : quotedForMessage(token.text);
}

// The order of the members matters: m_tokens is constructed from m_input and m_words, so both must
// be declared before it. The object serves for one read().
class CoeReader {
public:
    CoeReader(TextInput& input, const std::string& source, const MiPort& port)
        : m_input(input), m_words(source, port), m_tokens(input, m_words, kRules)
    {
        m_words.setAddressRadix(m_syntax.radix);
    }

    MiContent read();

private:
    bool expectEquals(const Token& key);
    void readRadix(const Token& key);
    void readVector(const Token& key);
    int lineOf(const Token& token) const
    {
        return token.kind == Token::Kind::End ? m_tokens.lastLine() : token.line;
    }

    TextInput& m_input;
    WordCollector m_words;
    TokenReader m_tokens;
    // The radix of 10 is only a starting value: readVector() takes no words until a radix
    // statement has set m_radixLine.
    WordSyntax m_syntax{10, true, WordSyntax::Underscores::None};
    int m_radixLine = 0;  // 0: not given
    int m_vectorLine = 0; // 0: not given
};

MiContent CoeReader::read()
{
    while (!m_words.stopped()) {
        const Token token = m_tokens.next();
        if (token.kind == Token::Kind::End)
            break;
        if (token.is(";"))
            continue; // a comment
        const std::string key = lowerCase(token.text);
        if (token.kind == Token::Kind::Word && key == kRadixKey) {
            readRadix(token);
        } else if (token.kind == Token::Kind::Word && key == kVectorKey) {
            readVector(token);
        } else {
            m_words.fail(token.line,
                         "expected " + kRadixKey + " or " + kVectorKey + ", got " + shown(token));
            m_tokens.skipRestOfStatement();
        }
    }
    // A read that stopped early or whose input failed may simply not have reached the vector, so
    // its absence is reported only after a full pass.
    if (m_vectorLine == 0 && !m_words.stopped() && !m_input.failed())
        m_words.fail(m_tokens.lastLine(), "the file gives no " + kVectorKey);
    return m_words.finish(m_input);
}

// When this returns false the rest of the statement has already been skipped, so the callers just
// return.
bool CoeReader::expectEquals(const Token& key)
{
    const Token token = m_tokens.next();
    if (token.is("="))
        return true;
    if (!m_words.stopped())
        m_words.fail(lineOf(token), "expected \"=\" after " + key.text + ", got " + shown(token));
    m_tokens.skipRestOfStatement();
    return false;
}

void CoeReader::readRadix(const Token& key)
{
    if (!expectEquals(key))
        return;
    const Token value = m_tokens.next();
    // A value that isn't a word stands in as the end token too, so the message names the token
    // that broke the form. In "= 16 8;" the value is 16 and the end is 8, which gets reported.
    const Token end = value.kind == Token::Kind::Word ? m_tokens.next() : value;
    if (m_words.stopped())
        return;
    if (value.kind != Token::Kind::Word || !end.is(";")) {
        m_words.fail(lineOf(end), kRadixKey + " must be followed by \"= R;\", got " + shown(end));
        m_tokens.skipRestOfStatement();
        return;
    }
    // From here on the closing ";" has been consumed, so the remaining errors return without
    // skipping; a skip would swallow the next statement.
    if (m_vectorLine != 0) {
        m_words.fail(key.line, kRadixKey + " comes after " + kVectorKey + " (line "
                                   + std::to_string(m_vectorLine) + "); the radix comes first");
        return;
    }
    // The text itself is compared, so "016" is refused, and std::stoi() below can't throw.
    if (value.text != "2" && value.text != "10" && value.text != "16") {
        m_words.fail(value.line, kRadixKey + " must be 2, 10 or 16, got " + shown(value));
        return;
    }
    m_syntax.radix = std::stoi(value.text);
    m_words.setAddressRadix(m_syntax.radix);
    m_radixLine = key.line;
}

void CoeReader::readVector(const Token& key)
{
    if (!expectEquals(key))
        return;
    if (m_vectorLine != 0) {
        m_words.fail(key.line, kVectorKey + " is given twice (first on line "
                                   + std::to_string(m_vectorLine) + ")");
        m_tokens.skipRestOfStatement();
        return;
    }
    // Recorded even if the radix turns out to be missing, so that read() doesn't also complain of
    // a missing vector, and a radix further down is reported as coming too late.
    m_vectorLine = key.line;
    if (m_radixLine == 0) {
        m_words.fail(key.line, kRadixKey + " is not given before " + kVectorKey);
        m_tokens.skipRestOfStatement();
        return;
    }
    std::uint64_t next = 0;
    bool afterComma = false; // the last token was a ","
    for (;;) {
        const Token token = m_tokens.next();
        if (m_words.stopped())
            return;
        // If the input failed, the missing ";" is only a consequence and isn't reported.
        if (token.kind == Token::Kind::End) {
            if (!m_input.failed())
                m_words.fail(m_tokens.lastLine(), "the file ends inside " + kVectorKey
                                                      + ": its closing \";\" is missing");
            return;
        }
        if (token.is(";"))
            return;
        // next == 0 catches a comma before the first word, afterComma two in a row. In "3a, , ff"
        // the second comma is reported, and ff still gets address 1, as only words advance the
        // address. In "10,;" the ";" ends the vector without an error.
        if (token.is(",")) {
            if (afterComma || next == 0)
                m_words.fail(token.line, "an empty word: a \",\" with no word before it");
            afterComma = true;
            continue;
        }
        afterComma = false;
        if (token.kind != Token::Kind::Word) {
            m_words.fail(token.line, "expected a word, \",\" or \";\", got " + shown(token));
            m_tokens.skipRestOfStatement();
            return;
        }
        m_words.addWord(next++, token.text, m_syntax, token.line);
    }
}

} // namespace

MiContent readCoeFile(TextInput& input, const std::string& source, const MiPort& port)
{
    return CoeReader(input, source, port).read();
}

// The TextInput lives on this stack frame, which is long enough because the whole file is read
// before returning.
MiContent readCoeFile(ByteSource& input, const std::string& source, const MiPort& port)
{
    TextInput text(input);
    return readCoeFile(text, source, port);
}

} // namespace rsdp
