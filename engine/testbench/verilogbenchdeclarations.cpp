#include "testbench/benchparts.h"

namespace rsdp::verilogbench {

// The start of the bench: its parameters, the instance's numbers, the
// phases' numbers, the module's ports and the module under test; the
// reference model's state (the memory as narrow words, a port word j of r
// narrow words being narrow words j*r ... j*r+r-1, the first in the least
// significant bits; the read and the output register) and the coverage's.
const char kDeclarations[] = R"(// verilator lint_off WIDTH
module @TOP@;
    parameter CYCLES = @CYCLES@;  // clkb cycles of the random phase
    parameter SEED = @SEED@;      // seed of the stimulus

    localparam DEPTH_A = @DEPTH_A@;
    localparam WIDTH_A = @WIDTH_A@;
    localparam DEPTH_B = @DEPTH_B@;
    localparam WIDTH_B = @WIDTH_B@;
    localparam AW_A = @AW_A@;           // bits of ada
    localparam AW_B = @AW_B@;           // bits of adb
    localparam PIPELINE = @PIPELINE@;      // 1: pipeline (latency 2, oce); 0: bypass (latency 1)
    localparam ASYNC_RESET = @ASYNC@;   // 1: resetb clears at once; 0: at a rising edge
    localparam NARROW = @NARROW@;         // bits of a model word: the narrower width
    localparam NARROW_DEPTH = @NARROW_DEPTH@;
    localparam PER_A = WIDTH_A / NARROW;  // model words per port A word
    localparam PER_B = WIDTH_B / NARROW;  // model words per port B word
    localparam LANES = PER_A > PER_B ? PER_A : PER_B;  // narrow words per wide word
    localparam HOT = @HOT@;               // most random accesses go to model words 0 .. HOT-1
    localparam HOT_A = HOT / PER_A;
    localparam HOT_B = HOT / PER_B;
    localparam CROSS_WRITES = 48;         // writes of each cross-domain phase
    localparam NEVER = 2147483647;        // a countdown that does not run

    // The phases, in order. A clock setting is a pair of periods (time units)
    // and where each clock starts; see set_clocks.
    localparam P_POWER_UP = 0, P_WRITE_ALL = 1, P_FIRST_LAST = 2, P_LANES = 3,
               P_CROSS = 4, P_RESET = 10, P_RANDOM = 11, P_END = 17;

    reg clka = 1'b0;
    reg clkb = 1'b0;
    reg [WIDTH_A-1:0] din = {WIDTH_A{1'b0}};
    reg [AW_A-1:0] ada = {AW_A{1'b0}};
    reg cea = 1'b0;
    reg reseta = 1'b0;
    reg oce = 1'b0;
    wire [WIDTH_B-1:0] dout;
    reg [AW_B-1:0] adb = {AW_B{1'b0}};
    reg ceb = 1'b0;
    reg resetb = 1'b0;

    @MODULE@ uut (
        .din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta), .oce(oce),
        .dout(dout), .adb(adb), .clkb(clkb), .ceb(ceb), .resetb(resetb));

    // The reference model: the memory as narrow words, a port word j of r
    // narrow words being narrow words j*r ... j*r+r-1, the first in the least
    // significant bits; the read register and the output register.
    reg [NARROW-1:0] model_mem [0:NARROW_DEPTH-1];
    reg [WIDTH_B-1:0] model_read;
    reg [WIDTH_B-1:0] model_out;
    integer tag_read, tag_out;      // the port B address each register holds; -1: none
    reg [WIDTH_B-1:0] expected;
    reg [WIDTH_B-1:0] word_b;
    integer tag;

    // Coverage.
    reg written [0:DEPTH_A-1];      // port A words written
    reg was_read [0:DEPTH_B-1];     // port B words read
    integer writes, reads, resets, nonzero, fresh, random_writes, random_reads;
    integer written_count, read_count;
    integer last_write;             // port A address of the latest write; -1: none
    reg wrote_since_b;              // a write since the latest rising clkb edge
    integer fresh_first, fresh_last;// its narrow words
)";

} // namespace rsdp::verilogbench
