#include "testbench/benchshape.h"
#include "testbench/testbench.h"

#include "modgen/hdlliterals.h"

#include <algorithm>

namespace rsdp {

namespace {

// The bench, with "@KEY@" marks for the instance's numbers. The model keeps
// the memory as narrow words; a port word j of r narrow words is the narrow
// words j*r ... j*r+r-1, the first in the least significant bits.
const char kBench[] = R"(module @TOP@;
    parameter CYCLES = @CYCLES@;  // clock cycles to run
    parameter SEED = @SEED@;      // seed of the random stimulus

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
    localparam HOT = @HOT@;               // most accesses go to model words 0 .. HOT-1
    localparam HOT_A = HOT / PER_A;
    localparam HOT_B = HOT / PER_B;
    // First a sweep of reads, without writes, over the power-up content.
    localparam SWEEP_MAX = DEPTH_B < 1024 ? DEPTH_B : 1024;
    localparam SWEEP = CYCLES / 4 < SWEEP_MAX ? CYCLES / 4 : SWEEP_MAX;
    localparam STRIDE = SWEEP > 0 ? DEPTH_B / SWEEP : 1;
    localparam RANDOM_A = 32 * ((WIDTH_A + 31) / 32);

    reg clk = 1'b0;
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
        .din(din), .ada(ada), .clka(clk), .cea(cea), .reseta(reseta), .oce(oce),
        .dout(dout), .adb(adb), .clkb(clk), .ceb(ceb), .resetb(resetb));

    always #5 clk = ~clk;

    // The reference model.
    reg [NARROW-1:0] model_mem [0:NARROW_DEPTH-1];
    reg [WIDTH_B-1:0] model_read;   // the read register
    reg [WIDTH_B-1:0] model_out;    // the output register (pipeline)
    integer tag_read, tag_out;      // the port B address each holds; -1: none
    reg [WIDTH_B-1:0] expected;
    reg [WIDTH_B-1:0] word_b;
    reg [RANDOM_A-1:0] random_a;
    integer seed, cycle, i, a, b, tag;

    // A random number from 0 to n-1.
    task pick;
        input integer n;
        output integer value;
        begin
            value = {$random(seed)} % n;
        end
    endtask

    // The port B word at address b.
    task read_b;
        input integer b;
        integer k;
        begin
            for (k = 0; k < PER_B; k = k + 1)
                word_b[k*NARROW +: NARROW] = model_mem[b*PER_B + k];
        end
    endtask

    // din stored at port A address a.
    task write_a;
        input integer a;
        integer k;
        begin
            for (k = 0; k < PER_A; k = k + 1)
                model_mem[a*PER_A + k] = din[k*NARROW +: NARROW];
        end
    endtask

