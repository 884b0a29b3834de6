#pragma once

#include "estimate/estimate.h"
#include "modgen/mifile.h"
#include "modgen/modfile.h"
#include "modgen/packedwords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rsdp {

// One port of the module.
struct PortShape {
    std::int64_t depth = 0; // words
    std::int64_t width = 0; // bits per word
    int addressBits = 0;    // smallest n >= 1 with 2^n >= depth
};

// Which port is wider than the storage words. The storage is kept at the
// narrower width; the wider port reaches `ratio` storage words per access.
enum class WidePort {
    None,  // both ports have the same width
    Write, // port A is `ratio` times wider than port B
    Read   // port B is `ratio` times wider than port A
};

// Everything the Verilog and VHDL writers need: the generated module's shape,
// its power-up content and the lines of its header comment.
struct ModuleModel {
    std::string name;                        // module (entity) name
    PortShape portA;                         // write port
    PortShape portB;                         // read port
    bool pipeline = false;                   // output register after the read register
    ResetMode resetMode = ResetMode::Sync;   // how resetb acts
    WidePort wide = WidePort::None;
    std::int64_t ratio = 1;                  // wide width / narrow width, a power of two
    int ratioBits = 0;                       // log2(ratio)
    PortShape storage;                       // the memory array: the narrower port's shape
    bool initFromFile = false;               // an initialization file gives the power-up content
    // The power-up content as storage words at ascending addresses, of the
    // storage width; words not listed are 0. Empty when no word is other than 0.
    PackedWords init;
    std::vector<std::string> description;    // header comment lines, without comment marks
};

// One port of the generated module, in pin order.
struct ModulePort {
    const char* name;
    bool output;        // false: input
    bool bus;           // a vector (data and addresses, even of width 1); else one bit
    std::int64_t width; // bits; 1 for single-bit ports
    const char* role;   // what it does, for a comment beside it
};

// The eleven ports of `model`: din, ada, clka, cea, reseta, oce, dout, adb,
// clkb, ceb, resetb.
std::vector<ModulePort> modulePorts(const ModuleModel& model);

// Name and version of this generator, for the header comment.
std::string generatorSignature();

// The smallest n >= 1 with 2^n >= depth.
int addressBitsFor(std::int64_t depth);

// The model of the module that `mod` asks for. `estimate` is the resource
// estimate for the header comment; `initWords` are the words of the
// initialization file, read for the port that `mod.initMatch` names. When
// that port is as wide as the storage, the words become the storage words as
// they are, without a copy. The cost is constant in the depth and linear in
// the number of words. `initFormat` names the format the file was read in,
// for the header ("Intel HEX"); empty: not named.
ModuleModel buildModuleModel(const ModFile& mod, const Estimate& estimate, PackedWords initWords,
                             const std::string& initFormat = std::string());

} // namespace rsdp
