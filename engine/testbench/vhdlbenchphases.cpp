#include "testbench/benchparts.h"

namespace rsdp::vhdlbench {

// The bench's schedule: the pseudo-random generator, the clock settings,
// each phase's start and the operations of its steps.
const char kPhases[] = R"(
        procedure next_random is
        begin
            rng := rng xor shift_left(rng, 13);
            rng := rng xor shift_right(rng, 17);
            rng := rng xor shift_left(rng, 5);
        end procedure next_random;

        procedure pick(n : positive; value : out integer) is
        begin
            next_random;
            value := to_integer(rng(30 downto 0)) mod n;
        end procedure pick;

        function bit_of(b : boolean) return std_logic is
        begin
            if b then
                return '1';
            end if;
            return '0';
        end function bit_of;

        procedure set_clocks(s : natural) is
        begin
            setting := s;
            jitter := false;
            rise_a := 4;
            rise_b := 4;
            case s is
                when 0 => period_a := 44; period_b := 36;
                when 1 => period_a := 36; period_b := 60;
                when 2 => period_a := 40; period_b := 40;
                when 3 => period_a := 40; period_b := 40; rise_b := 8;
                when 4 => period_a := 40; period_b := 40; rise_a := 8;
                when 5 => period_a := 40; period_b := 40; jitter := true;
                when others => period_a := 400; period_b := 36;
            end case;
            high_a := period_a / 8 * 4;
            high_b := period_b / 8 * 4;
            fall_a := NEVER;
            fall_b := NEVER;
            change_a := 2;
            change_b := 2;
            set_a := false;
            set_b := false;
        end procedure set_clocks;

        -- A new period from 24 to 64 when the clocks jitter.
        procedure next_period(period, high : inout natural) is
        begin
            if jitter then
                pick(6, v);
                period := 24 + 8 * v;
                high := period / 8 * 4;
            end if;
        end procedure next_period;

        procedure start_phase is
        begin
            step_a := 0;
            step_b := 0;
            op_a := 0;
            op_b := 0;
            tail_b := 0;
            stopping := false;
            steps := 1;
            if phase = P_LANES then
                steps := LANES;
            end if;
            if phase = P_POWER_UP then
                set_clocks(6);
            elsif phase = P_WRITE_ALL or phase = P_LANES or phase = P_RESET then
                set_clocks(0);
            elsif phase = P_FIRST_LAST then
                set_clocks(1);
            elsif phase < P_RESET then
                set_clocks(phase - P_CROSS);
            else
                set_clocks(phase - P_RANDOM);
            end if;
        end procedure start_phase;

        -- Operations of the current step: of port A (writes) or of port B (reads).
        procedure ops_of_step(port_b : boolean; n : out integer) is
        begin
            if phase = P_POWER_UP then
                if port_b then n := DEPTH_B; else n := 0; end if;
            elsif phase = P_WRITE_ALL then
                if port_b then n := DEPTH_B; else n := DEPTH_A; end if;
            elsif phase = P_FIRST_LAST then
                if port_b or DEPTH_A < 2 ** AW_A then n := 4; else n := 2; end if;
            elsif phase = P_LANES then
                if port_b then n := LANES / PER_B; else n := LANES / PER_A; end if;
            elsif phase = P_RESET then
                if port_b then n := 16; else n := 0; end if;
            elsif phase < P_RESET then
                if port_b then n := NEVER; else n := CROSS_WRITES; end if;
            elsif not port_b then
                n := NEVER;
            elsif phase < P_END - 1 then
                n := CYCLES / 6;
            else
                n := CYCLES - 5 * (CYCLES / 6);
            end if;
        end procedure ops_of_step;
)";

} // namespace rsdp::vhdlbench
