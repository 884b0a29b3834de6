#include "estimate/tiling.h"

#include <cstdint>

// The tiling model
// ----------------
// Let n be the narrow width (the smaller of width A and width B), 2^k = wide
// width / n the width ratio, and Dw the depth of the wide port (depth A when the
// widths are equal). A narrow word is n bits; a wide word holds 2^k narrow words.
//
// All blocks of a memory share one port configuration (t, s): the narrow port of
// the block uses widths[t], its wide port widths[t + s] (s = 0 for equal widths),
// each taken from the write or read width list of the catalogue as its side
// requires. A block port at widths[t + s] holds 2^s block words of widths[t]
// bits (bits beyond 2^s * widths[t], the parity bits of 9/18/36, stay unused
// when the ports differ). Then, with u = widths[t] and dW = 2^(addressBits-t-s)
// the depth of the block's wide port:
//
//   columns C = ceil(n / u)          bit slices of every narrow word
//   lanes   L = 2^(k - s)            the 2^k narrow words of a wide word are split
//                                    into L groups of 2^s; lane i holds group i,
//                                    chosen by narrow address bits s .. k-1
//   rows    R = ceil(Dw / dW)        blocks cascaded in depth, chosen by the wide
//                                    address divided by dW
//   blocks    = C * L * R
//
// Lanes cover the part of the ratio that the block does not convert: the
// Solstice read port stops at 18 bits, so a 1-to-32 memory uses two 1-to-18
// lanes. A block turned the other way (its wide port on the memory's narrow
// side) would store every word twice and never saves a block, so s runs from 0
// to k only. This is the space that Yosys's memory_libmap searches as well.
//
// Fabric logic of one configuration (rb = ceil(log2 R), lb = k - s; the lane
// bits are decoded on the narrow port only):
//
//   write enables  E  = R * L when port A is the narrow port, else R
//   write select   hw = rb (+ lb when port A is the narrow port)
//   LUT            = 0 when E = 1, else E * ceil(hw / 3): each enable is cea AND
//                    hw select bits, an AND of hw + 1 inputs in a chain of 4-input
//                    LUTs. Addresses beyond the last row match no enable, so writes
//                    at or beyond depth A change nothing.
//   read sources   Sr = R * L when port B is the narrow port, else R
//   read select    hr = rb (+ lb when port B is the narrow port)
//   MUX            = (Sr - 1) * widthB: an Sr:1 tree of 2-input multiplexers for
//                    every bit of dout
//   DFF            = (Sr > 1 ? hr * stages : 0) + (pipeline without an output
//                    register in the block ? widthB : 0)
//                    The select bits are registered with the read address (clkb,
//                    ceb) to line up with the block's read register; with the
//                    block's output register in pipeline mode they pass a second
//                    register (oce), stages = 2, else stages = 1. Without an
//                    output register in the block, pipeline mode puts widthB
//                    flip-flops after the multiplexer.
//
// The chosen configuration has the fewest blocks, then the least DFF + LUT + MUX;
// among equals the narrowest block port, then the fewest lanes, wins.
//
// Bounds: every value is below 2^31 and dW >= 1, so C <= n, L <= 2^k and
// R <= Dw, hence blocks <= n * 2^k * Dw = depth * width < 2^62; Sr <= R * L <=
// depth B, so MUX < depth B * width B < 2^62 too, and LUT <= 12 * depth A. Every
// count fits in a signed 64-bit integer without overflow.

namespace rsdp {

namespace {

// ceil(log2(x)) for x >= 1, without a loop over the bits.
int ceilLog2(std::uint64_t x)
{
    std::uint64_t v = x - 1;
    int n = 0;
    if (v >> 32) { v >>= 32; n += 32; }
    if (v >> 16) { v >>= 16; n += 16; }
    if (v >> 8) { v >>= 8; n += 8; }
    if (v >> 4) { v >>= 4; n += 4; }
    if (v >> 2) { v >>= 2; n += 2; }
    if (v >> 1) { v >>= 1; n += 1; }
    return n + int(v);
}

// Bit i is set when widths[i] appears in `subset`.
std::uint64_t indexMask(const std::vector<int>& widths, const std::vector<int>& subset)
{
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        for (int w : subset)
            if (w == widths[i])
                mask |= std::uint64_t(1) << i;
    return mask;
}

// What the enumeration needs to know about a valid configuration.
struct Shape {
    int k = 0;                    // log2 of the width ratio
    bool writeNarrow = true;      // port A is the narrow port (also when widths are equal)
    std::int64_t narrowWidth = 0; // n
    std::int64_t wideDepth = 0;   // Dw
    std::int64_t widthB = 0;
    bool pipeline = false;
};

Shape shapeOf(const SdpConfig& c)
{
    Shape s;
    s.writeNarrow = c.widthA <= c.widthB;
    s.narrowWidth = s.writeNarrow ? c.widthA : c.widthB;
    const std::int64_t wide = s.writeNarrow ? c.widthB : c.widthA;
    s.k = ceilLog2(std::uint64_t(wide / s.narrowWidth));
    s.wideDepth = s.writeNarrow ? c.depthB : c.depthA;
    s.widthB = c.widthB;
    s.pipeline = c.pipeline;
    return s;
}

// One port configuration with its counts.
struct Candidate {
    std::int64_t blocks = 0;
    std::int64_t dff = 0;
    std::int64_t lut = 0;
    std::int64_t mux = 0;
    int narrowIndex = 0; // t
    int step = 0;        // s
    std::int64_t columns = 0;
    std::int64_t rows = 0;

