/*
 * Gathers the words of a memory contents file, each with its address and line, and turns them into
 * a MiContent or a list of errors. Words come in one at a time as text or limbs, or as whole runs
 * of simple lines, and are checked against the depth and width of the port on the way. Words,
 * lines and, where ranges may be overridden, range flags are parallel sequences that share one
 * index. Compaction sorts them by address and settles duplicates, now and then while words come in
 * and once more in finish, which must come last because it moves the results out.
 */
#include "modgen/wordcollector.h"

#include "modgen/textinput.h"
#include "modgen/textlines.h"

#include <algorithm>

namespace rsdp {

namespace {

// More errors than this are summed up in one line.
constexpr std::size_t kMaxErrors = 20;

} // namespace

WordCollector::WordCollector(const std::string& source, const MiPort& port)
    : m_source(source), m_port(port), m_words(port.width), m_digits(port)
{
    // Room for a word at every address, up to a bound: a reservation costs
    // no memory until words fill it, and spares copying as they come.
    constexpr std::int64_t kReservedBytes = 64 << 20;
    // The cost of one word: its limbs, its 64-bit address and its line. With one limb and a 4-byte
    // int that is 20 bytes, so at most 3355443 words are reserved however large the depth.
    const std::int64_t wordBytes = 8 * (m_words.limbsPerWord() + 1) + std::int64_t(sizeof(int));
    const std::int64_t words = std::min(std::max<std::int64_t>(port.depth, 0),
                                        kReservedBytes / wordBytes);
    m_words.reserve(std::size_t(words));
    m_lines.reserve(std::size_t(words));
}

// Keeps the first kMaxErrors messages and only counts the rest, which finish sums up in one line.
// A line of 0 or less means the message belongs to no line, so only the source is named.
void WordCollector::fail(int line, const std::string& message)
{
    if (m_errors.size() < kMaxErrors)
        m_errors.push_back(line > 0 ? located(m_source, line, message)
                                    : m_source + ": " + message);
    else
        ++m_suppressed;
}

void WordCollector::warn(int line, const std::string& message)
{
    m_warnings.push_back(line > 0 ? located(m_source, line, message) : m_source + ": " + message);
}

void WordCollector::note(int line, const std::string& message)
{
    m_notes.push_back(line > 0 ? located(m_source, line, message) : m_source + ": " + message);
}

std::string WordCollector::shownAddress(std::uint64_t address) const
{
    // With a known address radix the address is shown in that radix alone; otherwise in
    // hexadecimal with the decimal value in brackets.
    if (m_addressRadix != 0)
        return addressInRadix(address, m_addressRadix);
    return hexAddress(address) + " (" + std::to_string(address) + ")";
}

void WordCollector::stop(int line, const std::string& message)
{
    // Once the error limit is reached this message is only counted, but the stop still takes
    // effect.
    fail(line, message);
    m_stopped = true;
}

bool WordCollector::checkAddress(std::uint64_t address, bool overflow, std::string_view text,
                                 int line)
{
    const std::string depth = m_port.name + ", " + std::to_string(m_port.depth);
    // After an overflow the number in address can't be relied on, so the message quotes the text
    // as written instead.
    if (overflow) {
        fail(line,
             "the address " + quotedForMessage(text) + " is at or beyond the depth of " + depth);
        return false;
    }
    // Addresses start at 0, so a depth of 1024 takes 0 to 1023 and refuses 1024. The error doesn't
    // set m_stopped, unlike that of beyondDepth.
    if (address >= std::uint64_t(m_port.depth)) {
        fail(line, "the address " + shownAddress(address) + " is at or beyond the depth of "
                       + depth);
        return false;
    }
    return true;
}

// Stops reading at a word beyond the depth; false.
bool WordCollector::beyondDepth(std::uint64_t address, int line)
{
    stop(line, "this word would be at address " + shownAddress(address)
                   + ", at or beyond the depth of " + m_port.name + ", "
                   + std::to_string(m_port.depth));
    return false;
}

// The digits of a word written in radix 2, 8 or 16, leading zeros
// included; 0 in radix 10.
std::size_t digitsOf(std::string_view text, int radix)
{
    if (radix == 10)
        return 0;
    // Underscores only separate digits: "1010_0101" has 9 characters and counts as 8 digits.
    return text.size() - std::size_t(std::count(text.begin(), text.end(), '_'));
}

// Tries the quick path first and does the full parse only if that declines. The quick path reports
// nothing, so a word beyond the depth, too wide or malformed gets its error from the checks here.
void WordCollector::addWord(std::uint64_t address, std::string_view text, const WordSyntax& syntax,
                            int line, bool fromRange)
{
    m_placingRange = fromRange;
    if (addPlainWord(address, text, syntax, line) || !insideDepth(address, line))
        return;
    // Caught ahead of the parser to give a more helpful message than a bad digit would. More than
    // two characters are required so that the suggested spelling, "1F" for "0x1F", is not empty.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        fail(line, "bad word " + quotedForMessage(text) + ": \"" + std::string(text.substr(0, 2))
                       + "\" is the prefix of C and Python hexadecimal numbers, which "
                       + (syntax.radix == 16 ? "this file's words do not take: write "
                                                   + quotedForMessage(text.substr(2))
                                             : std::string("this file does not take: its words "
                                                           "are ")
                                                   + radixName(syntax.radix) + " digits"));
        return;
    }
    // The entry is appended before parsing so that the digits go straight into its limbs. Each
    // fault must therefore take it off again, or a word without a line would put the parallel
    // sequences out of step.
    std::uint64_t* limbs = m_words.append(address);
    const WordFault fault = parseWord(text, syntax, m_port.width, limbs, m_scratch);
    switch (fault.kind) {
    case WordFault::Kind::BadDigit:
        m_words.removeLast();
        fail(line, "bad word " + quotedForMessage(text) + ": " + fault.badDigit);
        return;
    case WordFault::Kind::TooWide:
        m_words.removeLast();
        fail(line, "the word " + quotedForMessage(text) + " needs "
                       + (fault.atLeast ? "more than " : "") + std::to_string(fault.neededBits)
                       + " bits; " + m_port.name + " words are " + std::to_string(m_port.width)
                       + " bits wide");
        return;
    case WordFault::Kind::None:
        break;
    }
    placed(line, digitsOf(text, syntax.radix), syntax.radix);
}

