#pragma once

#include "estimate/estimate.h"
#include "modgen/modfile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The timing diagram of one instance: a short stimulus (two writes, two
// reads, the output register held by oce, a reset of the read port, a
// pulse of reseta) and dout as the module's documented behaviour makes it,
// worked out here from the module's rules, independently of the HDL writers:
//
// - at a rising clka edge with cea high, din is stored at ada;
// - at a rising clkb edge with ceb high, the word at adb is loaded into the
//   read register, which holds with ceb low;
// - bypass: dout is the read register (latency 1); pipeline: an output
//   register, loaded from the read register at a rising clkb edge with oce
//   high and holding with oce low, drives dout (latency 2);
// - resetb clears both registers: "sync" at a rising clkb edge whatever ceb
//   and oce are, "async" at once, and they stay 0 while it is high; reseta
//   changes nothing;
// - mixed widths: wide word j holds narrow words j*r .. j*r+r-1, narrow word
//   j*r+i in bits [(i+1)*n-1 : i*n];
// - power-up: the initialization content, both registers 0.
//
// The two clocks run in phase with a period of 10 time units; inputs change
// at falling edges, half a period before the rising edge that takes them.
// The stimulus keeps clear of what is undefined: it reads no word in the
// cycle it is written and no address at or beyond port B's depth.

namespace rsdp {

// A word's bits, 64 to a limb, least significant limb first.
using WordBits = std::vector<std::uint64_t>;

struct TimingShape {
    SdpConfig memory;                      // depths, widths, read mode
    ResetMode resetMode = ResetMode::Sync;
    // The power-up content of one storage word (of the narrower port's
    // width) at a storage address; bits above the width are ignored.
    std::function<WordBits(std::uint64_t address)> powerUp;
};

// The inputs from one change to the next, and dout after the change.
struct TimingStep {
    int time = 0;          // time units from power-up
    bool clock = false;    // clka and clkb
    bool cea = false;
    std::uint64_t ada = 0;
    std::string din;       // hexadecimal, no leading zeros ("0" for zero)
    bool reseta = false;
    bool ceb = false;
    std::uint64_t adb = 0;
    bool oce = false;
    bool resetb = false;
    std::string dout;      // hexadecimal, as din
};

// What a rising edge does, for the diagram's labels.
struct TimingNote {
    int time = 0;
    std::string text;      // "write 0", "read 1", "oce low: hold", ...
};

struct TimingDiagram {
    std::vector<TimingStep> steps; // at time 0 (power-up), then every half period
    std::vector<TimingNote> notes;
    int latency = 1;               // clkb edges from the read to dout
    int period = 10;
};

TimingDiagram buildTimingDiagram(const TimingShape& shape);

// `bits` (of `width` bits; bits above it are ignored) in hexadecimal, with no
// leading zeros.
std::string hexOf(const WordBits& bits, std::int64_t width);

} // namespace rsdp
