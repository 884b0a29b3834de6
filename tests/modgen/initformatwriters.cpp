/*
 * Turns one list of addressed words into the bytes of an initialization file in a chosen format.
 * write() first sorts the words by address, then the branch for the format lays them out. digits()
 * and hex() render whole values as text, while the Intel HEX branch cuts the words into bytes and
 * leaves the framing to record(). Nothing the output depends on is kept between calls, so equal
 * arguments give equal bytes.
 */
#include "initformatwriters.h"

#include <algorithm>
#include <map>

namespace InitFormats {

namespace {

// Most significant digit first, over `width` rounded up to whole digits. Positions past the end of
// `bits` count as 0, so a short value is zero-extended: width 5 at 4 bits per digit makes two
// digits, and 10011 becomes "13".
QByteArray digits(const Bits& bits, int bitsPerDigit, qint64 width)
{
    const qint64 count = (width + bitsPerDigit - 1) / bitsPerDigit;
    QByteArray out;
    for (qint64 d = count - 1; d >= 0; --d) {
        int value = 0;
        for (int b = 0; b < bitsPerDigit; ++b) {
            const std::size_t i = std::size_t(d * bitsPerDigit + b);
            if (i < bits.size() && bits[i])
                value |= 1 << b;
        }
        out += "0123456789ABCDEF"[value];
    }
    return out;
}

QByteArray hex(const Bits& bits, qint64 width)
{
    return digits(bits, 4, width).toLower();
}

// The order by address lets write() recognise a gap by comparing neighbours and take the last
// address from the end of the map.
std::map<qint64, Bits> sorted(const Words& words)
{
    return std::map<qint64, Bits>(words.begin(), words.end());
}

} // namespace

const std::vector<Format>& allFormats()
{
    static const std::vector<Format> formats = {Format::Mi,       Format::Mem, Format::Memb,
                                                Format::IntelHex, Format::Mif, Format::Coe};
    return formats;
}

QString extension(Format format)
{
    switch (format) {
    case Format::Mi:
        return QStringLiteral("mi");
    case Format::Mem:
        return QStringLiteral("mem");
    case Format::Memb:
        return QStringLiteral("memb");
    case Format::IntelHex:
        return QStringLiteral("hex");
    case Format::Mif:
        return QStringLiteral("mif");
    case Format::Coe:
        return QStringLiteral("coe");
    }
    return {};
}

// The length has one byte, so `data` may hold at most 255 bytes, and only the low 16 bits of
// `address` are stored. The checksum makes all bytes add up to 0 modulo 256: type 1 at address 0
// without data sums to 1, which gives ":00000001FF".
QByteArray record(int type, int address, const QByteArray& data)
{
    QByteArray bytes;
    bytes += char(data.size());
    bytes += char((address >> 8) & 0xff);
    bytes += char(address & 0xff);
    bytes += char(type);
    bytes += data;
    int sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    // The outer mask matters when the sum is a multiple of 256: 0x100 - 0 does not fit a byte and
    // has to become 0.
    bytes += char((0x100 - (sum & 0xff)) & 0xff);
    return ':' + bytes.toHex().toUpper() + '\n';
}

QByteArray write(Format format, qint64 depth, qint64 width, const Words& words)
{
    const std::map<qint64, Bits> content = sorted(words);
    QByteArray out;
    switch (format) {
    case Format::Mi:
        out = "// written by the test\n#format=hex\n#depth=" + QByteArray::number(depth)
              + "\n#width=" + QByteArray::number(width) + "\n";
        for (const auto& [address, bits] : content)
            out += "@" + QByteArray::number(address, 16) + "\n" + hex(bits, width) + "  // word\n";
        return out;
    case Format::Mem:
    case Format::Memb: {
        // Runs of words on one line behind an "@" where a gap is.
        qint64 next = -1;
        // `next` starts at -1, which no address equals, so the first word also opens a run.
        // Addresses 0, 1 and 5 give "@0" with two words, then "@5" with one.
        for (const auto& [address, bits] : content) {
            if (address != next)
                out += "\n@" + QByteArray::number(address, 16) + " /* run */";
            out += ' ' + (format == Format::Mem ? hex(bits, width) : digits(bits, 1, width));
            next = address + 1;
        }
        return "// written by the test" + out + "\n";
    }
    case Format::IntelHex: {
        // Each word takes whole bytes, low byte first: at width 9, word 3 fills bytes 6 and 7, and
        // the upper seven bits of byte 7 are 0.
        const qint64 bytesPerWord = (width + 7) / 8;
        std::map<qint64, char> bytes;
        for (const auto& [address, bits] : content) {
            for (qint64 b = 0; b < bytesPerWord; ++b) {
                int value = 0;
                for (int i = 0; i < 8; ++i) {
                    const std::size_t bit = std::size_t(b * 8 + i);
                    if (bit < bits.size() && bits[bit])
                        value |= 1 << i;
                }
                bytes[address * bytesPerWord + b] = char(value);
            }
        }
        // Records of up to 16 bytes, each within a 64 KiB segment.
        qint64 base = 0;
        auto it = bytes.begin();
        while (it != bytes.end()) {
            const qint64 start = it->first;
            // Segment 0 is in force from the start and needs no type 4 record. Byte address
            // 0x12345 first emits one with the data 0001, then a data record at 0x2345. The
            // padding to four digits gives fromHex() exactly two bytes.
            if ((start >> 16) != base) {
                base = start >> 16;
                out += record(
                    4, 0, QByteArray::fromHex(QByteArray::number(base, 16).rightJustified(4, '0')));
            }
            QByteArray data;
            qint64 next = start;
            // A record ends at a gap, at 16 bytes or at the segment's end, as its 16-bit address
            // cannot carry into the next segment. The first byte always passes, so the outer loop
            // advances.
            while (it != bytes.end() && it->first == next && data.size() < 16
                   && (next >> 16) == base) {
                data += it->second;
                ++next;
                ++it;
            }
            out += record(0, int(start & 0xffff), data);
        }
        return out + record(1, 0, QByteArray());
    }
    case Format::Mif:
        out = "-- written by the test\nWIDTH = " + QByteArray::number(width)
              + ";\nDEPTH = " + QByteArray::number(depth)
              + ";\nADDRESS_RADIX = HEX;\nDATA_RADIX = HEX;\n" + "CONTENT BEGIN\n";
        for (const auto& [address, bits] : content)
            out += "    " + QByteArray::number(address, 16) + " : " + hex(bits, width) + ";\n";
        return out + "END;\n";
    case Format::Coe: {
        out = "; written by the test\nmemory_initialization_radix = 16;\n"
              "memory_initialization_vector =\n";
        const qint64 last = content.empty() ? -1 : content.rbegin()->first;
        for (qint64 address = 0; address <= last; ++address) {
            const auto word = content.find(address);
            // The test for the last word comes before the one for the line break, so a vector that
            // ends at address 7 is closed with ";" and not ",".
            out += (word == content.end() ? QByteArray("0") : hex(word->second, width))
                   + (address == last    ? ";\n"
                      : address % 8 == 7 ? ",\n"
                                         : ", ");
        }
        // Without words the loop writes nothing, and the vector still needs its terminator.
        if (last < 0)
            out += ";\n";
        return out;
    }
    }
    return out;
}

} // namespace InitFormats
