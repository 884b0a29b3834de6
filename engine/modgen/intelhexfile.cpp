/*
 * Turns Intel HEX records into the words of a memory port. Records pass line by line from the
 * TextInput to readRecord, which checks one in full before its data reaches addByte; accepted
 * bytes gather in one vector with their address and line. compact sorts that vector and drops
 * repeated addresses, both during the reading, to bound memory, and once at its end. makeWords
 * needs the result sorted and free of duplicates, and runs only when no error was reported. Faults
 * and finished words go to the WordCollector, whose stopped state ends the loops.
 */
#include "modgen/intelhexfile.h"

#include "modgen/wordcollector.h"
#include "modgen/textinput.h"
#include "modgen/textlines.h"

#include <algorithm>

namespace rsdp {

namespace {

std::string hexNumber(std::uint64_t value)
{
    return "0x" + hexAddress(value).substr(1);
}

std::string hexByte(unsigned value)
{
    static const char* const digits = "0123456789ABCDEF";
    return std::string{digits[(value >> 4) & 15], digits[value & 15]};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct DataByte {
    std::uint64_t address = 0;
    unsigned value = 0;
    int line = 0;
};

class IntelHexReader {
public:
    // Rounds the width up to whole bytes: 12 bits give (12 + 7) / 8 = 2. A width below 1 counts as
    // 1, so m_bytesPerWord is at least 1 and can be divided by.
    IntelHexReader(TextInput& input, const std::string& source, const MiPort& port)
        : m_input(input),
          m_words(source, port),
          m_bytesPerWord(std::uint64_t(std::max<std::int64_t>(port.width, 1) + 7) / 8)
    {
        // The limit is the first byte address past the port: 16 words of 2 bytes give 32. A
        // negative depth counts as 0, which refuses the first data byte, and a product too large
        // for 64 bits is held at UINT64_MAX instead of wrapping to a small limit.
        const std::uint64_t depth = std::uint64_t(std::max<std::int64_t>(port.depth, 0));
        m_byteLimit = depth > UINT64_MAX / m_bytesPerWord ? UINT64_MAX : depth * m_bytesPerWord;
    }

    MiContent read();

private:
    void readRecord(std::string_view record, int line);
    void addByte(std::uint64_t address, unsigned value, int line);
    void compact();
    void makeWords();

    TextInput& m_input;
    WordCollector m_words;
    std::uint64_t m_bytesPerWord;
    std::uint64_t m_byteLimit;
    std::uint64_t m_base = 0; // from the last 02 or 04 record
    int m_endLine = 0;        // the end-of-file record's line; 0: none yet
    std::vector<DataByte> m_bytes;
    std::size_t m_sorted = 0; // m_bytes[0, m_sorted) is sorted and has no duplicate
    std::size_t m_compactAt = 4096;
    // The first data records, address and byte count: how their addresses
    // step tells byte addresses from word addresses.
    std::vector<std::pair<std::uint64_t, std::size_t>> m_records;
    bool m_overlapExplained = false;
    bool wordAddressed() const;
    void explainOverlap();
};

// Whether the first data records step as they would if their addresses
// counted words: each next one begins a word count, not a byte count, after
// the one before, and none steps by its bytes.
bool IntelHexReader::wordAddressed() const
{
    if (m_bytesPerWord < 2)
        return false;
    std::size_t byWords = 0;
    for (std::size_t i = 0; i + 1 < m_records.size(); ++i) {
        const auto [address, count] = m_records[i];
        const std::uint64_t next = m_records[i + 1].first;
        // With 2-byte words and records of 16 bytes, starts at 0, 8, 16 step by 16 / 2 = 8 and
        // speak for word addresses, while a start of 16 after 0 is a byte step and settles the
        // answer as no. A step that fits neither, such as a jump, counts for nothing.
        if (next == address + count)
            return false;
        if (count % m_bytesPerWord == 0 && next == address + count / m_bytesPerWord)
            ++byWords;
    }
    return byWords > 0;
}

// After the first byte given twice: why, when the records look
// word-addressed.
void IntelHexReader::explainOverlap()
{
    if (m_overlapExplained || !wordAddressed())
        return;
    m_overlapExplained = true;
    const std::string bytes = std::to_string(m_bytesPerWord);
    m_words.fail(0,
                 "the records overlap as they would if their addresses counted words of " + bytes
                     + " bytes, as some memory tools write Intel HEX for wide memories; Intel HEX "
                       "addresses count bytes. srec_cat reads such a file as bytes too: have the "
                       "tool write byte addresses, or write the words in a format of word "
                       "addresses, such as a .mif file or a Verilog memory file (srec_cat "
                       "image.bin -binary -o rom.mif -MIF "
                     + std::to_string(m_bytesPerWord * 8) + ")");
}

MiContent IntelHexReader::read()
{
    std::string text;
    int number = 0;
    int lastLine = 1;
    while (!m_words.stopped()) {
        const TextInput::LineStatus status = m_input.readLine(text, number);
        if (status == TextInput::LineStatus::End)
            break;
        if (status == TextInput::LineStatus::TooLong) {
            m_words.stop(number, "the line is longer than "
                                     + std::to_string(TextInput::kMaxLineLength)
                                     + " bytes: this is not an Intel HEX file");
            break;
        }
        const std::string_view record = trimmed(text);
        if (record.empty())
            continue;
        lastLine = number;
        // Tested before the record is parsed, so whatever follows the end-of-file record stops the
        // reading, well formed or not. Blank lines were passed over above.
        if (m_endLine != 0) {
            m_words.stop(number, "a record after the end-of-file record of line "
                                     + std::to_string(m_endLine));
            break;
        }
        readRecord(record, number);
    }
    // A reading that was stopped, or an input that failed, hasn't reached the real end, so this
    // message would mislead.
    if (m_endLine == 0 && !m_words.stopped() && !m_input.failed())
        m_words.fail(lastLine, "the file ends without an end-of-file record (\":00000001FF\"): "
                               "is it cut short?");
    // Needed even if addByte has compacted before: the bytes added since then may be unsorted or
    // duplicates. It also runs after errors, so that duplicates are reported along with them.
    compact();
    if (!m_words.hasErrors())
        makeWords();
    return m_words.finish(m_input);
}

void IntelHexReader::readRecord(std::string_view record, int line)
{
    const std::string shown = quotedForMessage(record);
    if (record.front() != ':') {
        m_words.fail(line, "an Intel HEX record starts with \":\", got " + shown);
        return;
    }
    const std::string_view digits = record.substr(1);
    std::vector<unsigned> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (hexDigit(digits[i]) < 0) {
            m_words.fail(line, "the record " + shown + " holds "
                                   + quotedForMessage(digits.substr(i, 1))
                                   + ", which is not a hexadecimal digit");
            return;
        }
    }
    if (digits.size() % 2 != 0) {
        m_words.fail(line, "the record " + shown + " has an odd number of hexadecimal digits");
        return;
    }
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(unsigned(hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1])));
    // Keeps the fixed indices below in range, and the subtraction bytes.size() - 5 from wrapping.
    // The five are the length, two address bytes, the type and the checksum.
    if (bytes.size() < 5) {
        m_words.fail(line, "the record " + shown
                               + " is too short: a record holds at least "
                                 "a length, an address, a type and a checksum");
        return;
    }
    const std::size_t count = bytes[0];
    if (count != bytes.size() - 5) {
        m_words.fail(line, "the record " + shown + " says it holds " + std::to_string(count)
                               + " data bytes, but it holds " + std::to_string(bytes.size() - 5));
        return;
    }
    // For ":0400000034120100B5" the bytes before the last add up to 0x4B, and 0x100 - 0x4B = 0xB5
    // matches. The outer mask turns 0x100 into 0 when the low byte of the sum is 0.
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    const unsigned expected = (0x100 - (sum & 0xff)) & 0xff;
    if (bytes.back() != expected) {
        m_words.fail(line, "the record " + shown + " has the checksum " + hexByte(bytes.back())
                               + "; its bytes give " + hexByte(expected));
        return;
    }
    const std::uint64_t offset = std::uint64_t(bytes[1]) << 8 | bytes[2];
    const unsigned type = bytes[3];
    const auto needCount = [&](std::size_t wanted, const char* what) {
        if (count == wanted)
            return true;
        m_words.fail(line, "the " + std::string(what) + " record " + shown + " must hold "
                               + std::to_string(wanted) + " data bytes");
        return false;
    };
    switch (type) {
    case 0x00:
        // Recorded before its bytes are added: addByte can run compact, and a duplicate found
        // there consults m_records.
        if (m_records.size() < 64)
            m_records.emplace_back(m_base + offset, count);
        // The sum is 64 bits wide, so a record that starts at 0xFFFF goes on at 0x10000 above the
        // base.
        for (std::size_t i = 0; i < count && !m_words.stopped(); ++i)
            addByte(m_base + offset + i, bytes[4 + i], line);
        return;
    case 0x01:
        if (needCount(0, "end-of-file"))
            m_endLine = line;
        return;
    // Replaces the base rather than adding to it: data bytes 10 00 give 0x1000 << 4 = 0x10000. A
    // wrong count leaves the old base in force.
    case 0x02:
        if (needCount(2, "extended segment address"))
            m_base = (std::uint64_t(bytes[4]) << 8 | bytes[5]) << 4;
        return;
    case 0x04:
        if (needCount(2, "extended linear address"))
            m_base = (std::uint64_t(bytes[4]) << 8 | bytes[5]) << 16;
        return;
    case 0x03:
        needCount(4, "start segment address");
        return;
    case 0x05:
        needCount(4, "start linear address");
        return;
    default:
        m_words.fail(line, "the record " + shown + " has the type " + hexByte(type)
                               + "; the types are 00 (data), 01 (end of file), 02 and 04 "
                                 "(extended address), 03 and 05 (start address)");
        return;
    }
}