bool WordCollector::addPlainWord(std::uint64_t address, std::string_view text,
                                 const WordSyntax& syntax, int line)
{
    std::uint64_t value = 0;
    // Shifting a 64-bit value by 64 or more is undefined, hence the test of the width first. For a
    // width of 5, 1f passes since 31 >> 5 is 0, while 20 is declined since 32 >> 5 is 1.
    if (address >= std::uint64_t(m_port.depth) || !plainValue(text, syntax.radix, value)
        || (m_port.width < 64 && value >> m_port.width != 0))
        return false;
    m_words.append(address, value);
    placed(line, text.size(), syntax.radix);
    return true;
}

// Takes as many lines as it can from the start of text, each holding one short word and nothing
// else, and places them at consecutive addresses. Returns the characters consumed and sets lines
// to the number of lines. It stops without an error at the first line it can't take, leaving that
// line whole for the caller.
std::size_t WordCollector::addPlainLines(std::string_view text, std::uint64_t address,
                                         const WordSyntax& syntax, int line, int& lines)
{
    lines = 0;
    const unsigned radix = unsigned(syntax.radix);
    // Decimal digits don't map to whole bits, so the shifting below can't read them. Runs record
    // no range flags, which compact looks up for every word when m_rangeOverrides is set.
    if (radix == 10 || m_stopped || m_rangeOverrides)
        return 0;
    const int bitsPerDigit = radix == 2 ? 1 : radix == 8 ? 3 : 4;
    // The digits sure to fit 64 bits: 64 binary, 21 octal or 16 hexadecimal. Longer words are
    // declined even if their leading digits are zeros.
    const std::size_t mostDigits = std::size_t(64 / bitsPerDigit);
    const std::uint64_t depth = std::uint64_t(m_port.depth);
    const std::int64_t width = m_port.width;
    const char* const end = text.data() + text.size();
    const char* start = text.data(); // of the next line
    // The words go in in batches: their addresses and lines count up by one.
    constexpr std::size_t kBatch = 256;
    std::uint64_t values[kBatch];
    bool more = true;
    while (more && address < depth) {
        // Never reads past the depth: at address 1000 of 1024 the batch holds at most 24 words,
        // and a further line is left unconsumed.
        const std::size_t room = std::size_t(std::min<std::uint64_t>(kBatch, depth - address));
        std::size_t count = 0;
        const char* const batchStart = start;
        for (; count < room; ++count) {
            std::uint64_t value = 0;
            const char* at = start;
            for (unsigned digit;
                 at < end && (digit = kDigits.value[static_cast<unsigned char>(*at)]) < radix; ++at)
                value = value << bitsPerDigit | digit;
            const std::size_t digits = std::size_t(at - start);
            // The digit count is tested before the value is used, as a longer word has shifted its
            // top bits out. A last line without a line break is left too, since more of it might
            // follow the end of text.
            if (digits == 0 || digits > mostDigits || at == end
                || (width < 64 && value >> width != 0))
                break;
            if (*at == '\r' && at + 1 < end)
                ++at;
            if (*at != '\n')
                break;
            values[count] = value;
            // Moves on only once the line is accepted, so start is at the beginning of the first
            // line not taken whenever the loop ends.
            start = at + 1;
        }
        // A short batch means a line was declined, so the words before it are stored and the outer
        // loop ends.
        more = count == room;
        if (count == 0)
            break;
        m_words.appendRun(address, values, count);
        // The lines' digits, counted apart from their values until they
        // rule the warning out, as they soon do for most files.
        if (!m_digits.settled())
            m_digits.countLines(std::string_view(batchStart, std::size_t(start - batchStart)),
                                int(radix));
        // Lines beyond the last one counted are counted as it.
        constexpr int kLast = TextInput::kMaxLine;
        // Compares by subtraction because line + lines could overflow an int.
        const int first = lines > kLast - line ? kLast : line + lines;
        // The lines from first to kLast inclusive. With first 9 below kLast, 10 lines of a batch
        // of 256 get their own numbers and the other 246 get kLast.
        const std::size_t counted = std::min(count, std::size_t(kLast - first) + 1);
        m_lines.push_run(first, counted);
        for (std::size_t i = counted; i < count; ++i)
            m_lines.push_back(kLast);
        address += count;
        lines += int(count);
        if (m_words.size() >= m_compactAt)
            compactGrown();
    }
    return std::size_t(start - text.data());
}

