/*
 * Writes the Verilog test bench by filling an instance's numbers into a fixed template. The bench
 * it produces has a single process that steps both clocks by countdowns, drives the inputs, and
 * compares dout with a model of narrow words before and after each event. A second process starts
 * when the phases are over, and turns the collected counts into PASS or a coverage failure.
 * Initialization words reach the model as one generated load_init call per word, placed after the
 * model is zeroed and before the first comparison, so that the power-up phase already expects
 * them.
 */
#include "testbench/benchshape.h"
#include "testbench/testbench.h"

#include "modgen/hdlliterals.h"


namespace rsdp {

namespace {

// The bench, with "@KEY@" marks for the instance's numbers. The model keeps
// the memory as narrow words; a port word j of r narrow words is the narrow
// words j*r ... j*r+r-1, the first in the least significant bits.
const char kBench[] = R"(// verilator lint_off WIDTH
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

    // The pseudo-random generator: xorshift32 (Marsaglia 2003), shifts 13,
    // 17, 5, from SEED + 1, the first 16 values dropped; n-way choices are
    // the low 31 bits modulo n. The VHDL bench uses the same generator.
    reg [31:0] rng;
    task next_random;
        begin
            rng = rng ^ (rng << 13);
            rng = rng ^ (rng >> 17);
            rng = rng ^ (rng << 5);
        end
    endtask
    task pick;
        input integer n;
        output integer value;
        begin
            next_random;
            value = rng[30:0] % n;
        end
    endtask

    // The clocks: countdowns (time units) to each one's next rising and
    // falling edge and to the next change of its port's inputs. Edges fall on
    // multiples of 4, input changes 2 units away from them.
    integer period_a, high_a, period_b, high_b, jitter;
    integer rise_a, fall_a, change_a, rise_b, fall_b, change_b;
    integer cycle_a, cycle_b;       // rising edges so far
    reg set_a, set_b;               // the port's inputs are set for its next edge
    reg stopping;                   // the clocks stop at their falling edge
    reg [8*40-1:0] clocks_text;
    reg [8*20-1:0] phase_text;
    integer point;                  // where dout is compared: see check
    reg past;                       // after the events of that point, not before
    reg [8*32-1:0] point_text;
    reg [8*8-1:0] when_text;

    // The phase and its progress: each port works through the phase's steps,
    // port B's step n after port A's step n, port A's step n+1 after port B's.
    integer phase, steps, step_a, step_b, op_a, op_b, tail_b, count, v, k, w, i;
    reg failed;
    reg report = 1'b0;              // the stimulus is over

    task set_clocks;
        input integer setting;
        begin
            jitter = 0;
            rise_a = 4;
            rise_b = 4;
            case (setting)
            0: begin period_a = 44; period_b = 36; clocks_text = "clka 44, clkb 36"; end
            1: begin period_a = 36; period_b = 60; clocks_text = "clka 36, clkb 60"; end
            2: begin period_a = 40; period_b = 40; clocks_text = "clka 40, clkb 40, together"; end
            3: begin period_a = 40; period_b = 40; rise_b = 8;
                     clocks_text = "clka 40, clkb 40, clkb 4 later"; end
            4: begin period_a = 40; period_b = 40; rise_a = 8;
                     clocks_text = "clka 40, clkb 40, clkb 4 earlier"; end
            5: begin period_a = 40; period_b = 40; jitter = 1;
                     clocks_text = "both 24 to 64 at random"; end
            default: begin period_a = 400; period_b = 36;
                     clocks_text = "clka 400, clkb 36"; end
            endcase
            high_a = period_a / 8 * 4;
            high_b = period_b / 8 * 4;
            fall_a = NEVER;
            fall_b = NEVER;
            change_a = 2;
            change_b = 2;
            set_a = 1'b0;
            set_b = 1'b0;
        end
    endtask

    // A new period from 24 to 64 when the clocks jitter.
    task next_period;
        inout integer period;
        inout integer high;
        begin
            if (jitter) begin
                pick(6, v);
                period = 24 + 8 * v;
                high = period / 8 * 4;
            end
        end
    endtask