void IntelHexReader::addByte(std::uint64_t address, unsigned value, int line)
{
    // Refusing the byte before it is stored bounds m_bytes, as distinct addresses can't outnumber
    // m_byteLimit. With 16 words of 2 bytes, address 32 is reported as word 16.
    if (address >= m_byteLimit) {
        const MiPort& port = m_words.port();
        m_words.stop(line, "the data byte at address " + hexNumber(address) + " would be in word "
                               + std::to_string(address / m_bytesPerWord)
                               + ", at or beyond the depth of " + port.name + ", "
                               + std::to_string(port.depth) + " (" + std::to_string(m_bytesPerWord)
                               + (m_bytesPerWord == 1 ? " byte" : " bytes") + " a word)");
        return;
    }
    m_bytes.push_back({address, value, line});
    // Setting the next run at twice the bytes kept spreads the cost of sorting over the bytes
    // added in between.
    if (m_bytes.size() >= m_compactAt) {
        compact();
        m_compactAt = std::max<std::size_t>(4096, 2 * m_bytes.size());
    }
}

// Sorts the bytes by address, dropping (and reporting) each byte that an
// earlier record gave: m_bytes never holds much more than twice the bytes of
// the port.
void IntelHexReader::compact()
{
    // Only addresses are compared, and both the stable sort and the merge keep equal ones in file
    // order. The loop below relies on that to keep the byte given first and report the later one,
    // even if their values agree.
    const auto byAddress = [](const DataByte& a, const DataByte& b) {
        return a.address < b.address;
    };
    const auto tail = m_bytes.begin() + std::ptrdiff_t(m_sorted);
    if (!std::is_sorted(tail, m_bytes.end(), byAddress))
        std::stable_sort(tail, m_bytes.end(), byAddress);
    // A merge is needed only when the tail starts below the last sorted byte; if the two are
    // equal, the duplicates already stand side by side. The first test also keeps tail - 1 from
    // reaching before the beginning.
    if (tail != m_bytes.begin() && tail != m_bytes.end() && byAddress(*tail, *(tail - 1)))
        std::inplace_merge(m_bytes.begin(), tail, m_bytes.end(), byAddress);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (kept > 0 && m_bytes[i].address == m_bytes[kept - 1].address) {
            m_words.fail(m_bytes[i].line, "the byte at address " + hexNumber(m_bytes[i].address)
                                              + " was already given on line "
                                              + std::to_string(m_bytes[kept - 1].line));
            explainOverlap();
            continue;
        }
        m_bytes[kept++] = m_bytes[i];
    }
    m_bytes.resize(kept);
    m_sorted = kept;
}