    std::int64_t logic() const { return dff + lut + mux; }
};

// Fabric logic of the candidate's rows and lanes (see the formulas above). The
// work is the same for every input, so the estimate takes as long at depth 2
// as at depth 2^30.
void addFabricLogic(const Shape& sh, bool outputRegister, Candidate& c)
{
    const int laneBits = sh.k - c.step;
    const std::int64_t lanes = std::int64_t(1) << laneBits;
    const int rowBits = ceilLog2(std::uint64_t(c.rows));

    const std::int64_t enables = sh.writeNarrow ? c.rows * lanes : c.rows;
    const int writeSelect = rowBits + (sh.writeNarrow ? laneBits : 0);
    c.lut = enables > 1 ? enables * ((writeSelect + 2) / 3) : 0;

    const std::int64_t sources = sh.writeNarrow ? c.rows : c.rows * lanes;
    const int readSelect = rowBits + (sh.writeNarrow ? 0 : laneBits);
    c.mux = (sources - 1) * sh.widthB;
    const int stages = sh.pipeline && outputRegister ? 2 : 1;
    c.dff = (sources > 1 ? std::int64_t(readSelect) * stages : 0)
        + (sh.pipeline && !outputRegister ? sh.widthB : 0);
}

} // namespace

bool chooseTiling(const BlockModel& block, const SdpConfig& config, Estimate& out,
                  std::string& why)
{
    const int count = int(block.widths.size());
    const int addressBits = block.addressBits;
    if (count < 1 || count > addressBits + 1 || addressBits > 62) {
        why = "The rSDP block model is malformed: it needs 1 to addressBits + 1 widths "
              "and at most 62 address bits.";
        return false;
    }
    const Shape sh = shapeOf(config);
    const std::uint64_t writeMask = indexMask(block.widths, block.writeWidths);
    const std::uint64_t readMask = indexMask(block.widths, block.readWidths);
    const std::uint64_t narrowMask = sh.writeNarrow ? writeMask : readMask;
    const std::uint64_t wideMask = sh.writeNarrow ? readMask : writeMask;

    bool found = false;
    Candidate best;
    for (int t = 0; t < count; ++t) {
        if (!(narrowMask >> t & 1))
            continue;
        const std::int64_t columns = (sh.narrowWidth + block.widths[t] - 1) / block.widths[t];
        const int maxStep = sh.k < count - 1 - t ? sh.k : count - 1 - t;
        for (int s = maxStep; s >= 0; --s) {
            if (!(wideMask >> (t + s) & 1))
                continue;
            Candidate c;
            c.narrowIndex = t;
            c.step = s;
            c.columns = columns;
            const int depthBits = addressBits - t - s; // dW = 2^depthBits
            c.rows = (sh.wideDepth + (std::int64_t(1) << depthBits) - 1) >> depthBits;
            c.blocks = (columns << (sh.k - s)) * c.rows;
            addFabricLogic(sh, block.outputRegister, c);
            // Strictly better only: among equals the first (narrowest port, fewest
            // lanes) stays.
            if (!found || c.blocks < best.blocks
                || (c.blocks == best.blocks && c.logic() < best.logic())) {
                best = c;
                found = true;
            }
        }
    }
    if (!found) {
        why = "The rSDP blocks of this family offer no pair of write and read widths "
              "for a width ratio of " + std::to_string(std::int64_t(1) << sh.k) + ".";
        return false;
    }
    const int narrowWidth = block.widths[best.narrowIndex];
    const int wideWidth = block.widths[best.narrowIndex + best.step];
    out.blocks = best.blocks;
    out.dff = best.dff;
    out.lut = best.lut;
    out.mux = best.mux;
    out.tiling.writeWidth = sh.writeNarrow ? narrowWidth : wideWidth;
    out.tiling.readWidth = sh.writeNarrow ? wideWidth : narrowWidth;
    out.tiling.columns = best.columns;
    out.tiling.lanes = std::int64_t(1) << (sh.k - best.step);
    out.tiling.rows = best.rows;
    return true;
}

} // namespace rsdp
