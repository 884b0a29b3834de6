#include "testbench/benchparts.h"

namespace rsdp::verilogbench {

// The run: the comparison of dout with the model, the event loop that drives
// both clocks and keeps the model at each edge, and the coverage report with
// PASS or the stimulus' shortfall. "@INIT_TASK@" and "@INIT_CALLS@" take the
// initialization words (verilogbenchinit.cpp).
const char kRun[] = R"(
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

} // namespace rsdp::verilogbench
