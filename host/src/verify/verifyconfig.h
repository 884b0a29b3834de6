#pragma once

#include "estimate/estimate.h"
#include "model/identifiers.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace Host {

// What a proof needs of an instance: the configuration its module was
// generated for (read from the instance's mod file, the generator's own
// input), the module's files and the power-up content.
struct VerifyConfig {
    QString instancePath;  // the .ipc, as given
    QString directory;     // the instance's directory
    QString fileName;      // the instance's file name, without extension
    QString moduleName;    // -mod_name
    QString modulePath;    // the generated module (.v or .vhd)
    QString initPath;      // the initialization file; empty without one
    rsdp::HdlLanguage language = rsdp::HdlLanguage::Verilog;
    rsdp::SdpConfig memory; // depths, widths, read mode
    bool asyncReset = false;

    // The storage as the user guide describes it: narrow words of the
    // narrower port; wide words hold `ratio` of them, least significant first.
    std::int64_t narrowWidth() const;
    std::int64_t narrowDepth() const;
    std::int64_t ratio() const;
    // The bits of a storage word's lane within a wide word: log2(ratio()).
    int ratioBits() const;

    // The power-up content as storage words: (address, value as hexadecimal
    // digits of narrowWidth() bits), ascending; words not listed are 0.
    std::vector<std::pair<std::int64_t, std::string>> initWords;
};

// The smallest n >= 1 with 2^n >= depth (the address width of the ports).
int addressBits(std::int64_t depth);

// Reads the instance `instanceFile`: its "file" key, the mod file beside it
// (as the module generator reads it) and the initialization file. False,
// after Host::error() naming the file and the reason, when one cannot be read
// or when the module is missing or older than the instance file, the mod file
// or the initialization file (then the command that regenerates it is named).
bool readVerifyConfig(const QString& instanceFile, VerifyConfig& config);

} // namespace Host
