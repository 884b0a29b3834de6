#include "modgen/initwords.h"

#include "modgen/textinput.h"
#include "modgen/textlines.h"

#include <algorithm>

namespace rsdp {

namespace {

// More errors than this are summed up in one line.
constexpr std::size_t kMaxErrors = 20;

// The value of each byte as a digit of up to radix 16; 255 for none. A table,
// not tests, as the digits of random data defeat branch prediction.
struct DigitTable {
    unsigned char value[256];
    constexpr DigitTable() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9'   ? (unsigned char)(c - '0')
                       : c >= 'a' && c <= 'f' ? (unsigned char)(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? (unsigned char)(c - 'A' + 10)
                                              : 255;
    }
};
constexpr DigitTable kDigits;

int digitValue(char c, int radix)
{
    const int value = kDigits.value[static_cast<unsigned char>(c)];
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

int bitLength(unsigned value)
{
    int length = 0;
    for (; value != 0; value >>= 1)
        ++length;
    return length;
}

std::int64_t bitLength(const std::uint64_t* limbs, std::size_t count)
{
    return PackedWords::Word{0, limbs, int(count)}.bitLength();
}

// Why a word has no value.
struct WordFault {
    enum class Kind { None, BadDigit, TooWide };
    Kind kind = Kind::None;
    std::string badDigit;        // with Kind::BadDigit: what is wrong
    std::int64_t neededBits = 0; // with Kind::TooWide: the bits it needs
    bool atLeast = false;        // with Kind::TooWide: neededBits is a lower bound
};

// `limbs` (count of them) times 10 plus `digit`.
void timesTenPlus(std::uint64_t* limbs, std::size_t count, unsigned digit)
{
    unsigned __int128 carry = digit;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned __int128 value = static_cast<unsigned __int128>(limbs[i]) * 10 + carry;
        limbs[i] = std::uint64_t(value);
        carry = value >> 64;
    }
}

// The usual word, without a branch per digit: `text` is nothing but digits
// of radix 2, 8 or 16 that fit one limb; then its value. The digits' values
// OR'ed together stay below the radix (a power of two) only when every byte
// is a digit; anything else ("_", a sign, a bad byte) gives false, and the
// word is read by parseWord().
bool plainValue(std::string_view text, int radix, std::uint64_t& value)
{
    const int bitsPerDigit = radix == 2 ? 1 : radix == 8 ? 3 : 4;
    if (radix == 10 || text.empty() || text.size() * std::size_t(bitsPerDigit) > 64)
        return false;
    unsigned seen = 0;
    std::uint64_t sum = 0;
    for (const char c : text) {
        const unsigned digit = kDigits.value[static_cast<unsigned char>(c)];
        seen |= digit;
        sum = sum << bitsPerDigit | digit;
    }
    value = sum;
    return seen < unsigned(radix);
}

// The value of `text` into `limbs`, the word's limbs (zero on entry, enough
// for `width` bits). Checks the digits from the first, then the width, as
// the messages name the first fault. `scratch` holds a decimal value while
// it is worked out, so that no word needs memory of its own.
WordFault parseWord(std::string_view text, const WordSyntax& syntax, std::int64_t width,
                    std::uint64_t* limbs, std::vector<std::uint64_t>& scratch)
{
    WordFault out;
    const bool negative =
        syntax.negative && syntax.radix == 10 && !text.empty() && text.front() == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    const auto tooWide = [&out](std::int64_t needed, bool atLeast) {
        out.kind = WordFault::Kind::TooWide;
        out.neededBits = needed;
        out.atLeast = atLeast;
        return out;
    };
    const auto bad = [&out](std::string why) {
        out.kind = WordFault::Kind::BadDigit;
        out.badDigit = std::move(why);
        return out;
    };
    if (body.empty())
        return bad("\"-\" is not followed by digits");
    const int bitsPerDigit = syntax.radix == 2 ? 1 : syntax.radix == 8 ? 3 : 4;
    std::size_t digits = 0;
    std::uint64_t low = 0; // in radix 2, 8 and 16: the value, while the digits fit 64 bits
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '_') {
            using U = WordSyntax::Underscores;
            if (syntax.underscores == U::BetweenDigits && i > 0 && i + 1 < body.size()
                && body[i + 1] != '_')
                continue;
            if (syntax.underscores == U::AfterFirstDigit && i > 0)
                continue;
            if (syntax.underscores == U::BetweenDigits)
                return bad("\"_\" is allowed only between digits");
            if (syntax.underscores == U::AfterFirstDigit)
                return bad("a word cannot start with \"_\"");
        }
        const int value = digitValue(c, syntax.radix);
        if (value < 0)
            return bad("'" + shownCharacter(c) + "' is not " + (syntax.radix == 8 ? "an " : "a ")
                       + radixName(syntax.radix) + " digit");
        ++digits;
        low = low << bitsPerDigit | std::uint64_t(value);
    }
    // Digits of radix 2, 8 or 16 that fit one limb, with underscores.
    if (syntax.radix != 10 && std::int64_t(digits) * bitsPerDigit <= 64) {
        const std::int64_t needed = low == 0 ? 0 : 64 - __builtin_clzll(low);
        if (needed > width)
            return tooWide(needed, false);
        if (needed > 0)
            limbs[0] = low;
        return out;
    }
    std::size_t first = 0; // the first significant digit
    while (first < body.size() && (body[first] == '_' || body[first] == '0'))
        ++first;
    std::size_t significant = 0;
    for (std::size_t i = first; i < body.size(); ++i)
        significant += body[i] != '_';
    if (significant == 0)
        return out; // 0
    const int firstValue = digitValue(body[first], syntax.radix);
    const std::size_t limbCount = std::size_t(limbsFor(width));
    if (syntax.radix == 10) {
        // At least floor((n - 1) * log2(10)) + 1 bits for n digits: a bound
        // that spares working out a value far wider than the width.
        const std::int64_t leastBits = std::int64_t(double(significant - 1) * 3.3219) + 1;
        if (leastBits > width + 1)
            return tooWide(width, true);
        // Below the bound, the value takes at most a few bits more than the width.
        scratch.assign(std::size_t(limbsFor(width + 16)), 0);
        for (std::size_t i = first; i < body.size(); ++i)
            if (body[i] != '_')
                timesTenPlus(scratch.data(), scratch.size(), unsigned(body[i] - '0'));
        const std::int64_t magnitudeBits = bitLength(scratch.data(), scratch.size());
        if (!negative) {
            if (magnitudeBits > width)
                return tooWide(magnitudeBits, false);
            std::copy_n(scratch.begin(), limbCount, limbs);
            return out;
        }
        // Two's complement: -v is the inverse of v - 1 in the width.
        for (std::uint64_t& limb : scratch)
            if (limb-- != 0)
                break; // no borrow beyond this limb
        const std::int64_t lessBits = bitLength(scratch.data(), scratch.size());
        if (lessBits + 1 > width)
            return tooWide(lessBits + 1, false);
        for (std::size_t i = 0; i < limbCount; ++i)
            limbs[i] = ~scratch[i];
        if (width % 64 != 0)
            limbs[limbCount - 1] &= (std::uint64_t(1) << (width % 64)) - 1;
        return out;
    }
    const std::int64_t needed =
        std::int64_t(significant - 1) * bitsPerDigit + bitLength(unsigned(firstValue));
    if (needed > width)
        return tooWide(needed, false);
    std::int64_t at = 0; // the bit of the next digit, least significant first
    for (std::size_t i = body.size(); i-- > first;) {
        if (body[i] == '_')
            continue;
        const std::uint64_t value = std::uint64_t(digitValue(body[i], syntax.radix));
        const std::size_t limb = std::size_t(at / 64);
        const int shift = int(at % 64);
        limbs[limb] |= value << shift;
        if (shift + bitsPerDigit > 64 && limb + 1 < limbCount)
            limbs[limb + 1] |= value >> (64 - shift);
        at += bitsPerDigit;
    }
    return out;
}

} // namespace

