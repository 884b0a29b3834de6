#pragma once

#include "model/identifiers.h"

#include <string>
#include <vector>

// The FuseSoC core file of an instance, "<file_name>.core", in CAPI version 2
// (a YAML document after the line "CAPI=2:"). Every path in it is relative to
// the core file, which lies in the instance's directory. It holds:
//
//     name:         "rsdp:ip:<module>:<generator version>"  (the VLNV)
//     description:  the memory's shape and device
//     filesets:
//       rtl:        the module sources (verilogSource or vhdlSource), then
//                   the data file the Verilog module reads at run time, as a
//                   "user" file: tools are not handed it, but it is exported
//                   with the module, whose path it is opened by
//       tb:         the instance's test bench, when there is one
//     targets:
//       default:    rtl, the module as the toplevel (what a core that depends
//                   on this one receives)
//       sim:        rtl and tb, the bench as the toplevel, with Icarus
//                   (Verilog) or GHDL (VHDL) as the default tool; only with
//                   a bench
//
// Every text is written as a double-quoted YAML scalar, so that any file name
// or description stays one value.

namespace rsdp {

struct CoreFileModel {
    std::string moduleName;               // the module (entity); the VLNV's name
    HdlLanguage language = HdlLanguage::Verilog;
    std::string description;              // one line
    std::vector<std::string> sources;     // module sources in compile order
    std::vector<std::string> dataFiles;   // files the module reads at run time
    std::string benchFile;                // the test bench; empty: none
    std::string benchTop;                 // its top level; with benchFile
};

// "<fileName>.core".
std::string coreFileFileName(const std::string& fileName);

// "rsdp:ip:<name>:<generator version>", where <name> is `moduleName` with
// every character other than a letter, digit, "_", "-" or "." replaced by "_".
std::string coreVlnv(const std::string& moduleName);

std::string writeCoreFile(const CoreFileModel& model);

} // namespace rsdp
