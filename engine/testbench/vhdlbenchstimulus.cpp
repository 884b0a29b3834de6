#include "testbench/benchparts.h"

namespace rsdp::vhdlbench {

// The stimulus: the inputs of each port for its next rising edge, phase by
// phase, kept clear of what the module leaves undefined; the clearing of the
// model's registers.
const char kStimulus[] = R"(
        procedure random_din is
        begin
            -- 31 bits per number, the last in the least significant bits.
            for c in 1 to (WIDTH_A + 30) / 31 loop
                next_random;
                din_wide := shift_left(din_wide, 31);
                din_wide(30 downto 0) := rng(30 downto 0);
            end loop;
            v_din := std_logic_vector(din_wide(WIDTH_A - 1 downto 0));
        end procedure random_din;

        procedure clear_registers is
        begin
            model_read := (others => '0');
            model_out := (others => '0');
            tag_read := -1;
            tag_out := -1;
        end procedure clear_registers;

        -- Reading port B address b and writing port A address a at the same
        -- edge is undefined: true when the two edges coincide and the words meet.
        impure function clash(a, b : natural) return boolean is
        begin
            return rise_a = rise_b and rise_a /= NEVER and a < DEPTH_A
                and a * PER_A <= b * PER_B + PER_B - 1 and b * PER_B <= a * PER_A + PER_A - 1;
        end function clash;

        -- The inputs of port A for its next rising edge.
        procedure next_inputs_a is
        begin
            -- Noise that must not matter while cea is low.
            random_din;
            for c in 1 to (AW_A + 30) / 31 loop
                next_random;
                ada_wide := shift_left(ada_wide, 31);
                ada_wide(30 downto 0) := rng(30 downto 0);
            end loop;
            v_ada := ada_wide(AW_A - 1 downto 0);
            pick(2, v);
            v_reseta := bit_of(v /= 0);
            v_cea := '0';
            ops_of_step(false, count);
            if step_a < steps and op_a >= count and step_a = step_b then
                step_a := step_a + 1;  -- its last write is done
                op_a := 0;
            end if;
            if phase >= P_RANDOM and phase < P_END then
                pick(4, v);
                v_cea := bit_of(v /= 0);
                pick(8, v);
                if v /= 0 then
                    pick(HOT_A, v);
                    v_ada := to_unsigned(v, AW_A);
                end if;
            elsif step_a < steps and step_a = step_b and op_a < count then
                v_cea := '1';
                if phase = P_WRITE_ALL then
                    v_ada := to_unsigned(op_a, AW_A);
                elsif phase = P_FIRST_LAST then
                    case op_a is
                        when 0 => v_ada := to_unsigned(0, AW_A);
                        when 1 => v_ada := to_unsigned(DEPTH_A - 1, AW_A);
                        when 2 => v_ada := to_unsigned(DEPTH_A, AW_A);
                        when others => v_ada := (others => '1');
                    end case;
                elsif phase = P_LANES then
                    v_ada := to_unsigned(op_a, AW_A);
                    for k in 0 to PER_A - 1 loop
                        v_din((k + 1) * NARROW - 1 downto k * NARROW) :=
                            (others => bit_of(op_a * PER_A + k = step_a));
                    end loop;
                else  -- cross-domain
                    pick(DEPTH_A, v);
                    v_ada := to_unsigned(v, AW_A);
                end if;
                if phase /= P_LANES and unsigned(v_din) = 0 then
                    v_din(0) := '1';
                end if;
                op_a := op_a + 1;
            end if;
            if v_cea = '1' and set_b and v_ceb = '1' and v_resetb = '0'
                and clash(to_integer(v_ada), to_integer(v_adb)) then
                v_cea := '0';
            end if;
            set_a := true;
            din <= v_din;
            ada <= std_logic_vector(v_ada);
            cea <= v_cea;
            reseta <= v_reseta;
        end procedure next_inputs_a;

        -- The inputs of port B for its next rising edge.
        procedure next_inputs_b is
        begin
            v_ceb := '0';
            pick(4, v);
            v_oce := bit_of(v /= 0);
            v_resetb := '0';
            pick(DEPTH_B, v);
            v_adb := to_unsigned(v, AW_B);
            ops_of_step(true, count);
            if phase >= P_CROSS and phase < P_RESET then
                -- Follows port A: reads the word of its latest write, or of
                -- its write at the next clka edge when that comes first.
                if step_a > 0 then
                    step_b := 1;
                elsif set_a and v_cea = '1' and to_integer(v_ada) < DEPTH_A
                    and rise_a < rise_b then
                    v_adb := to_unsigned(to_integer(v_ada) * PER_A / PER_B, AW_B);
                elsif last_write >= 0 then
                    v_adb := to_unsigned(last_write * PER_A / PER_B, AW_B);
                end if;
                v_ceb := bit_of(step_b = 0);
                v_oce := '1';
            elsif phase >= P_RANDOM and phase < P_END then
                if op_b >= count then
                    step_b := 1;
                else
                    op_b := op_b + 1;
                    pick(4, v);
                    v_ceb := bit_of(v /= 0);
                    pick(4, v);
                    if v /= 0 then
                        pick(HOT_B, v);
                        v_adb := to_unsigned(v, AW_B);
                    end if;
                    pick(16, v);
                    v_resetb := bit_of(v = 0);
                end if;
            elsif step_b < step_a then
                if op_b >= count then
                    step_b := step_b + 1;  -- its last read is done
                    op_b := 0;
                else
                    v_ceb := '1';
                    v_oce := '1';
                    if phase = P_FIRST_LAST then
                        if op_b mod 2 = 0 then
                            v_adb := to_unsigned(0, AW_B);
                        else
                            v_adb := to_unsigned(DEPTH_B - 1, AW_B);
                        end if;
                    elsif phase = P_RESET then
                        -- Resets between reads: with ceb and oce high, then low.
                        v_resetb := bit_of(op_b = 5 or op_b = 9 or op_b = 10);
                        v_ceb := bit_of(op_b /= 9);
                        v_oce := bit_of(op_b /= 9);
                    else
                        v_adb := to_unsigned(op_b, AW_B);
                    end if;
                    op_b := op_b + 1;
                end if;
            end if;
            if v_ceb = '1' and set_a and v_cea = '1'
                and clash(to_integer(v_ada), to_integer(v_adb)) then
                v_ceb := '0';
            end if;
            set_b := true;
            if step_b >= steps then
                -- Past the last step: the last reads reach dout, then the phase ends.
                v_ceb := '0';
                v_oce := '1';
                v_resetb := '0';
                tail_b := tail_b + 1;
                if tail_b > 2 then
                    stopping := true;
                end if;
            end if;
            if ASYNC_RESET and v_resetb = '1' then
                clear_registers;
                resets := resets + 1;
            end if;
            adb <= std_logic_vector(v_adb);
            ceb <= v_ceb;
            oce <= v_oce;
            resetb <= v_resetb;
        end procedure next_inputs_b;
)";

} // namespace rsdp::vhdlbench
