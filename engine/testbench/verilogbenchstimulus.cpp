#include "testbench/benchparts.h"

namespace rsdp::verilogbench {

// The stimulus: the inputs of each port for its next rising edge, phase by
// phase, kept clear of what the module leaves undefined; the model's read of
// a port B word and the clearing of its registers.
const char kStimulus[] = R"(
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
)";

} // namespace rsdp::verilogbench
