/*
 * Parses a .mif file as a stream of tokens: readHeader takes the settings up to CONTENT BEGIN,
 * then readContent hands the entries one by one to readEntry until END. The settings fix the
 * radixes, the word syntax and a possibly smaller depth, which the entries then depend on. After a
 * faulty setting or entry the parser reports it, skips the rest of the statement and goes on, so
 * one run can report several faults; it gives up once the shared WordCollector has stopped. The
 * collector's finish gives the result even when the header failed.
 */
#include "modgen/miffile.h"

#include "modgen/wordcollector.h"
#include "modgen/textinput.h"
#include "modgen/textlines.h"
#include "modgen/texttokens.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace rsdp {

namespace {

constexpr TokenRules kRules{"--", '%', false, "a .mif file"};

// The lambda takes an unsigned char because std::toupper is undefined for the negative values a
// plain char above 0x7F can have.
std::string upperCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

// A word or an address as written, with the line it is on.
struct Item {
    std::string text;
    int line = 0;
};

class MifReader {
public:
    // m_tokens is built with m_words, so m_words must stay declared before it. The default radix
    // is passed on here because a file may leave out ADDRESS_RADIX, and m_words would then not be
    // told of it.
    MifReader(TextInput& input, const std::string& source, const MiPort& port)
        : m_input(input), m_words(source, port), m_tokens(input, m_words, kRules)
    {
        m_words.setAddressRadix(m_addressRadix);
        m_words.allowRangeOverrides();
    }

    MiContent read();

private:
    bool readHeader();
    void readSetting(const Token& key);
    void readContent();
    void readEntry(const Token& first);
    bool readAddress(const Token& token, std::uint64_t& address);
    bool insideDepth(std::uint64_t address, int line);
    template <typename Take>
    bool readWords(Take take);
    bool expect(const char* symbol, const std::string& after);

