#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace Host {

struct VerifyConfig;

// The power-up content of the module's storage as Yosys reads it (the INIT
// of its one memory in the netlist JSON that the proof's script writes),
// compared word by word with the documented content: the initialization
// file's words, others zero. Bits without an initial value (x) count as the
// documented zero, as the bitstream tools write them.
struct PowerUpComparison {
    enum class Result { Same, Differs, Unreadable };
    Result result = Result::Unreadable;
    QString difference; // Differs: the first word that differs, in words
    qint64 narrowAddress = -1; // Differs: that storage word
};
PowerUpComparison comparePowerUp(const QByteArray& netlistJson, const VerifyConfig& config);

// The power-up content of a memory of the module under test, as a netlist
// JSON's $mem_v2 cell gives it: INIT holds `size` words of `width` bits, the
// first at address `offset`, binary digits (0, 1, x), most significant first.
struct MemoryInit {
    qint64 width = 0;
    qint64 size = 0;
    qint64 offset = 0;
    QString init;
};
// The memories of the module under test (cells "uut.*") by the name that
// write_smt2 gives them, without its separators (`\` and `/` left out).
std::map<QString, MemoryInit> moduleMemoryInits(const QByteArray& netlistJson);
// A memory name without `\` and `/`, as the keys of moduleMemoryInits().
QString memoryKey(const QString& name);
// An SMT-LIB condition that the bits without a value (x) in `init` are the
// documented zero in the array `memory` (of `addressBits`-bit addresses) at
// power-up; empty when INIT defines every bit. (The bits it defines are the
// netlist's own initial values, which write_smt2 holds already.)
QString undefinedBitsZero(const QString& memory, const MemoryInit& init, int addressBits);
// An SMT-LIB array of `addressBits`-bit addresses and `width`-bit words that
// holds `words` (address, binary digits), zero elsewhere. Linear in the words.
QString smtArray(int addressBits, qint64 width,
                 const std::vector<std::pair<qint64, QString>>& words);

// `bits` binary digits of the hexadecimal `hex` (most significant first).
QString bitsOfHex(const std::string& hex, qint64 bits);
// Binary digits as hexadecimal; digits with x are given as they are.
QString hexOfBits(const QString& bits);

} // namespace Host