void WordCollector::addLimbs(std::uint64_t address, const std::uint64_t* limbs,
                             std::size_t limbCount, std::string_view shown, int line)
{
    if (!insideDepth(address, line))
        return;
    // The width is checked before appending, so unlike in addWord there is nothing to take back.
    const std::int64_t bits = bitLength(limbs, limbCount);
    if (bits > m_port.width) {
        fail(line, "the word " + quotedForMessage(shown) + " needs " + std::to_string(bits)
                       + " bits; " + m_port.name + " words are " + std::to_string(m_port.width)
                       + " bits wide");
        return;
    }
    m_words.append(address, limbs, limbCount);
    placed(line);
}

void WordCollector::compactGrown()
{
    compact();
    // Waiting until the words have doubled keeps the total cost of sorting low: 3000 words left
    // give a limit of 6000, and fewer than 2048 give 4096.
    m_compactAt = std::max<std::size_t>(4096, 2 * m_words.size());
}

// Sorts the words by address and drops (and reports) each word whose address
// an earlier line gave: m_words never holds much more than twice the depth.
void WordCollector::compact()
{
    // Files usually list their words in order: then nothing moves.
    bool ascending = true;
    // Words before m_sorted are known to ascend, so only the newer ones are compared, the first of
    // them with the last sorted one. The comparison is strict, so an equal address also leads to
    // the sort below.
    for (std::size_t i = std::max<std::size_t>(m_sorted, 1); ascending && i < m_words.size(); ++i)
        ascending = m_words.address(i) > m_words.address(i - 1);
    if (ascending) {
        m_sorted = m_words.size();
        return;
    }
    std::vector<std::size_t> order(m_words.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Equal addresses stay in the order of their lines.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_words.address(a) < m_words.address(b);
    });
    PackedWords kept(m_port.width);
    kept.reserve(order.size());
    CountingSequence<int> keptLines;
    keptLines.reserve(order.size());
    std::vector<bool> keptRange;
    for (const std::size_t i : order) {
        const std::uint64_t address = m_words.address(i);
        if (!kept.empty() && address == kept.address(kept.size() - 1)) {
            if (m_rangeOverrides && (keptRange.back() || m_fromRange[i])) {
                // A later entry replaces the word.
                kept.removeLast();
                kept.append(address, m_words.limbs(i), std::size_t(m_words.limbsPerWord()));
                keptLines.pop_back();
                keptLines.push_back(m_lines[i]);
                keptRange.back() = m_fromRange[i];
                continue;
            }
            fail(m_lines[i], "the address "
                                 + (m_addressRadix != 0 ? addressInRadix(address, m_addressRadix)
                                                        : hexAddress(address))
                                 + " was already given a word on line "
                                 + std::to_string(keptLines.back()));
            continue;
        }
        kept.append(address, m_words.limbs(i), std::size_t(m_words.limbsPerWord()));
        keptLines.push_back(m_lines[i]);
        if (m_rangeOverrides)
            keptRange.push_back(m_fromRange[i]);
    }
    // All three are replaced together, since an index must still mean the same word in each.
    m_words = std::move(kept);
    m_lines = std::move(keptLines);
    m_fromRange = std::move(keptRange);
    m_sorted = m_words.size();
}

MiContent WordCollector::finish(const TextInput& input)
{
    // Must come before the errors are gathered, as it can report duplicate addresses itself.
    compact();
    MiContent content;
    // Put first and added directly, so a read failure shows even when the error limit is used up.
    if (input.failed())
        content.errors.push_back(located(
            m_source, input.line(), "the file could not be read on from here: " + input.error()));
    for (std::string& error : m_errors)
        content.errors.push_back(std::move(error));
    if (m_suppressed > 0)
        content.errors.push_back(m_source + ": " + std::to_string(m_suppressed)
                                 + " further errors are not shown");
    // Words, warnings and notes are handed over only if there is no error at all; otherwise the
    // result holds just the errors.
    if (content.errors.empty()) {
        // Asked for while m_words still holds the words, as their number is needed and they are
        // moved out next.
        const std::string digits = m_digits.warning(m_words.size());
        if (!digits.empty())
            warn(0, digits);
        content.words = std::move(m_words);
        content.words.trim();
        content.warnings = std::move(m_warnings);
        content.notes = std::move(m_notes);
    }
    m_words = PackedWords(m_port.width);
    m_lines = CountingSequence<int>();
    return content;
}

} // namespace rsdp
