#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small pieces shared by the readers that cut their text into words rather
// than lines.

namespace rsdp {

class TextInput;
class WordCollector;

// White space: blank, tab, line break, carriage return, form feed.
inline bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether `c` may stand in a text file: white space, printable ASCII and the
// bytes of UTF-8 sequences (in comments); not a control byte or NUL.
inline bool isText(int c)
{
    return isBlank(c) || (c >= 0x20 && c != 0x7f);
}

// "the byte \x00 is not text: this is not <what>".
std::string notTextMessage(int c, const std::string& what);

// Takes the bytes up to and including the next line break.
void skipToLineEnd(TextInput& input);

// The value of `digits` in `radix` (2, 8, 10 or 16, no sign, no "_"); false
// when `digits` is empty or holds another character. `overflow`: the value
// needs more than 64 bits (and `value` means nothing).
bool parseAddress(std::string_view digits, int radix, std::uint64_t& value, bool& overflow);

// One token of a file read as words and symbols.
struct Token {
    enum class Kind {
        End,   // no token left (or reading stopped)
        Word,  // letters, digits, "_", and a leading "-"
        Symbol // one character that is none of these, or ".."
    };
    Kind kind = Kind::End;
    std::string text;
    int line = 0;

    bool is(const char* symbol) const { return kind == Kind::Symbol && text == symbol; }
};

// How a format writes its comments.
struct TokenRules {
    const char* lineComment = nullptr;  // starts a comment to the end of the line ("--")
    char blockComment = 0;              // opens and closes a comment ('%'); 0: none
    bool commentAfterSemicolon = false; // the rest of a line after ";" is a comment
    const char* fileKind = "";          // "a .mif file", for messages
};

// The tokens of a text, comments left out. Bytes that are not text stop the
// reading (through `words`), as does a word longer than any line may be.
class TokenReader {
public:
    TokenReader(TextInput& input, WordCollector& words, const TokenRules& rules)
        : m_input(input), m_words(words), m_rules(rules)
    {
    }

    Token next();
    // Takes tokens up to and including the next ";": the rest of a faulty statement.
    void skipStatement();
    // The line of the last token handed out.
    int lastLine() const { return m_lastLine; }
    // Whether the last token handed out was ";" or the end: no statement is
    // left to skip.
    bool statementEnded() const { return m_statementEnded; }
    // A fault in the statement that the last token is in: skips its rest.
    void skipRestOfStatement()
    {
        if (!m_statementEnded)
            skipStatement();
    }

private:
    Token nextToken();
    bool startsLineComment(int c);
    bool skipBlockComment(int line);

    TextInput& m_input;
    WordCollector& m_words;
    TokenRules m_rules;
    int m_lastLine = 1;
    bool m_statementEnded = true;
};

} // namespace rsdp
