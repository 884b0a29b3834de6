#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// One power-up content written in each initialization file format the
// generator reads, by a writer of the test's own, so that the readers can be
// checked against each other and against the reference model.
namespace InitFormats {

using Bits = std::vector<bool>;                     // least significant first
using Words = std::vector<std::pair<qint64, Bits>>; // address, value

enum class Format { Mi, Mem, Memb, IntelHex, Mif, Coe };

// Every format, and the extension that selects it.
const std::vector<Format>& allFormats();
QString extension(Format format); // "mi", "mem", "memb", "hex", "mif", "coe"

// `words` (each address once, any order) for a port of `depth` x `width`,
// as a file of `format`. The .coe vector runs from address 0 to the last
// word given, with 0 for the words between.
QByteArray write(Format format, qint64 depth, qint64 width, const Words& words);

// An Intel HEX record: ":", the length, the address, the type, the data and
// the checksum, in upper-case hexadecimal, and a line break.
QByteArray record(int type, int address, const QByteArray& data);

} // namespace InitFormats
