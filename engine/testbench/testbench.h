#pragma once

#include "estimate/estimate.h"
#include "model/identifiers.h"
#include "modgen/mifile.h"
#include "modgen/modfile.h"

#include <cstdint>
#include <string>
#include <vector>

// The self-checking test bench of one rSDP instance: the module under test,
// its two clocks driven independently, compared with a reference model of the
// module's behaviour that the bench holds itself (port widths, the
// little-endian packing of mixed widths, bypass or pipeline latency, oce, sync
// or async resetb, the power-up content) before and after every clock edge and
// every change of the inputs. The stimulus runs in phases, directed ones
// first (power-up content of every word, write-all/read-all, first and last
// words, lanes of the wide port, cross-domain read-back, reset during reads),
// then a random one of CYCLES clkb cycles, under several clock settings each;
// its numbers come from the bench's own xorshift32 generator, so that every
// simulator runs the same sequence. It prints a coverage line and "PASS", or
// the first mismatch:
//
//     FAIL: phase lanes (clka 44, clkb 36), clka cycle 12, clkb cycle 15, after
//     the rising edge of clkb, address 0, expected 000f, got f000; inputs din ...
//
// (one line), or "FAIL: coverage: ..." for what the stimulus missed, and then
// ends with a non-zero exit status. docs/testbench.md describes the phases.
//
// The stimulus keeps clear of what the module leaves undefined: it never
// reads at or beyond port B's depth, and at coinciding clka and clkb edges it
// drops a write or a read of the same word. Writes beyond port A's depth do
// happen; they must change nothing.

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
    std::int64_t cycles = kDefaultTestbenchCycles; // clkb cycles of the random phase, 1 .. kMax
    std::int64_t seed = kDefaultTestbenchSeed;     // stimulus seed, 0 .. kMaxTestbenchSeed
};

// "<fileName>_tb.v" or "<fileName>_tb.vhd".
std::string testbenchFileName(const std::string& fileName, HdlLanguage language);

// The name of the bench's top level: "<moduleName>_tb".
std::string testbenchTopName(const TestbenchModel& model);

// The bench in the model's language. Verilog-2005 for Icarus Verilog and
// Verilator (--binary --timing); VHDL that analyses as VHDL-93 and VHDL-2008. The size of the text is linear in
// the number of initialization words and constant in the depth.
std::string writeTestbench(const TestbenchModel& model);

std::string writeVerilogTestbench(const TestbenchModel& model);
std::string writeVhdlTestbench(const TestbenchModel& model);

} // namespace rsdp