    task clear_registers;
        begin
            model_read = {WIDTH_B{1'b0}};
            model_out = {WIDTH_B{1'b0}};
            tag_read = -1;
            tag_out = -1;
        end
    endtask

    // Compares dout with the model; the first mismatch ends the run.
    task check;
        begin
            expected = PIPELINE ? model_out : model_read;
            tag = PIPELINE ? tag_out : tag_read;
            if (dout !== expected) begin
                if (tag < 0)
                    $display("FAIL: cycle %0d, address -, expected %h, got %h",
                             cycle, expected, dout);
                else
                    $display("FAIL: cycle %0d, address %0d, expected %h, got %h",
                             cycle, tag, expected, dout);
`ifdef __ICARUS__
                $finish_and_return(1);
`else
                $fatal(1, "the test bench found a mismatch");
`endif
            end
        end
    endtask
@INIT_TASK@
    initial begin
        seed = SEED;
        for (i = 0; i < NARROW_DEPTH; i = i + 1)
            model_mem[i] = {NARROW{1'b0}};
@INIT_CALLS@        clear_registers;
        for (cycle = 0; cycle < CYCLES; cycle = cycle + 1) begin
            // The inputs for the rising edge ahead.
            if (cycle < SWEEP) begin
                cea = 1'b0;
                ceb = 1'b1;
                oce = 1'b1;
                reseta = 1'b0;
                resetb = 1'b0;
                adb = cycle * STRIDE;
            end else begin
                pick(4, a);
                cea = a != 0;
                pick(8, a);
                if (a == 0) begin
                    ada = $random(seed);  // anywhere, beyond DEPTH_A too
                end else begin
                    pick(HOT_A, a);
                    ada = a;
                end
                for (i = 0; i < WIDTH_A; i = i + 32)
                    random_a[i +: 32] = $random(seed);
                din = random_a[WIDTH_A-1:0];
                pick(4, a);
                ceb = a != 0;
                pick(4, a);
                if (a == 0)
                    pick(DEPTH_B, b);
                else
                    pick(HOT_B, b);
                adb = b;
                pick(4, a);
                oce = a != 0;
                pick(2, a);
                reseta = a;
                pick(16, a);
                resetb = a == 0;
                // A read of a word written at the same edge is undefined: no such write.
                if (cea && ceb && ada < DEPTH_A && ada*PER_A <= adb*PER_B + PER_B - 1
                    && adb*PER_B <= ada*PER_A + PER_A - 1)
                    cea = 1'b0;
            end
            if (ASYNC_RESET && resetb)
                clear_registers;
            #1;
            check;
            @(posedge clk);
            // The edge: reset, or the output register and then the read
            // register load; the write is independent of both.
            if (resetb) begin
                clear_registers;
            end else begin
                if (oce) begin
                    model_out = model_read;
                    tag_out = tag_read;
                end
                if (ceb) begin
                    read_b(adb);
                    model_read = word_b;
                    tag_read = adb;
                end
            end
            if (cea && ada < DEPTH_A)
                write_a(ada);
            @(negedge clk);
        end
        #1;
        check;
        $display("PASS");
        $finish;
    end
endmodule
)";

// Loads the initialization words into the model, a chunk of entries per call.
const char kInitTask[] = R"(
    // The initialization file's words, as words of @INIT_PORT@.
    localparam INIT_AW = @INIT_AW@;     // bits of an address
    localparam INIT_W = @INIT_W@;       // bits of a word
    localparam PER_INIT = INIT_W / NARROW;
    localparam ENTRY = INIT_AW + INIT_W;
    localparam CHUNK = @CHUNK@;       // entries per call of load_init
    task load_init;
        input [CHUNK*ENTRY-1:0] entries;  // entry e: bits [e*ENTRY +: ENTRY], address low
        input integer count;
        integer e, k;
        reg [INIT_AW-1:0] address;
        reg [INIT_W-1:0] word;
        begin
            for (e = 0; e < count; e = e + 1) begin
                address = entries[e*ENTRY +: INIT_AW];
                word = entries[e*ENTRY + INIT_AW +: INIT_W];
                for (k = 0; k < PER_INIT; k = k + 1)
                    model_mem[address*PER_INIT + k] = word[k*NARROW +: NARROW];
            end
        end
    endtask
)";

// Bits of one call's entries, at most (a single entry may be wider).
constexpr std::int64_t kChunkBits = 4096;

// The calls of load_init: the entries as one hexadecimal literal per call.
std::string initCalls(const TestbenchModel& model, const BenchShape& s, std::int64_t chunk)
{
    const std::int64_t entry = s.initAddressBits + s.initWidth;
    const std::int64_t bitsPerCall = chunk * entry;
    std::string out;
    std::vector<std::uint64_t> limbs;
    const PackedWords& words = model.initWords;
    const std::size_t total = words.size();
    const std::uint64_t addressMask =
        s.initAddressBits >= 64 ? ~std::uint64_t(0)
                                : (std::uint64_t(1) << s.initAddressBits) - 1;
    for (std::size_t first = 0; first < total; first += std::size_t(chunk)) {
        const std::size_t count = std::min(total - first, std::size_t(chunk));
        limbs.assign(std::size_t(limbsFor(bitsPerCall)), 0);
        for (std::size_t e = 0; e < count; ++e) {
            const PackedWords::Word word = words[first + e];
            const std::int64_t at = std::int64_t(e) * entry;
            depositBits(limbs.data(), limbs.size(), at, word.address & addressMask);
            for (int limb = 0; limb < word.limbCount; ++limb)
                depositBits(limbs.data(), limbs.size(), at + s.initAddressBits + 64 * limb,
                            word.limbs[limb]);
        }
        out += "        load_init(" + std::to_string(bitsPerCall) + "'h"
               + hexDigits(limbs.data(), int(limbs.size()), bitsPerCall) + ", "
               + std::to_string(count) + ");\n";
    }
    return out;
}

} // namespace

std::string writeVerilogTestbench(const TestbenchModel& model)
{
    const BenchShape s = benchShape(model);
    const std::string top = testbenchTopName(model);
    const std::string moduleFile = model.fileName + ".v";
    const std::string benchFile = testbenchFileName(model.fileName, HdlLanguage::Verilog);
    const std::vector<std::string> run = {
        "iverilog -g2005 -s " + top + " -o " + top + ".vvp " + moduleFile + " " + benchFile,
        "vvp -n " + top + ".vvp",
        "Other values: iverilog -P" + top + ".CYCLES=20000 -P" + top + ".SEED=7 ..."};

    std::string initTask;
    std::string calls;
    if (model.hasInit && !model.initWords.empty()) {
        const std::int64_t entry = s.initAddressBits + s.initWidth;
        const std::int64_t chunk = std::max<std::int64_t>(1, kChunkBits / entry);
        initTask = filledIn(kInitTask,
                            {{"INIT_PORT", model.initMatch == InitMatch::PortA ? "port A"
                                                                               : "port B"},
                             {"INIT_AW", std::to_string(s.initAddressBits)},
                             {"INIT_W", std::to_string(s.initWidth)},
                             {"CHUNK", std::to_string(chunk)}});
        calls = initCalls(model, s, chunk);
    }

    BenchFields fields = commonFields(model, s, top, "1", "0");
    fields.insert(fields.end(), {{"INIT_TASK", initTask},
                                 {"INIT_CALLS", calls}});
    const std::string body = filledIn(kBench, fields);
    return commentBlock(benchDescription(model, run), "//") + body;
}

} // namespace rsdp
