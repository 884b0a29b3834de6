#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace Host {

struct VerifyConfig;

// The power-up content of the module's storage as Yosys reads it (the INIT
// of its one memory in the netlist JSON that the proof's script writes),
// compared word by word with the documented content: the initialization
// file's words, others zero. A storage without any initial value counts as
// zeros when the instance has no initialization file (the module's storage
// starts at zero in every simulator then).
struct PowerUpComparison {
    enum class Result { Same, Differs, Unreadable };
    Result result = Result::Unreadable;
    QString difference; // Differs: the first word that differs, in words
};
PowerUpComparison comparePowerUp(const QByteArray& netlistJson, const VerifyConfig& config);

// `bits` binary digits of the hexadecimal `hex` (most significant first).
QString bitsOfHex(const std::string& hex, qint64 bits);
// Binary digits as hexadecimal; digits with x are given as they are.
QString hexOfBits(const QString& bits);

} // namespace Host