// The sorted bytes, gathered into words.
void IntelHexReader::makeWords()
{
    std::vector<std::uint64_t> limbs(std::size_t(limbsFor(std::int64_t(m_bytesPerWord) * 8)));
    std::size_t i = 0;
    while (i < m_bytes.size()) {
        const std::uint64_t word = m_bytes[i].address / m_bytesPerWord;
        const std::size_t firstByte = i;
        std::fill(limbs.begin(), limbs.end(), 0);
        int line = 0;
        // The bytes of a word stand together because compact sorted them. Bytes 34 12 at addresses
        // 0 and 1 give 0x34 | 0x12 << 8 = 0x1234; in a wider word, byte 8 starts limb 1.
        for (; i < m_bytes.size() && m_bytes[i].address / m_bytesPerWord == word; ++i) {
            const std::size_t byte = std::size_t(m_bytes[i].address % m_bytesPerWord);
            limbs[byte / 8] |= std::uint64_t(m_bytes[i].value & 0xffu) << (8 * (byte % 8));
            line = m_bytes[i].line; // the most significant byte's, which a width fault is in
        }
        // The word as its bytes show it, for a message about its width only.
        std::string shown;
        // In a 12-bit word, bytes 34 12 make 0x1234, which needs 13 bits, so the text "0x1234" is
        // built, highest byte first and with 00 for bytes not given. For a word that fits, shown
        // stays empty.
        if (PackedWords::Word{0, limbs.data(), int(limbs.size())}.bitLength()
            > m_words.port().width) {
            std::vector<unsigned> values(std::size_t(m_bytesPerWord), 0);
            for (std::size_t b = firstByte; b < i; ++b)
                values[std::size_t(m_bytes[b].address % m_bytesPerWord)] = m_bytes[b].value;
            shown = "0x";
            for (auto value = values.rbegin(); value != values.rend(); ++value)
                shown += hexByte(*value);
        }
        m_words.addLimbs(word, limbs.data(), limbs.size(), shown, line);
    }
    m_bytes.clear();
}

} // namespace

MiContent readIntelHexFile(TextInput& input, const std::string& source, const MiPort& port)
{
    return IntelHexReader(input, source, port).read();
}

// The TextInput made here has to outlive the reading, as the reader holds a reference to it.
MiContent readIntelHexFile(ByteSource& input, const std::string& source, const MiPort& port)
{
    TextInput text(input);
    return readIntelHexFile(text, source, port);
}

} // namespace rsdp
