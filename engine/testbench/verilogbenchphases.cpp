#include "testbench/benchparts.h"

namespace rsdp::verilogbench {

// The bench's schedule: the pseudo-random generator, the clocks' countdowns
// and settings, each phase's start and the operations of its steps.
const char kPhases[] = R"(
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
)";

} // namespace rsdp::verilogbench