    task start_phase;
        begin
            step_a = 0;
            step_b = 0;
            op_a = 0;
            op_b = 0;
            tail_b = 0;
            stopping = 1'b0;
            steps = phase == P_LANES ? LANES : 1;
            case (phase)
            P_POWER_UP: begin phase_text = "power-up"; set_clocks(6); end
            P_WRITE_ALL: begin phase_text = "write-all/read-all"; set_clocks(0); end
            P_FIRST_LAST: begin phase_text = "first/last words"; set_clocks(1); end
            P_LANES: begin phase_text = "lanes"; set_clocks(0); end
            P_RESET: begin phase_text = "reset during reads"; set_clocks(0); end
            default:
                if (phase < P_RESET) begin
                    phase_text = "cross-domain";
                    set_clocks(phase - P_CROSS);
                end else begin
                    phase_text = "random";
                    set_clocks(phase - P_RANDOM);
                end
            endcase
        end
    endtask

    // Operations of the current step: of port A (writes) and of port B (reads).
    task ops_of_step;
        input port_b;
        output integer n;
        begin
            case (phase)
            P_POWER_UP: n = port_b ? DEPTH_B : 0;
            P_WRITE_ALL: n = port_b ? DEPTH_B : DEPTH_A;
            P_FIRST_LAST: n = port_b ? 4 : (DEPTH_A < (1 << AW_A) ? 4 : 2);
            P_LANES: n = port_b ? LANES / PER_B : LANES / PER_A;
            P_RESET: n = port_b ? 16 : 0;
            default:
                if (phase < P_RESET)
                    n = port_b ? NEVER : CROSS_WRITES;
                else
                    n = !port_b ? NEVER
                        : phase < P_END - 1 ? CYCLES / 6 : CYCLES - 5 * (CYCLES / 6);
            endcase
        end
    endtask

    task random_din;
        begin
            // 31 bits per number, the last in the least significant bits.
            for (k = 0; k < WIDTH_A; k = k + 31) begin
                next_random;
                din = (din << 31) | rng[30:0];
            end
        end
    endtask

    // The port B word at address b.
    task read_b;
        input integer b;
        integer j;
        begin
            for (j = 0; j < PER_B; j = j + 1)
                word_b[j*NARROW +: NARROW] = model_mem[b*PER_B + j];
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

    // Reading port B address b and writing port A address a at the same
    // edge is undefined: true when the two edges coincide and the words meet.
    function clash;
        input integer a;
        input integer b;
        begin
            clash = rise_a == rise_b && rise_a != NEVER && a < DEPTH_A
                    && a*PER_A <= b*PER_B + PER_B - 1 && b*PER_B <= a*PER_A + PER_A - 1;
        end
    endfunction

