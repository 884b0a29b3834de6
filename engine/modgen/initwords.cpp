#include "modgen/initwords.h"

#include "modgen/textinput.h"
#include "modgen/textlines.h"

#include <algorithm>

namespace rsdp {

namespace {

// More errors than this are summed up in one line.
constexpr std::size_t kMaxErrors = 20;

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

int bitLength(unsigned value)
{
    int length = 0;
    for (; value != 0; value >>= 1)
        ++length;
    return length;
}

void trimHighZeros(std::vector<bool>& bits)
{
    while (!bits.empty() && !bits.back())
        bits.pop_back();
}

// A word's value, or why it is none.
struct WordValue {
    enum class Fault { None, BadDigit, TooWide };
    Fault fault = Fault::None;
    std::vector<bool> bits;      // least significant first, up to the highest 1
    std::string badDigit;        // with Fault::BadDigit: what is wrong
    std::int64_t neededBits = 0; // with Fault::TooWide: the bits it needs
    bool atLeast = false;        // with Fault::TooWide: neededBits is a lower bound
};

// Decimal digits (most significant first, no leading zero) as bits, least
// significant first.
std::vector<bool> decimalBits(const std::vector<int>& digits)
{
    std::vector<std::uint32_t> limbs; // least significant first
    for (int digit : digits) {
        std::uint64_t carry = std::uint64_t(digit);
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t value = std::uint64_t(limb) * 10 + carry;
            limb = std::uint32_t(value);
            carry = value >> 32;
        }
        if (carry != 0)
            limbs.push_back(std::uint32_t(carry));
    }
    std::vector<bool> bits;
    bits.reserve(limbs.size() * 32);
    for (std::uint32_t limb : limbs)
        for (int bit = 0; bit < 32; ++bit)
            bits.push_back(((limb >> bit) & 1) != 0);
    trimHighZeros(bits);
    return bits;
}

WordValue parseWord(std::string_view text, const WordSyntax& syntax, std::int64_t width)
{
    WordValue out;
    const bool negative =
        syntax.negative && syntax.radix == 10 && !text.empty() && text.front() == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    const auto bad = [&out](std::string why) {
        out.fault = WordValue::Fault::BadDigit;
        out.badDigit = std::move(why);
        return out;
    };
    if (body.empty())
        return bad("\"-\" is not followed by digits");
    std::vector<int> digits; // significant digits, most significant first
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
        if (value != 0 || !digits.empty())
            digits.push_back(value);
    }
    if (digits.empty())
        return out; // 0
    const auto tooWide = [&out](std::int64_t needed, bool atLeast) {
        out.fault = WordValue::Fault::TooWide;
        out.neededBits = needed;
        out.atLeast = atLeast;
        return out;
    };
    if (syntax.radix == 10) {
        // At least floor((n - 1) * log2(10)) + 1 bits for n digits: a bound
        // that spares working out a value far wider than the width.
        const std::int64_t leastBits = std::int64_t(double(digits.size() - 1) * 3.3219) + 1;
        if (leastBits > width + 1)
            return tooWide(width, true);
        std::vector<bool> magnitude = decimalBits(digits);
        if (!negative) {
            if (std::int64_t(magnitude.size()) > width)
                return tooWide(std::int64_t(magnitude.size()), false);
            out.bits = std::move(magnitude);
            return out;
        }
        // Two's complement: -v is the inverse of v - 1, sign bit included.
        std::vector<bool> less = magnitude;
        for (std::size_t i = 0; i < less.size(); ++i) {
            const bool was = less[i];
            less[i] = !was;
            if (was)
                break; // no borrow beyond this bit
        }
        trimHighZeros(less);
        if (std::int64_t(less.size()) + 1 > width)
            return tooWide(std::int64_t(less.size()) + 1, false);
        out.bits.assign(std::size_t(width), true);
        for (std::size_t i = 0; i < less.size(); ++i)
            out.bits[i] = !less[i];
        trimHighZeros(out.bits);
        return out;
    }
    const int bitsPerDigit = syntax.radix == 2 ? 1 : syntax.radix == 8 ? 3 : 4;
    const std::int64_t needed =
        std::int64_t(digits.size() - 1) * bitsPerDigit + bitLength(unsigned(digits.front()));
    if (needed > width)
        return tooWide(needed, false);
    out.bits.reserve(std::size_t(needed));
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        for (int bit = 0; bit < bitsPerDigit; ++bit)
            out.bits.push_back(((*digit >> bit) & 1) != 0);
    trimHighZeros(out.bits);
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
    : m_source(source), m_port(port)
{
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

bool WordCollector::insideDepth(std::uint64_t address, int line)
{
    if (address < std::uint64_t(m_port.depth))
        return true;
    stop(line, "this word would be at address " + hexAddress(address) + " ("
                   + std::to_string(address) + "), at or beyond the depth of " + m_port.name + ", "
                   + std::to_string(m_port.depth));
    return false;
}

void WordCollector::addWord(std::uint64_t address, std::string_view text, const WordSyntax& syntax,
                            int line)
{
    if (!insideDepth(address, line))
        return;
    WordValue value = parseWord(text, syntax, m_port.width);
    switch (value.fault) {
    case WordValue::Fault::BadDigit:
        fail(line, "bad word " + quotedForMessage(text) + ": " + value.badDigit);
        return;
    case WordValue::Fault::TooWide:
        fail(line, "the word " + quotedForMessage(text) + " needs "
                       + (value.atLeast ? "more than " : "") + std::to_string(value.neededBits)
                       + " bits; " + m_port.name + " words are " + std::to_string(m_port.width)
                       + " bits wide");
        return;
    case WordValue::Fault::None:
        break;
    }
    addBits(address, std::move(value.bits), text, line);
}

void WordCollector::addBits(std::uint64_t address, std::vector<bool> bits, std::string_view shown,
                            int line)
{
    if (!insideDepth(address, line))
        return;
    trimHighZeros(bits);
    if (std::int64_t(bits.size()) > m_port.width) {
        fail(line, "the word " + quotedForMessage(shown) + " needs " + std::to_string(bits.size())
                       + " bits; " + m_port.name + " words are " + std::to_string(m_port.width)
                       + " bits wide");
        return;
    }
    PlacedWord placed;
    placed.word.address = address;
    placed.word.bits = std::move(bits);
    placed.line = line;
    m_words.push_back(std::move(placed));
    if (m_words.size() >= m_compactAt) {
        compact();
        m_compactAt = std::max<std::size_t>(4096, 2 * m_words.size());
    }
}

// Sorts the words by address and drops (and reports) each word whose address
// an earlier line gave: m_words never holds much more than twice the depth.
void WordCollector::compact()
{
    const auto byAddress = [](const PlacedWord& a, const PlacedWord& b) {
        return a.word.address < b.word.address;
    };
    const auto tail = m_words.begin() + std::ptrdiff_t(m_sorted);
    // Files usually list their words in order; sort only when they do not.
    if (!std::is_sorted(tail, m_words.end(), byAddress))
        std::stable_sort(tail, m_words.end(), byAddress);
    if (tail != m_words.begin() && tail != m_words.end() && byAddress(*tail, *(tail - 1)))
        std::inplace_merge(m_words.begin(), tail, m_words.end(), byAddress);
    // Equal addresses now stand in the order of their lines.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        if (kept > 0 && m_words[i].word.address == m_words[kept - 1].word.address) {
            fail(m_words[i].line, "the address " + hexAddress(m_words[i].word.address)
                                      + " was already given a word on line "
                                      + std::to_string(m_words[kept - 1].line));
            continue;
        }
        if (kept != i)
            m_words[kept] = std::move(m_words[i]);
        ++kept;
    }
    m_words.resize(kept);
    m_sorted = kept;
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
        content.words.reserve(m_words.size());
        for (PlacedWord& placed : m_words)
            content.words.push_back(std::move(placed.word));
    }
    m_words.clear();
    return content;
}

} // namespace rsdp