    TextInput& m_input;
    WordCollector m_words;
    TokenReader m_tokens;
    int m_addressRadix = 16;
    WordSyntax m_syntax{16, false, WordSyntax::Underscores::None};
    int m_widthLine = 0; // 0: not given
    int m_depthLine = 0;
    std::uint64_t m_depth = 0; // DEPTH, when it is less than the port's; 0: the port's
};

MiContent MifReader::read()
{
    if (readHeader())
        readContent();
    return m_words.finish(m_input);
}

// Whether the next token is `expected` (a symbol, or a keyword in any
// case); else reports what came instead.
bool MifReader::expect(const char* expected, const std::string& after)
{
    // The token is used up even when it doesn't match, so it can't be tried again; the callers
    // skip the statement or give up instead. After a stop, nothing more is reported.
    const Token token = m_tokens.next();
    if (token.is(expected)
        || (token.kind == Token::Kind::Word && upperCase(token.text) == expected))
        return true;
    if (m_words.stopped())
        return false;
    const bool end = token.kind == Token::Kind::End;
    m_words.fail(end ? m_tokens.lastLine() : token.line,
                 "expected \"" + std::string(expected) + "\" after " + after + ", got "
                     + (end ? std::string("the end of the file") : quotedForMessage(token.text)));
    return false;
}

// The settings up to "CONTENT BEGIN"; false when the file ends before it.
bool MifReader::readHeader()
{
    for (;;) {
        const Token token = m_tokens.next();
        if (token.kind == Token::Kind::End) {
            if (!m_words.stopped() && !m_input.failed())
                m_words.fail(m_tokens.lastLine(), "the file ends before \"CONTENT BEGIN\"");
            return false;
        }
        const std::string key = upperCase(token.text);
        if (token.kind == Token::Kind::Word && key == "CONTENT") {
            if (!expect("BEGIN", "CONTENT"))
                return false;
            // A missing WIDTH and a missing DEPTH are reported separately, and the content is
            // still read afterwards unless the reading has stopped, so that its faults show up in
            // the same run.
            const std::pair<const char*, int> required[] = {{"WIDTH", m_widthLine},
                                                            {"DEPTH", m_depthLine}};
            for (const auto& [name, line] : required) {
                if (line == 0)
                    m_words.fail(token.line, std::string(name)
                                                 + " is not given before CONTENT; "
                                                   "a .mif file gives WIDTH and DEPTH first");
            }
            return !m_words.stopped();
        }
        if (token.kind == Token::Kind::Word
            && (key == "WIDTH" || key == "DEPTH" || key == "ADDRESS_RADIX"
                || key == "DATA_RADIX")) {
            readSetting(token);
            continue;
        }
        if (token.is(";"))
            continue;
        m_words.fail(token.line, "expected WIDTH, DEPTH, ADDRESS_RADIX, DATA_RADIX or CONTENT, got "
                                     + quotedForMessage(token.text));
        m_tokens.skipRestOfStatement();
    }
}

void MifReader::readSetting(const Token& key)
{
    const std::string name = upperCase(key.text);
    if (!expect("=", name)) {
        m_tokens.skipRestOfStatement();
        return;
    }
    const Token value = m_tokens.next();
    if (value.kind != Token::Kind::Word) {
        if (!m_words.stopped())
            m_words.fail(key.line, name + " has no value");
        m_tokens.skipRestOfStatement();
        return;
    }
    if (!expect(";", name + " = " + value.text)) {
        m_tokens.skipRestOfStatement();
        return;
    }
    if (name == "ADDRESS_RADIX" || name == "DATA_RADIX") {
        const std::string radix = upperCase(value.text);
        // DEC and UNS both mean base 10; they part below, where only DEC lets a data word be
        // negative. 0 marks an unknown name, and returning on it leaves the earlier radix in
        // force.
        const int base = radix == "BIN"                     ? 2
                         : radix == "OCT"                   ? 8
                         : radix == "DEC" || radix == "UNS" ? 10
                         : radix == "HEX"                   ? 16
                                                            : 0;
        if (base == 0) {
            m_words.fail(value.line, name + " must be BIN, HEX, OCT, DEC or UNS, got "
                                         + quotedForMessage(value.text));
            return;
        }
        if (name == "ADDRESS_RADIX") {
            m_addressRadix = base;
            m_words.setAddressRadix(base);
        } else {
            m_syntax.radix = base;
            m_syntax.negative = radix == "DEC";
        }
        return;
    }
    // The line is noted even if the value turns out bad, so that CONTENT doesn't report the
    // setting as missing as well.
    const bool width = name == "WIDTH";
    (width ? m_widthLine : m_depthLine) = value.line;
    const MiPort& port = m_words.port();
    const std::int64_t expected = width ? port.width : port.depth;
    const std::optional<std::int64_t> given = parseDecimal(value.text, INT64_MAX / 16);
    // For a port of depth 1024, DEPTH=256 is accepted with a note and limits the addresses to 0 to
    // 255. DEPTH=0 and DEPTH=2048 are errors, and WIDTH has to match exactly. When DEPTH equals
    // the port's, m_depth stays 0, which insideDepth takes as no further limit.
    if (!given)
        m_words.fail(value.line,
                     name + " must be a whole decimal number, got " + quotedForMessage(value.text));
    else if (!width && *given > 0 && *given < expected) {
        // An image smaller than the memory, as srec_cat writes it.
        m_depth = std::uint64_t(*given);
        m_words.note(value.line, "DEPTH=" + std::to_string(*given) + " is less than the depth of "
                                     + port.name + ", " + std::to_string(expected)
                                     + ": the words from address "
                                     + addressInRadix(m_depth, m_addressRadix) + " on are 0");
    } else if (*given != expected)
        m_words.fail(value.line, name + "=" + std::to_string(*given) + " differs from the "
                                     + (width ? "width" : "depth") + " of " + port.name + ", "
                                     + std::to_string(expected));
}

void MifReader::readContent()
{
    for (;;) {
        const Token token = m_tokens.next();
        if (token.kind == Token::Kind::End) {
            if (!m_words.stopped() && !m_input.failed())
                m_words.fail(m_tokens.lastLine(),
                             "the file ends before \"END;\": is it cut short?");
            return;
        }
        // END can't be mistaken for an address: N is not a digit in bases up to 16.
        if (token.kind == Token::Kind::Word && upperCase(token.text) == "END") {
            if (!expect(";", "END"))
                return;
            // One more token is read to make sure that nothing follows; only the first piece of
            // extra text is reported.
            const Token after = m_tokens.next();
            if (after.kind != Token::Kind::End)
                m_words.fail(after.line, "text after \"END;\": " + quotedForMessage(after.text));
            return;
        }
        readEntry(token);
        if (m_words.stopped())
            return;
    }
}

bool MifReader::readAddress(const Token& token, std::uint64_t& address)
{
    if (token.kind != Token::Kind::Word) {
        if (!m_words.stopped())
            m_words.fail(token.kind == Token::Kind::End ? m_tokens.lastLine() : token.line,
                         "expected an address, got "
                             + (token.kind == Token::Kind::End ? std::string("the end of the file")
                                                               : quotedForMessage(token.text)));
        return false;
    }
    // A number can be well formed and yet too large; overflow carries that to checkAddress, which
    // decides on it. The file's own DEPTH is tested last, on an address that checkAddress has
    // accepted.
    bool overflow = false;
    if (!parseAddress(token.text, m_addressRadix, address, overflow)) {
        m_words.fail(token.line, "the address " + quotedForMessage(token.text) + " is not "
                                     + (m_addressRadix == 8 ? "an " : "a ")
                                     + radixName(m_addressRadix) + " number (ADDRESS_RADIX)");
        return false;
    }
    if (!m_words.checkAddress(address, overflow, token.text, token.line))
        return false;
    return insideDepth(address, token.line);
}

// Whether `address` is below DEPTH, when DEPTH is less than the port's.
bool MifReader::insideDepth(std::uint64_t address, int line)
{
    // With DEPTH=256, address 255 passes and 256 is refused.
    if (m_depth == 0 || address < m_depth)
        return true;
    m_words.fail(line, "the address " + addressInRadix(address, m_addressRadix)
                           + " is at or beyond DEPTH=" + std::to_string(m_depth) + " (line "
                           + std::to_string(m_depthLine) + ")");
    return false;
}

// The words up to ";", at least one, handed to `take` as they come; false
// (having reported why) on a fault.
template <typename Take>
bool MifReader::readWords(Take take)
{
    std::size_t count = 0;
    for (;;) {
        const Token token = m_tokens.next();
        if (token.is(";"))
            break;
        if (m_words.stopped())
            return false;
        if (token.kind != Token::Kind::Word) {
            if (token.kind == Token::Kind::End) {
                m_words.fail(m_tokens.lastLine(),
                             "the file ends inside an entry: its \";\" is missing");
                return false;
            }
            m_words.fail(token.line,
                         "expected a word or \";\", got " + quotedForMessage(token.text));
            return false;
        }
        // take gets the word's index, counted from 0, and gives false once it has reported a fault
        // or the reading has stopped, so no message is added here.
        if (!take(Item{token.text, token.line}, count++))
            return false;
    }
    // readEntry relies on this for a range, where it divides by the number of words.
    if (count == 0) {
        m_words.fail(m_tokens.lastLine(), "no word after \":\"");
        return false;
    }
    return true;
}

void MifReader::readEntry(const Token& first)
{
    const bool range = first.is("[");
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool good = true;
    if (range) {
        // The chain ends at the first part that fails, so a range with several faults gives one
        // message and its later parts aren't parsed.
        good = readAddress(m_tokens.next(), from) && expect("..", "the first address of a range")
               && readAddress(m_tokens.next(), to) && expect("]", "a range");
        if (good && to < from) {
            m_words.fail(first.line, "the range [" + radixDigits(from, m_addressRadix) + ".."
                                         + radixDigits(to, m_addressRadix)
                                         + "] runs backwards");
            good = false;
        }
    } else {
        good = readAddress(first, from);
    }
    good = good && expect(":", range ? "a range" : "an address");
    std::vector<Item> words; // a range's words, repeated over it
    if (good && !range) {
        // Placed as they come: a list that runs on past the depth stops the reading.
        good = readWords([&](const Item& word, std::size_t index) {
            // readAddress has tested the first address, so only later ones need it: with DEPTH=256
            // and hexadecimal addresses, the second word of "FF : 1 2;" falls on 256 and is
            // refused.
            if (index > 0 && !insideDepth(from + index, word.line))
                return false;
            m_words.addWord(from + index, word.text, m_syntax, word.line);
            return !m_words.stopped();
        });
    } else if (good) {
        // Can't wrap, since to is at least from and both lie within the port. It also caps the
        // list: [0..3] takes up to 4 words, and a fifth is an error.
        const std::uint64_t length = to - from + 1; // within the depth
        good = readWords([&](const Item& word, std::size_t index) {
            if (index < length) {
                words.push_back(word);
                return true;
            }
            m_words.fail(word.line, "more words than the range ["
                                        + radixDigits(from, m_addressRadix) + ".."
                                        + radixDigits(to, m_addressRadix) + "] has addresses");
            return false;
        });
    }
    // Moving on past the faulty statement lets readContent go on with another entry.
    if (!good) {
        if (!m_words.stopped())
            m_tokens.skipRestOfStatement();
        return;
    }
    // A single-address entry has placed its words already, so range is part of the condition and
    // keeps it out of the loop.
    for (std::uint64_t address = from; range && address <= to && !m_words.stopped(); ++address) {
        // The words repeat in order: "[0..7] : 1 2 3;" gives 1 2 3 1 2 3 1 2, as address 4 takes
        // index 4 % 3 = 1.
        const Item& word = words[std::size_t((address - from) % words.size())];
        // The final true marks the word as coming from a range, in line with allowRangeOverrides
        // in the constructor; single-address words are added without it.
        m_words.addWord(address, word.text, m_syntax, word.line, true);
    }
}

} // namespace

MiContent readMifFile(TextInput& input, const std::string& source, const MiPort& port)
{
    return MifReader(input, source, port).read();
}

// Builds the TextInput that the other overload needs and keeps it alive through the reading.
MiContent readMifFile(ByteSource& input, const std::string& source, const MiPort& port)
{
    TextInput text(input);
    return readMifFile(text, source, port);
}

} // namespace rsdp