    // The inputs of port A for its next rising edge.
    task next_inputs_a;
        begin
            // Noise that must not matter while cea is low.
            random_din;
            for (k = 0; k < AW_A; k = k + 31) begin
                next_random;
                ada = (ada << 31) | rng[30:0];
            end
            pick(2, v);
            reseta = v;
            cea = 1'b0;
            ops_of_step(1'b0, count);
            if (step_a < steps && op_a >= count && step_a == step_b) begin
                step_a = step_a + 1;   // its last write is done
                op_a = 0;
            end
            if (phase >= P_RANDOM && phase < P_END) begin
                pick(4, v);
                cea = v != 0;
                pick(8, v);
                if (v != 0) begin
                    pick(HOT_A, v);
                    ada = v;
                end
            end else if (step_a < steps && step_a == step_b && op_a < count) begin
                cea = 1'b1;
                case (phase)
                P_WRITE_ALL: ada = op_a;
                P_FIRST_LAST: ada = op_a == 0 ? 0 : op_a == 1 ? DEPTH_A - 1
                                  : op_a == 2 ? DEPTH_A : (1 << AW_A) - 1;
                P_LANES: begin
                    ada = op_a;
                    for (k = 0; k < PER_A; k = k + 1)
                        din[k*NARROW +: NARROW] = op_a*PER_A + k == step_a
                                                  ? {NARROW{1'b1}} : {NARROW{1'b0}};
                end
                default: begin  // cross-domain
                    pick(DEPTH_A, v);
                    ada = v;
                end
                endcase
                if (phase != P_LANES && din == {WIDTH_A{1'b0}})
                    din[0] = 1'b1;
                op_a = op_a + 1;
            end
            if (cea && set_b && ceb && !resetb && clash(ada, adb))
                cea = 1'b0;
            set_a = 1'b1;
        end
    endtask

    // The inputs of port B for its next rising edge.
    task next_inputs_b;
        begin
            ceb = 1'b0;
            pick(4, v);
            oce = v != 0;
            resetb = 1'b0;
            pick(DEPTH_B, v);
            adb = v;
            ops_of_step(1'b1, count);
            if (phase >= P_CROSS && phase < P_RESET) begin
                // Follows port A: reads the word of its latest write, or of
                // its write at the next clka edge when that comes first.
                if (step_a > 0)
                    step_b = 1;
                else if (set_a && cea && ada < DEPTH_A && rise_a < rise_b)
                    adb = ada * PER_A / PER_B;
                else if (last_write >= 0)
                    adb = last_write * PER_A / PER_B;
                ceb = step_b == 0;
                oce = 1'b1;
            end else if (phase >= P_RANDOM && phase < P_END) begin
                if (op_b >= count) begin
                    step_b = 1;
                end else begin
                    op_b = op_b + 1;
                    pick(4, v);
                    ceb = v != 0;
                    pick(4, v);
                    if (v != 0) begin
                        pick(HOT_B, v);
                        adb = v;
                    end
                    pick(16, v);
                    resetb = v == 0;
                end
            end else if (step_b < step_a) begin
                if (op_b >= count) begin
                    step_b = step_b + 1;  // its last read is done
                    op_b = 0;
                end else begin
                    ceb = 1'b1;
                    oce = 1'b1;
                    case (phase)
                    P_FIRST_LAST: adb = op_b % 2 == 0 ? 0 : DEPTH_B - 1;
                    P_RESET: begin
                        // Resets between reads: with ceb and oce high, then low.
                        resetb = op_b == 5 || op_b == 9 || op_b == 10;
                        ceb = op_b != 9;
                        oce = op_b != 9;
                    end
                    P_POWER_UP, P_WRITE_ALL, P_LANES: adb = op_b;
                    endcase
                    op_b = op_b + 1;
                end
            end
            if (ceb && set_a && cea && clash(ada, adb))
                ceb = 1'b0;
            set_b = 1'b1;
            if (step_b >= steps) begin
                // Past the last step: the last reads reach dout, then the phase ends.
                ceb = 1'b0;
                oce = 1'b1;
                resetb = 1'b0;
                tail_b = tail_b + 1;
                if (tail_b > 2)
                    stopping = 1'b1;
            end
            if (ASYNC_RESET && resetb) begin
                clear_registers;
                resets = resets + 1;
            end
        end
    endtask

    // Compares dout with the model; the first mismatch ends the run.
    task check;
        begin
            expected = PIPELINE ? model_out : model_read;
            if (dout !== expected) begin
                tag = PIPELINE ? tag_out : tag_read;
                when_text = point == 6 ? "at" : past ? "after" : "before";
                case (point)
                0: point_text = "the rising edge of clkb";
                1: point_text = "the falling edge of clkb";
                2: point_text = "the rising edge of clka";
                3: point_text = "the falling edge of clka";
                4: point_text = "port B's input change";
                5: point_text = "port A's input change";
                default: point_text = "power-up";
                endcase
                if (tag < 0)
                    $display("FAIL: phase %0s (%0s), clka cycle %0d, clkb cycle %0d, %0s %0s, address -, expected %h, got %h; inputs din %h ada %0d cea %b reseta %b adb %0d ceb %b oce %b resetb %b",
                             phase_text, clocks_text, cycle_a, cycle_b, when_text, point_text,
                             expected, dout, din, ada, cea, reseta, adb, ceb, oce, resetb);
                else
                    $display("FAIL: phase %0s (%0s), clka cycle %0d, clkb cycle %0d, %0s %0s, address %0d, expected %h, got %h; inputs din %h ada %0d cea %b reseta %b adb %0d ceb %b oce %b resetb %b",
                             phase_text, clocks_text, cycle_a, cycle_b, when_text, point_text, tag,
                             expected, dout, din, ada, cea, reseta, adb, ceb, oce, resetb);
`ifdef __ICARUS__
                $finish_and_return(1);
`else
                $fatal(1, "the test bench found a mismatch");
`endif
            end
        end
    endtask

    // The countdowns after `d` time units.
    task advance;
        input integer d;
        begin
            if (rise_a != NEVER) rise_a = rise_a - d;
            if (fall_a != NEVER) fall_a = fall_a - d;
            if (change_a != NEVER) change_a = change_a - d;
            if (rise_b != NEVER) rise_b = rise_b - d;
            if (fall_b != NEVER) fall_b = fall_b - d;
            if (change_b != NEVER) change_b = change_b - d;
        end
    endtask

    task shortfall;
        input [8*64-1:0] what;
        begin
            $display("FAIL: coverage: %0s", what);
            failed = 1'b1;
        end
    endtask
@INIT_TASK@
    initial begin
        rng = SEED + 1;
        for (i = 0; i < 16; i = i + 1)
            next_random;
        for (i = 0; i < NARROW_DEPTH; i = i + 1)
            model_mem[i] = {NARROW{1'b0}};
        for (i = 0; i < DEPTH_A; i = i + 1)
            written[i] = 1'b0;
        for (i = 0; i < DEPTH_B; i = i + 1)
            was_read[i] = 1'b0;
@INIT_CALLS@        clear_registers;
        writes = 0; reads = 0; resets = 0; nonzero = 0; fresh = 0;
        random_writes = 0; random_reads = 0; written_count = 0; read_count = 0;
        last_write = -1; wrote_since_b = 1'b0; fresh_first = 0; fresh_last = -1;
        cycle_a = 0; cycle_b = 0;
        phase = P_POWER_UP;
        start_phase;
        point = 6;
        past = 1'b0;
        #1;  // the module's registers take their power-up values
        check;
        while (phase < P_END) begin
            w = rise_a;
            if (fall_a < w) w = fall_a;
            if (change_a < w) w = change_a;
            if (rise_b < w) w = rise_b;
            if (fall_b < w) w = fall_b;
            if (change_b < w) w = change_b;
            if (w == NEVER) begin
                // Both clocks have stopped: the next phase.
                phase = phase + 1;
                if (phase < P_END)
                    start_phase;
            end else begin
                #(w);
                advance(w);
                past = 1'b0;
                point = rise_b == 0 ? 0 : fall_b == 0 ? 1 : rise_a == 0 ? 2 : fall_a == 0 ? 3
                      : change_b == 0 ? 4 : 5;
                check;
                if (rise_b == 0) begin
                    // Reset, or the output register and then the read register load.
                    cycle_b = cycle_b + 1;
                    if (resetb) begin
                        clear_registers;
                        if (!ASYNC_RESET)
                            resets = resets + 1;
                    end else begin
                        if (oce) begin
                            model_out = model_read;
                            tag_out = tag_read;
                        end
                        if (ceb) begin
                            read_b(adb);
                            model_read = word_b;
                            tag_read = adb;
                            reads = reads + 1;
                            if (phase >= P_RANDOM)
                                random_reads = random_reads + 1;
                            if (word_b != {WIDTH_B{1'b0}})
                                nonzero = nonzero + 1;
                            if (!was_read[adb]) begin
                                was_read[adb] = 1'b1;
                                read_count = read_count + 1;
                            end
                            if (wrote_since_b && fresh_first <= adb*PER_B + PER_B - 1
                                && adb*PER_B <= fresh_last)
                                fresh = fresh + 1;
                        end
                    end
                    wrote_since_b = 1'b0;
                    clkb = 1'b1;
                    next_period(period_b, high_b);
                    fall_b = high_b;
                    rise_b = period_b;
                    pick(period_b / 4, v);
                    change_b = 4 * v + 2;
                    set_b = 1'b0;
                end
                if (rise_a == 0) begin
                    cycle_a = cycle_a + 1;
                    if (cea && ada < DEPTH_A) begin
                        for (k = 0; k < PER_A; k = k + 1)
                            model_mem[ada*PER_A + k] = din[k*NARROW +: NARROW];
                        writes = writes + 1;
                        if (phase >= P_RANDOM)
                            random_writes = random_writes + 1;
                        if (!written[ada]) begin
                            written[ada] = 1'b1;
                            written_count = written_count + 1;
                        end
                        last_write = ada;
                        wrote_since_b = 1'b1;
                        fresh_first = ada * PER_A;
                        fresh_last = ada * PER_A + PER_A - 1;
                    end
                    clka = 1'b1;
                    next_period(period_a, high_a);
                    fall_a = high_a;
                    rise_a = period_a;
                    pick(period_a / 4, v);
                    change_a = 4 * v + 2;
                    set_a = 1'b0;
                end
                if (fall_b == 0) begin
                    clkb = 1'b0;
                    fall_b = NEVER;
                    if (stopping) begin
                        rise_b = NEVER;
                        change_b = NEVER;
                    end
                end
                if (fall_a == 0) begin
                    clka = 1'b0;
                    fall_a = NEVER;
                    if (stopping) begin
                        rise_a = NEVER;
                        change_a = NEVER;
                    end
                end
                if (change_b == 0) begin
                    change_b = NEVER;
                    next_inputs_b;
                end
                if (change_a == 0) begin
                    change_a = NEVER;
                    next_inputs_a;
                end
                #1;
                advance(1);
                past = 1'b1;
                check;
            end
        end
        report = 1'b1;
    end

    // What the stimulus did, in a process of its own: PASS only when it
    // reached everything it must.
    always @(posedge report) begin
        $display("coverage: clka %0d cycles, clkb %0d cycles, %0d writes (%0d random), %0d reads (%0d random), %0d resets, %0d of %0d port A words written, %0d of %0d port B words read, %0d non-zero words read, %0d reads of a word written since the previous clkb edge, port A words 0 and %0d written: %0s, port B words 0 and %0d read: %0s",
                 cycle_a, cycle_b, writes, random_writes, reads, random_reads, resets,
                 written_count, DEPTH_A, read_count, DEPTH_B, nonzero, fresh,
                 DEPTH_A - 1, written[0] && written[DEPTH_A-1] ? "yes" : "no",
                 DEPTH_B - 1, was_read[0] && was_read[DEPTH_B-1] ? "yes" : "no");
        failed = 1'b0;
        if (written_count < DEPTH_A) shortfall("not every port A word was written");
        if (read_count < DEPTH_B) shortfall("not every port B word was read");
        if (resets == 0) shortfall("no reset");
        if (nonzero == 0) shortfall("no read found a word other than 0");
        if (fresh == 0) shortfall("no read of a word written since the previous clkb edge");
        if (random_writes < CYCLES / 8) shortfall("too few random writes");
        if (random_reads < CYCLES / 8) shortfall("too few random reads");
        if (failed) begin
`ifdef __ICARUS__
            $finish_and_return(1);
`else
            $fatal(1, "the test bench's stimulus fell short");
`endif
        end
        $display("PASS");
        $finish;
    end
endmodule
)";

// Loads the initialization words into the model, one call per word (wide
// task arguments are not safe in every simulator).
const char kInitTask[] = R"(
    // The initialization file's words, as words of @INIT_PORT@.
    localparam INIT_AW = @INIT_AW@;     // bits of an address
    localparam INIT_W = @INIT_W@;       // bits of a word
    localparam PER_INIT = INIT_W / NARROW;
    task load_init;
        input [INIT_AW-1:0] address;
        input [INIT_W-1:0] word;
        integer lane;
        begin
            for (lane = 0; lane < PER_INIT; lane = lane + 1)
                model_mem[address*PER_INIT + lane] = word[lane*NARROW +: NARROW];
        end
    endtask
)";

// The calls of load_init, one per word.
std::string initCalls(const TestbenchModel& model, const BenchShape& s)
{
    // Collects the text that replaces INIT_CALLS in the bench's initial block. There the calls run
    // after the loop that zeroes model_mem, so an address without a word keeps the value 0, and
    // before time first advances, so the power-up check already compares against the loaded
    // contents.
    std::string out;
    // Bound by reference, as the words of a large memory can take much space and are only read
    // here.
    const PackedWords& words = model.initWords;
    // The size in front of the literal is the same number that the task declares as INIT_AW, so
    // the argument is neither extended nor cut. Ten address bits give the prefix "10'h".
    const std::string aw = std::to_string(s.initAddressBits) + "'h";
    // The word needs an explicit size even more than the address does: Verilog guarantees only 32
    // bits for an unsized literal, so a simulator may cut a wider one. A 36-bit port gives the
    // prefix "36'h", which matches the INIT_W of the task's `word` input.
    const std::string w = std::to_string(s.initWidth) + "'h";
    // Worked out once, before the loop, as the digit count follows from the address width and not
    // from the single address.
    const int addressDigits = hexDigitsFor(s.initAddressBits);
    // The calls follow the order of the words, by ascending address. Distinct addresses fill
    // separate groups of narrow words, so their order does not change the result; if an address
    // came twice, the later call would win. The text grows with the number of words given, not
    // with the memory's depth.
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Each word brings its own address, so gaps need no special treatment: the loop index
        // counts words and must not be taken for an address.
        const PackedWords::Word word = words[i];
        // In the bench, load_init splits the word into narrow words, lowest bits first. With 8-bit
        // narrow words and 32-bit initialization words, PER_INIT is 4: a call for address 5 writes
        // model_mem[20] to model_mem[23], and model_mem[20] takes bits 7 to 0. The indentation
        // matches the body of the initial block, and the final line break matters because the
        // template puts clear_registers straight after the last call.
        out += "        load_init(" + aw + hexNumber(word.address, addressDigits) + ", " + w
               + hexDigits(word, s.initWidth) + ");\n";
    }
    // One complete line per word, or an empty string for no words, which leaves the template's
    // next statement as it stands.
    return out;
}

} // namespace

// Works in three steps: derive the shape and the names, prepare the two optional initialization
// texts, then fill the template and put the description in front of it. The shape, the names and
// the initialization texts all come from the same model and must agree: the declared widths, the
// sizes of the literals in the calls and the commands in the header describe one bench. Nothing is
// written to disk here; the whole text is returned.
std::string writeVerilogTestbench(const TestbenchModel& model)
{
    // The model memory uses the narrower port's width as its unit, so that either port's word is a
    // whole number of model words. With a 32-bit port A and an 8-bit port B, a write covers four
    // model words and a read one: port A address 3 meets port B addresses 12 to 15. The bench
    // divides HOT by PER_A and PER_B and takes random numbers modulo the results, so `hot` must
    // hold at least one word of the wider port, or the bench would divide by zero.
    const BenchShape s = benchShape(model);
    // This one name serves as the module name in the template, as the root in the commands, as the
    // simulation file's name and as the prefix of the parameter overrides. If they differed, the
    // commands in the header would not run the bench.
    const std::string top = testbenchTopName(model);
    // Built from the file name, not from the module name: the two are separate fields of the model
    // and may differ. The instance in the bench uses the module name, the commands use this one.
    const std::string moduleFile = model.fileName + ".v";
    // Taken from the shared helper, so that the commands name the bench file by the same rule as
    // any other caller of it. The language is fixed, as this function writes Verilog whatever the
    // model's language field holds.
    const std::string benchFile = testbenchFileName(model.fileName, HdlLanguage::Verilog);
    // These lines go into the header comment and are not run here. In Icarus Verilog, -s names the
    // root module, -n makes an interrupted run end instead of waiting at a prompt, and -P can
    // override parameters of the root only; this is why CYCLES and SEED are parameters in the
    // template while the numbers tied to the instance are localparams. Verilator needs --timing
    // for the bench's delays, and -G sets the same two parameters when it builds.
    const std::vector<std::string> run = {
        "iverilog -g2005 -s " + top + " -o " + top + ".vvp " + moduleFile + " " + benchFile,
        "vvp -n " + top + ".vvp",
        "Other values: iverilog -P" + top + ".CYCLES=20000 -P" + top + ".SEED=7 ...",
        "In Verilator 5: verilator --binary --timing -o " + top + " " + moduleFile + " "
            + benchFile,
        "    ./obj_dir/" + top + "   (other values: -GCYCLES=20000 -GSEED=7)"};

    // Stays empty when there is nothing to load. The field is still passed on below, because its
    // mark must be replaced in any case: left in the text, "@INIT_TASK@" would not be valid
    // Verilog.
    std::string initTask;
    // Goes together with the task's text: both are filled in or both stay empty. Calls without the
    // task would not compile, and the task without calls would be dead text in the bench.
    std::string calls;
    // A file may be present and yet hold no words. The bench then expects what it expects without
    // a file, all zeros, because its initial block clears each narrow word before any load; so no
    // task is needed in either case.
    if (model.hasInit && !model.initWords.empty()) {
        // The task's own marks are replaced before its text goes into the bench, so the result
        // does not depend on whether filledIn() looks for marks inside a value it has just put in.
        // INIT_PORT appears only in a comment of the task; the matched port takes effect through
        // INIT_W. With 8-bit narrow words, matching a 32-bit port makes PER_INIT 4, and matching
        // the 8-bit port makes it 1.
        initTask = filledIn(kInitTask,
                            {{"INIT_PORT", model.initMatch == InitMatch::PortA ? "port A"
                                                                               : "port B"},
                             {"INIT_AW", std::to_string(s.initAddressBits)},
                             {"INIT_W", std::to_string(s.initWidth)}});
        // Must use the same shape as the task above: its address and word widths become the sizes
        // of the literals, and a different shape would make them disagree with the declared
        // inputs.
        calls = initCalls(model, s);
    }

    // The flags are spelt as numbers because the template tests them as Verilog conditions. With
    // PIPELINE 1 the bench expects model_out, which loads from model_read before model_read takes
    // the new word, so a read shows two clkb edges later; with 0 it expects model_read after one
    // edge. With ASYNC 1 the model clears its registers when resetb rises between edges, with 0 at
    // the next rising edge. CYCLES is shared among six random phases: 5000 gives five of 833 and a
    // last one of 835.
    BenchFields fields = commonFields(model, s, top, "1", "0");
    // Added only after both texts are final, as the list copies them. The first mark stands
    // between the tasks and the initial block, where a task may be declared. The second shares its
    // line with clear_registers, so each call must bring its own line break, and an empty text
    // leaves just that statement.
    fields.insert(fields.end(), {{"INIT_TASK", initTask},
                                 {"INIT_CALLS", calls}});
    // The order inside the filled-in loop matters. Each event is preceded by a comparison, then
    // the clkb edge is handled before the clka edge, so a read at coinciding edges takes the
    // model's contents from before the write; where such a read and write meet in the same word,
    // one of them has already been dropped. One time unit later dout is compared again. A phase
    // ends when port B's last reads have drained and both clocks have stopped at their falling
    // edges, which leaves no countdown running.
    const std::string body = filledIn(kBench, fields);
    // The description is joined on after the marks are replaced, so a name or command in it that
    // happens to look like a mark stays as written. The template's first line, which turns off
    // Verilator's width warnings, still comes before the module it is meant for; the bench needs
    // it because it assigns 32-bit integers to narrower registers such as the port addresses.
    return commentBlock(benchDescription(model, run), "//") + body;
}

} // namespace rsdp
