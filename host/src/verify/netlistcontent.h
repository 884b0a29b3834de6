#pragma once

#include <QString>

namespace Host {

class ProofClock;
struct VerifyConfig;

// The power-up content of a netlist whose storage is spread over cells, read
// out by Yosys's simulator (`sim`, on the same reading of the netlist and its
// cell models as the proof's): every port-B word is read once after power-up
// through the module (with the output register in pipeline mode) and
// compared with the documented content (the initialization file's words,
// others zero).
struct NetlistContent {
    enum class Result { Same, Differs, Unavailable };
    Result result = Result::Unavailable;
    QString difference;        // Differs: the first port-B word that differs
    qint64 narrowAddress = -1; // Differs: a storage word in it that differs
};
NetlistContent readNetlistContent(const VerifyConfig& config, const QString& yosys,
                                  const QString& moduleFile, const QString& libFile,
                                  const QString& workDir, const ProofClock& clock);

} // namespace Host
