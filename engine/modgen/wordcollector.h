#pragma once

#include "modgen/countingsequence.h"
#include "modgen/mifile.h"
#include "modgen/packedwords.h"
#include "modgen/worddigits.h"
#include "modgen/wordsyntax.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What every reader of an initialization file shares, whatever its format:
// the checks of each word against the matched port (its depth, its width,
// each address once), with the same messages for the same faults.

namespace rsdp {

class TextInput;

// The words of one file for one port, checked as they come. Reading goes on
// after most errors so that a file's faults are listed together (the first
// twenty of them, then a count of the others); it stops at once after a
// fault that says that what follows cannot be read as meant, such as a word
// beyond the depth: a file far larger than the memory is never read through.
// Memory is bounded by the port's depth, not by the file's size.
class WordCollector {
public:
    WordCollector(const std::string& source, const MiPort& port);

    const std::string& source() const { return m_source; }
    const MiPort& port() const { return m_port; }

    // An error at `line` (0: about the whole file); reading goes on.
    void fail(int line, const std::string& message);
    // A doubt about a good file, and a note on it, at `line` (0: the whole file).
    void warn(int line, const std::string& message);
    void note(int line, const std::string& message);

    // Addresses in messages as the file writes them: in `radix` (0, the
    // default: "@3f (63)", as Verilog memory files and .mi files write them).
    void setAddressRadix(int radix) { m_addressRadix = radix; }
    // An address as messages show it.
    std::string shownAddress(std::uint64_t address) const;

    // From here on, a word at an address given before replaces the earlier
    // one when either comes from a range (addWord() with `fromRange`); two
    // words that come from no range stay an error. Off by default: every
    // address given twice is an error.
    void allowRangeOverrides() { m_rangeOverrides = true; }
    // An error after which nothing more of the file is read.
    void stop(int line, const std::string& message);
    // Whether the reader must stop reading: after stop().
    bool stopped() const { return m_stopped; }
    bool hasErrors() const { return !m_errors.empty() || m_suppressed > 0; }

    // Whether the address written as `text` and worth `address` is inside
    // the port; else fails at `line`. `overflow`: the text is worth more
    // than 64 bits hold (and `address` means nothing).
    bool checkAddress(std::uint64_t address, bool overflow, std::string_view text, int line);

    // The word written as `text` at `address`, read at `line`: its digits in
    // `syntax`, within the width, inside the depth (else reading stops), at
    // an address not given before.
    void addWord(std::uint64_t address, std::string_view text, const WordSyntax& syntax, int line,
                 bool fromRange = false);
    // addWord() for each of the lines that `text` begins with, each a plain
    // word (nothing but digits that fit one limb, inside the depth and the
    // width) ending in "\n" or "\r\n", at the addresses from `address`
    // on, the first on line `line`: a run of words taken straight from a
    // reader's buffer. Stops before the first line that is anything else,
    // or not whole in `text`. Returns the bytes of the lines taken; their
    // count in `lines`.
    std::size_t addPlainLines(std::string_view text, std::uint64_t address,
                              const WordSyntax& syntax, int line, int& lines);
    // A word whose value is known: `limbCount` 64-bit limbs, least
    // significant first; `shown` is its text for a message about its width.
    void addLimbs(std::uint64_t address, const std::uint64_t* limbs, std::size_t limbCount,
                  std::string_view shown, int line);

    // The words, or the errors. A read error of `input` is one of them: a
    // file that could not be read to its end is never taken as a shorter one.
    MiContent finish(const TextInput& input);

private:
    // addWord() for a plain word, without a branch per digit; false, with
    // nothing done, for any other.
    bool addPlainWord(std::uint64_t address, std::string_view text, const WordSyntax& syntax,
                      int line);
    bool insideDepth(std::uint64_t address, int line)
    {
        return address < std::uint64_t(m_port.depth) || beyondDepth(address, line);
    }
    bool beyondDepth(std::uint64_t address, int line);
    // The word just appended came from `line`.
    // `digits`: the digits it was written with in `radix` (0: not counted).
    void placed(int line, std::size_t digits = 0, int radix = 0)
    {
        m_lines.push_back(line);
        if (digits != 0)
            m_digits.count(digits, digits, radix);
        if (m_rangeOverrides)
            m_fromRange.push_back(m_placingRange);
        if (m_words.size() >= m_compactAt)
            compactGrown();
    }
    // compact(), and the next compact() once the words have doubled.
    void compactGrown();
    void compact();

    const std::string& m_source;
    const MiPort& m_port;
    PackedWords m_words;            // sorted up to m_sorted, then in the order they came
    CountingSequence<int> m_lines;  // the line of each of m_words
    std::size_t m_sorted = 0;       // m_words[0, m_sorted) is sorted and has no duplicate
    std::size_t m_compactAt = 4096; // compact() when m_words reaches this size
    std::vector<std::uint64_t> m_scratch; // a decimal word's value while it is worked out
    std::vector<std::string> m_errors;
    std::vector<std::string> m_warnings;
    std::vector<std::string> m_notes;
    int m_addressRadix = 0;
    bool m_rangeOverrides = false;
    bool m_placingRange = false;    // the word being placed comes from a range
    std::vector<bool> m_fromRange;  // with m_rangeOverrides: whether each of m_words did
    WordDigits m_digits;            // the words' digits, for a warning on the width
    std::size_t m_suppressed = 0;
    bool m_stopped = false;
};

} // namespace rsdp
