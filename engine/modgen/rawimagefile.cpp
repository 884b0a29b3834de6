/*
 * Reads a raw memory image in 64 KiB chunks and packs its bytes, least significant first, into
 * words of the port's width. The running byte offset drives everything: it gives the byte's place
 * in the word, the word's address and the point where the port is full. A word is stored once its
 * last byte has arrived, so words may span chunks. With an error the result carries messages and
 * no words.
 */
#include "modgen/rawimagefile.h"

#include "modgen/textinput.h"

#include <algorithm>
#include <vector>

namespace rsdp {

namespace {

// More errors than this are summed up in one line.
constexpr std::size_t kMaxErrors = 20;

std::string hexNumber(std::uint64_t value)
{
    static const char* const digits = "0123456789abcdef";
    std::string out;
    // The loop runs at least once, so 0 gives "0x0".
    do {
        out.insert(out.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + out;
}

std::string plural(std::uint64_t count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

class RawImageReader {
public:
    // A width of 12 takes (12 + 7) / 8 = 2 bytes. The limb buffer is sized from the byte count, so
    // m_bytesPerWord must stay declared before m_limbs.
    RawImageReader(ByteSource& input, const std::string& source, const MiPort& port)
        : m_input(input),
          m_source(source),
          m_port(port),
          m_bytesPerWord(std::uint64_t(std::max<std::int64_t>(port.width, 1) + 7) / 8),
          m_limbs(std::size_t(limbsFor(std::int64_t(m_bytesPerWord) * 8)), 0)
    {
        const std::uint64_t depth = std::uint64_t(std::max<std::int64_t>(port.depth, 0));
        // Saturates instead of wrapping, so a huge port does not end up with a small limit.
        m_byteLimit = depth > UINT64_MAX / m_bytesPerWord ? UINT64_MAX : depth * m_bytesPerWord;
        m_content.words = PackedWords(port.width);
        // Capped at 2^20 words, so a deep port with a short image does not claim its full size up
        // front.
        m_content.words.reserve(std::size_t(std::min<std::uint64_t>(depth, 1 << 20)));
    }

    MiContent read();

private:
    void fail(const std::string& message);
    bool takeBytes(const unsigned char* bytes, std::size_t count);
    void placeWord();

    ByteSource& m_input;
    const std::string& m_source;
    const MiPort& m_port;
    std::uint64_t m_bytesPerWord;
    std::uint64_t m_byteLimit;
    std::uint64_t m_offset = 0; // of the next byte
    std::vector<std::uint64_t> m_limbs; // the word being gathered
    std::size_t m_suppressed = 0;
    MiContent m_content;
};

void RawImageReader::fail(const std::string& message)
{
    if (m_content.errors.size() < kMaxErrors)
        m_content.errors.push_back(m_source + ": " + message);
    else
        ++m_suppressed;
}

// The gathered word, at the word its last byte is in.
void RawImageReader::placeWord()
{
    // The offset is already past the word's last byte: with 2-byte words, offset 4 gives (4 - 1) /
    // 2 = word 1.
    const std::uint64_t word = (m_offset - 1) / m_bytesPerWord;
    const std::int64_t width = m_port.width;
    const std::size_t top = std::size_t(width / 64);
    // Whole bytes exceed the width by at most 7 bits, all in the top limb. For width 12, the bytes
    // 34 12 give 0x1234 >> 12 = 1 and are refused. A multiple of 64 has no spare bits to test.
    if (width % 64 != 0 && top < m_limbs.size() && m_limbs[top] >> (width % 64) != 0) {
        std::string shown;
        for (std::size_t b = m_bytesPerWord; b-- > 0;) {
            static const char* const digits = "0123456789ABCDEF";
            const unsigned byte = unsigned(m_limbs[b / 8] >> (8 * (b % 8))) & 0xffu;
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
        fail("word " + std::to_string(word) + " (the bytes from offset "
             + hexNumber(word * m_bytesPerWord) + ", least significant first) is 0x" + shown
             + ", which needs more than " + std::to_string(width) + " bits; " + m_port.name
             + " words are " + std::to_string(width) + " bits wide");
    } else if (m_limbs.size() == 1) {
        m_content.words.append(word, m_limbs[0]);
    } else {
        m_content.words.append(word, m_limbs.data(), m_limbs.size());
    }
    // Bytes are ORed into the limbs, so they must be 0 again before the next word, also after a
    // refused one.
    std::fill(m_limbs.begin(), m_limbs.end(), 0);
}

// False when a byte is beyond the port: reading stops.
bool RawImageReader::takeBytes(const unsigned char* bytes, std::size_t count)
{
    // Bytes of a 8-bit port, the usual image, go in a run at a time.
    if (m_bytesPerWord == 1 && m_port.width == 8) {
        // The inner minimum keeps the subtraction from wrapping below 0.
        const std::uint64_t room = m_byteLimit - std::min(m_offset, m_byteLimit);
        const std::size_t taken = std::size_t(std::min<std::uint64_t>(count, room));
        // appendRun takes one limb per word, so the bytes are widened in blocks of 256.
        std::uint64_t values[256];
        for (std::size_t i = 0; i < taken;) {
            const std::size_t n = std::min<std::size_t>(256, taken - i);
            for (std::size_t k = 0; k < n; ++k)
                values[k] = bytes[i + k];
            m_content.words.appendRun(m_offset + i, values, n);
            i += n;
        }
        // Bytes are left over only when the port is full, and the loop below then reports the
        // first of them.
        m_offset += taken;
        bytes += taken;
        count -= taken;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // For 16 words of 2 bytes the limit is 32, so the byte at offset 32 is refused as part of
        // word 16.
        if (m_offset >= m_byteLimit) {
            fail("the image is larger than " + m_port.name + " holds, "
                 + plural(std::uint64_t(m_port.depth), "word") + " of "
                 + plural(m_bytesPerWord, "byte") + " (" + plural(m_byteLimit, "byte")
                 + "): its byte at offset " + hexNumber(m_offset) + " would be in word "
                 + std::to_string(m_offset / m_bytesPerWord));
            return false;
        }
        // In a 16-byte word, byte 9 goes to limb 1, shifted by 8.
        const std::uint64_t at = m_offset % m_bytesPerWord;
        m_limbs[std::size_t(at / 8)] |= std::uint64_t(bytes[i]) << (8 * (at % 8));
        ++m_offset;
        if (at + 1 == m_bytesPerWord)
            placeWord();
    }
    return true;
}

MiContent RawImageReader::read()
{
    std::vector<char> buffer(64 * 1024);
    bool going = true;
    while (going) {
        const std::size_t got = m_input.read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        going = takeBytes(reinterpret_cast<const unsigned char*>(buffer.data()), got);
    }
    const std::string readError = m_input.error();
    // Put first, and past the error limit, so that the read error is not among the suppressed
    // ones.
    if (going && !readError.empty())
        m_content.errors.insert(m_content.errors.begin(),
                                m_source + ": the file could not be read on from offset "
                                    + hexNumber(m_offset) + ": " + readError);
    // Three bytes of 2-byte words leave partial = 1. Padding is skipped after a read error or an
    // oversized image, where the end of the data is not the image's real end.
    const std::uint64_t partial = m_offset % m_bytesPerWord;
    if (going && readError.empty() && partial != 0) {
        m_content.warnings.push_back(
            m_source + ": the image is " + plural(m_offset, "byte")
            + " long, not a whole number of " + std::to_string(m_bytesPerWord) + "-byte words of " + m_port.name + ": the last word, "
            + std::to_string(m_offset / m_bytesPerWord) + ", is padded with "
            + plural(m_bytesPerWord - partial, "zero byte"));
        // The offset moves to the word's end first because placeWord() derives the address from
        // it; the missing bytes are already 0 in the limbs.
        m_offset += m_bytesPerWord - partial;
        placeWord();
    }
    if (m_suppressed > 0)
        m_content.errors.push_back(m_source + ": " + std::to_string(m_suppressed)
                                   + " further errors are not shown");
    // Words stored before an error are dropped too, so callers never get a partial image.
    if (!m_content.errors.empty()) {
        m_content.words = PackedWords(m_port.width);
        m_content.warnings.clear();
    } else {
        m_content.words.trim();
    }
    // A member is not moved implicitly on return; the reader is spent afterwards.
    return std::move(m_content);
}

} // namespace

MiContent readRawImage(ByteSource& input, const std::string& source, const MiPort& port)
{
    return RawImageReader(input, source, port).read();
}

} // namespace rsdp
