#pragma once

#include "estimate/estimate.h"
#include "model/identifiers.h"
#include "modgen/mifile.h"
#include "modgen/modfile.h"

#include <cstdint>
#include <string>
#include <vector>

// The self-checking test bench of one rSDP instance: the module under test,
// driven by random writes, reads, enables and resets, and compared at every
// clock cycle with a reference model of the module's behaviour that the bench
// holds itself (port widths, the little-endian packing of mixed widths, bypass
// or pipeline latency, oce, sync or async resetb, the power-up content). It
// prints one line, "PASS", or the first mismatch:
//
//     FAIL: cycle 17, address 5, expected 3a, got 3b
//
// (rising clock edges so far, the port B address whose word dout should show,
// or "-" after a reset or at power-up; the words in hexadecimal) and then ends
// with a non-zero exit status.
//
// Both ports run on one clock, so that their edges coincide. The stimulus
// keeps clear of what the module leaves undefined: it never reads at or beyond
// port B's depth, and it drops a write that would change a word read at the
// same edge. Writes beyond port A's depth do happen; they must change nothing.

namespace rsdp {

constexpr std::int64_t kDefaultTestbenchCycles = 5000;
constexpr std::int64_t kMaxTestbenchCycles = 1000000000;
constexpr std::int64_t kDefaultTestbenchSeed = 1;
constexpr std::int64_t kMaxTestbenchSeed = 2147483647;

// What the bench needs to know about the instance.
struct TestbenchModel {
    std::string moduleName;       // the module (entity) under test
    std::string fileName;         // its file name without extension ("-file_name")
    HdlLanguage language = HdlLanguage::Verilog;
    SdpConfig memory;             // depths, widths and read mode; obeys checkSdpRules
    ResetMode resetMode = ResetMode::Sync;
    bool hasInit = false;         // the instance has an initialization file
    InitMatch initMatch = InitMatch::PortA;  // the port whose words initWords are
    PackedWords initWords;                   // the file's words, ascending addresses
    std::int64_t cycles = kDefaultTestbenchCycles; // clock cycles, 1 .. kMaxTestbenchCycles
    std::int64_t seed = kDefaultTestbenchSeed;     // stimulus seed, 0 .. kMaxTestbenchSeed
};

// "<fileName>_tb.v" or "<fileName>_tb.vhd".
std::string testbenchFileName(const std::string& fileName, HdlLanguage language);

// The name of the bench's top level: "<moduleName>_tb".
std::string testbenchTopName(const TestbenchModel& model);

// The bench in the model's language. Verilog-2005 for Icarus Verilog; VHDL
// that analyses as VHDL-93 and VHDL-2008. The size of the text is linear in
// the number of initialization words and constant in the depth.
std::string writeTestbench(const TestbenchModel& model);

std::string writeVerilogTestbench(const TestbenchModel& model);
std::string writeVhdlTestbench(const TestbenchModel& model);

} // namespace rsdp