const char* radixName(int radix)
{
    switch (radix) {
    case 2:
        return "binary";
    case 8:
        return "octal";
    case 10:
        return "decimal";
    default:
        return "hexadecimal";
    }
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

WordCollector::WordCollector(const std::string& source, const MiPort& port)
    : m_source(source), m_port(port), m_words(port.width)
{
    // Room for a word at every address, up to a bound: a reservation costs
    // no memory until words fill it, and spares copying as they come.
    constexpr std::int64_t kReservedBytes = 64 << 20;
    const std::int64_t wordBytes = 8 * (m_words.limbsPerWord() + 1) + std::int64_t(sizeof(int));
    const std::int64_t words = std::min(std::max<std::int64_t>(port.depth, 0),
                                        kReservedBytes / wordBytes);
    m_words.reserve(std::size_t(words));
    m_lines.reserve(std::size_t(words));
}

void WordCollector::fail(int line, const std::string& message)
{
    if (m_errors.size() < kMaxErrors)
        m_errors.push_back(located(m_source, line, message));
    else
        ++m_suppressed;
}

void WordCollector::stop(int line, const std::string& message)
{
    fail(line, message);
    m_stopped = true;
}

bool WordCollector::checkAddress(std::uint64_t address, bool overflow, std::string_view text,
                                 int line)
{
    const std::string depth = m_port.name + ", " + std::to_string(m_port.depth);
    if (overflow) {
        fail(line,
             "the address " + quotedForMessage(text) + " is at or beyond the depth of " + depth);
        return false;
    }
    if (address >= std::uint64_t(m_port.depth)) {
        fail(line, "the address " + hexAddress(address) + " (" + std::to_string(address)
                       + ") is at or beyond the depth of " + depth);
        return false;
    }
    return true;
}

// Stops reading at a word beyond the depth; false.
bool WordCollector::beyondDepth(std::uint64_t address, int line)
{
    stop(line, "this word would be at address " + hexAddress(address) + " ("
                   + std::to_string(address) + "), at or beyond the depth of " + m_port.name + ", "
                   + std::to_string(m_port.depth));
    return false;
}

void WordCollector::addWord(std::uint64_t address, std::string_view text, const WordSyntax& syntax,
                            int line)
{
    if (addPlainWord(address, text, syntax, line) || !insideDepth(address, line))
        return;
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
    placed(line);
}

bool WordCollector::addPlainWord(std::uint64_t address, std::string_view text,
                                 const WordSyntax& syntax, int line)
{
    std::uint64_t value = 0;
    if (address >= std::uint64_t(m_port.depth) || !plainValue(text, syntax.radix, value)
        || (m_port.width < 64 && value >> m_port.width != 0))
        return false;
    m_words.append(address, value);
    placed(line);
    return true;
}

std::size_t WordCollector::addPlainLines(std::string_view text, std::uint64_t address,
                                         const WordSyntax& syntax, int line, int& lines)
{
    lines = 0;
    const unsigned radix = unsigned(syntax.radix);
    if (radix == 10 || m_stopped)
        return 0;
    const int bitsPerDigit = radix == 2 ? 1 : radix == 8 ? 3 : 4;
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
        const std::size_t room = std::size_t(std::min<std::uint64_t>(kBatch, depth - address));
        std::size_t count = 0;
        for (; count < room; ++count) {
            std::uint64_t value = 0;
            const char* at = start;
            for (unsigned digit;
                 at < end && (digit = kDigits.value[static_cast<unsigned char>(*at)]) < radix; ++at)
                value = value << bitsPerDigit | digit;
            const std::size_t digits = std::size_t(at - start);
            if (digits == 0 || digits > mostDigits || at == end
                || (width < 64 && value >> width != 0))
                break;
            if (*at == '\r' && at + 1 < end)
                ++at;
            if (*at != '\n')
                break;
            values[count] = value;
            start = at + 1;
        }
        more = count == room;
        if (count == 0)
            break;
        m_words.appendRun(address, values, count);
        // Lines beyond the last one counted are counted as it.
        constexpr int kLast = TextInput::kMaxLine;
        const int first = lines > kLast - line ? kLast : line + lines;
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
    m_compactAt = std::max<std::size_t>(4096, 2 * m_words.size());
}

// Sorts the words by address and drops (and reports) each word whose address
// an earlier line gave: m_words never holds much more than twice the depth.
void WordCollector::compact()
{
    // Files usually list their words in order: then nothing moves.
    bool ascending = true;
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
    for (const std::size_t i : order) {
        const std::uint64_t address = m_words.address(i);
        if (!kept.empty() && address == kept.address(kept.size() - 1)) {
            fail(m_lines[i], "the address " + hexAddress(address)
                                 + " was already given a word on line "
                                 + std::to_string(keptLines.back()));
            continue;
        }
        kept.append(address, m_words.limbs(i), std::size_t(m_words.limbsPerWord()));
        keptLines.push_back(m_lines[i]);
    }
    m_words = std::move(kept);
    m_lines = std::move(keptLines);
    m_sorted = m_words.size();
}

MiContent WordCollector::finish(const TextInput& input)
{
    compact();
    MiContent content;
    if (input.failed())
        content.errors.push_back(located(
            m_source, input.line(), "the file could not be read on from here: " + input.error()));
    for (std::string& error : m_errors)
        content.errors.push_back(std::move(error));
    if (m_suppressed > 0)
        content.errors.push_back(m_source + ": " + std::to_string(m_suppressed)
                                 + " further errors are not shown");
    if (content.errors.empty()) {
        content.words = std::move(m_words);
        content.words.trim();
    }
    m_words = PackedWords(m_port.width);
    m_lines = CountingSequence<int>();
    return content;
}

} // namespace rsdp
