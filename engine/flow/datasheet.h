#pragma once

#include "estimate/estimate.h"
#include "flow/timingdiagram.h"
#include "model/identifiers.h"
#include "modgen/modfile.h"
#include "modgen/modulemodel.h"

#include <cstdint>
#include <string>
#include <vector>

// The datasheet of an instance, "<file_name>.html": one self-contained page
// (no script, no file or address outside it) with the configuration, the
// ports, the timing diagram (timingsvg.h), the resource estimate on the
// instance's device and on every device of its family, the initialization
// file's provenance, the generated files with their SHA-256 digests, and what
// the module leaves undefined. Its bytes depend on nothing but the model.

namespace rsdp {

struct DatasheetFile {
    std::string name;     // relative to the instance directory
    std::string role;     // "module", "instantiation template", ...
    std::uint64_t bytes = 0;
    std::string sha256;   // lower-case hexadecimal
};

struct DatasheetEstimate {
    std::string deviceId;
    std::string deviceName;
    std::int64_t capacity = 0; // rSDP blocks on the device
    Estimate estimate;
    bool chosen = false;       // the instance's own device
};

struct DatasheetModel {
    std::string moduleName;
    std::string fileName;
    HdlLanguage language = HdlLanguage::Verilog;
    std::string family;
    SdpConfig memory;
    ResetMode resetMode = ResetMode::Sync;
    std::vector<ModulePort> ports;         // in pin order
    std::string initFile;                  // as the instance names it; empty: none
    InitMatch initMatch = InitMatch::PortA;
    std::string initFormat;                // the format it was read in
    std::string initStamp;                 // its size and SHA-256, as read
    std::uint64_t initWords = 0;           // the words it gives
    std::vector<DatasheetEstimate> estimates; // the family's devices, in catalogue order
    std::vector<DatasheetFile> files;
    std::string generator;                 // name and version
};

// "<fileName>.html".
std::string datasheetFileName(const std::string& fileName);

std::string writeDatasheet(const DatasheetModel& model, const TimingDiagram& diagram);

} // namespace rsdp
