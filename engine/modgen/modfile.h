#pragma once

#include "estimate/estimate.h"
#include "model/identifiers.h"

#include <string>
#include <string_view>
#include <vector>

// The mod file: the generator's input, written by the host's IPCore::genModFile
// from the argument lines of the rSDP dialog.
//
// Format, version 1.0. Plain text, lines end with "\n" (a "\r" before it is
// dropped), no blank lines. Line 1 is the header, five tokens separated by one
// blank:
//
//     #RSDP-MOD 1.0 device=<id> family=<family> name=<device>
//
// Every further line is "-key value": the key, one blank, and the value, which
// is the rest of the line with its blanks kept (neither quoted nor escaped).
// Each key appears exactly once; "-init_file" and "-init_match" appear both
// or not at all. The lines are written in this order, which the reader does
// not require:
//
//     -mod_name    module name: a legal identifier of the output language
//     -file_name   output file name without extension or directory
//     -path        output directory, ending with "/" (may hold blanks)
//     -type        RAM_SDP
//     -file_type   verilog | vhdl
//     -depth_0     port A depth, 2 .. 2147483647, whole decimal number
//     -depth_1     port B depth, 2 .. 2147483647
//     -width_0     port A width, 1 .. 2147483647
//     -width_1     port B width, 1 .. 2147483647
//     -read_mode   bypass | pipeline
//     -reset_mode  sync | async
//     -init_file   memory initialization file (.mi); relative to -path
//     -init_match  port_A | port_B: the port whose words the file holds
//     -revision    true
//
// Port A is numbered 0, port B 1. After the lines are read, the depths and
// widths must obey the rSDP rules (checkSdpRules) and the module name must be
// usable in the output language (moduleNameProblem).
//
// Example:
//
//     #RSDP-MOD 1.0 device=MX40-CS256-C6 family=Meridian name=MX40
//     -mod_name ram_1k
//     -file_name ram_1k
//     -path /home/me/my design/ip/
//     -type RAM_SDP
//     -file_type verilog
//     -depth_0 1024
//     -depth_1 256
//     -width_0 8
//     -width_1 32
//     -read_mode pipeline
//     -reset_mode sync
//     -revision true

namespace rsdp {

enum class ResetMode { Sync, Async };
enum class InitMatch { PortA, PortB };

// The content of a mod file that passed every check.
struct ModFile {
    std::string deviceId;   // header "device=": the part identifier
    std::string family;     // header "family=": its device family
    std::string deviceName; // header "name=": the device name for the estimator
    std::string moduleName; // -mod_name
    std::string fileName;   // -file_name, without extension
    std::string path;       // -path, ends with "/"
    HdlLanguage language = HdlLanguage::Verilog; // -file_type
    int languageLine = 0;   // the line of -file_type, for messages
    SdpConfig memory;       // -depth_0/1, -width_0/1 and -read_mode (pipeline)
    ResetMode resetMode = ResetMode::Sync;       // -reset_mode
    std::string initFile;   // -init_file as written; empty: no initialization file
    int initFileLine = 0;   // the line of -init_file; 0 without one
    InitMatch initMatch = InitMatch::PortA;      // -init_match; meaningful with initFile
};

struct ModFileReading {
    ModFile modFile;                 // filled only when `errors` is empty
    std::vector<std::string> errors; // "source:line: reason" (or "source: reason")
};

// Reads and checks a mod file. `source` names the file in messages. Every
// fault is reported, not only the first.
ModFileReading readModFile(std::string_view text, const std::string& source);

// "verilog" or "vhdl", as "-file_type" writes it.
const char* fileTypeName(HdlLanguage language);

} // namespace rsdp
