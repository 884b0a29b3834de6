#include "testbench/benchparts.h"

namespace rsdp::vhdlbench {

// The run: the comparison of dout with the model, the event loop that drives
// both clocks and keeps the model at each edge, and the coverage report with
// PASS or the stimulus' shortfall. "@INIT_LOAD@" takes the initialization
// words into the model (vhdlbenchinit.cpp).
const char kRun[] = R"(
        -- Compares dout with the model; the first mismatch ends the run.
        procedure check is
        begin
            if PIPELINE then
                expected := model_out;
                tag := tag_out;
            else
                expected := model_read;
                tag := tag_read;
            end if;
            if dout /= expected then
                write(l, "FAIL: phase " & phase_name(phase) & " (" & clocks_name(setting)
                         & "), clka cycle " & integer'image(cycle_a) & ", clkb cycle "
                         & integer'image(cycle_b) & ", ");
                if point = 6 then
                    write(l, string'("at "));
                elsif past then
                    write(l, string'("after "));
                else
                    write(l, string'("before "));
                end if;
                write(l, point_name(point) & ", address ");
                if tag < 0 then
                    write(l, string'("-"));
                else
                    write(l, integer'image(tag));
                end if;
                write(l, ", expected " & hex(expected) & ", got " & hex(dout)
                         & "; inputs din " & hex(v_din) & " ada "
                         & integer'image(to_integer(v_ada)) & " cea " & bit_char(v_cea)
                         & " reseta " & bit_char(v_reseta) & " adb "
                         & integer'image(to_integer(v_adb)) & " ceb " & bit_char(v_ceb)
                         & " oce " & bit_char(v_oce) & " resetb " & bit_char(v_resetb));
                writeline(output, l);
                assert false report "the test bench found a mismatch" severity failure;
            end if;
        end procedure check;

        -- The countdowns after d ns.
        procedure advance(d : natural) is
        begin
            if rise_a /= NEVER then rise_a := rise_a - d; end if;
            if fall_a /= NEVER then fall_a := fall_a - d; end if;
            if change_a /= NEVER then change_a := change_a - d; end if;
            if rise_b /= NEVER then rise_b := rise_b - d; end if;
            if fall_b /= NEVER then fall_b := fall_b - d; end if;
            if change_b /= NEVER then change_b := change_b - d; end if;
        end procedure advance;

        procedure shortfall(what : string) is
        begin
            write(l, "FAIL: coverage: " & what);
            writeline(output, l);
            failed := true;
        end procedure shortfall;

        function yes_no(b : boolean) return string is
        begin
            if b then
                return "yes";
            end if;
            return "no";
        end function yes_no;
    begin
        rng := to_unsigned(SEED, 32) + 1;
        for i in 1 to 16 loop
            next_random;
        end loop;
@INIT_LOAD@        clear_registers;
        phase := P_POWER_UP;
        start_phase;
        point := 6;
        past := false;
        wait for 1 ns;  -- the module's outputs take their power-up values
        check;
        while phase < P_END loop
            w := rise_a;
            if fall_a < w then w := fall_a; end if;
            if change_a < w then w := change_a; end if;
            if rise_b < w then w := rise_b; end if;
            if fall_b < w then w := fall_b; end if;
            if change_b < w then w := change_b; end if;
            if w = NEVER then
                -- Both clocks have stopped: the next phase.
                phase := phase + 1;
                if phase < P_END then
                    start_phase;
                end if;
            else
                wait for w * 1 ns;
                advance(w);
                past := false;
                if rise_b = 0 then point := 0;
                elsif fall_b = 0 then point := 1;
                elsif rise_a = 0 then point := 2;
                elsif fall_a = 0 then point := 3;
                elsif change_b = 0 then point := 4;
                else point := 5;
                end if;
                check;
                if rise_b = 0 then
                    -- Reset, or the output register and then the read register load.
                    cycle_b := cycle_b + 1;
                    if v_resetb = '1' then
                        clear_registers;
                        if not ASYNC_RESET then
                            resets := resets + 1;
                        end if;
                    else
                        if v_oce = '1' then
                            model_out := model_read;
                            tag_out := tag_read;
                        end if;
                        if v_ceb = '1' then
                            v := to_integer(v_adb);
                            for k in 0 to PER_B - 1 loop
                                word_b((k + 1) * NARROW - 1 downto k * NARROW) :=
                                    model_mem(v * PER_B + k);
                            end loop;
                            model_read := word_b;
                            tag_read := v;
                            reads := reads + 1;
                            if phase >= P_RANDOM then
                                random_reads := random_reads + 1;
                            end if;
                            if unsigned(word_b) /= 0 then
                                nonzero := nonzero + 1;
                            end if;
                            if not was_read(v) then
                                was_read(v) := true;
                                read_count := read_count + 1;
                            end if;
                            if wrote_since_b and fresh_first <= v * PER_B + PER_B - 1
                                and v * PER_B <= fresh_last then
                                fresh := fresh + 1;
                            end if;
                        end if;
                    end if;
                    wrote_since_b := false;
                    clkb <= '1';
                    next_period(period_b, high_b);
                    fall_b := high_b;
                    rise_b := period_b;
                    pick(period_b / 4, v);
                    change_b := 4 * v + 2;
                    set_b := false;
                end if;
                if rise_a = 0 then
                    cycle_a := cycle_a + 1;
                    if v_cea = '1' and to_integer(v_ada) < DEPTH_A then
                        v := to_integer(v_ada);
                        for k in 0 to PER_A - 1 loop
                            model_mem(v * PER_A + k) :=
                                v_din((k + 1) * NARROW - 1 downto k * NARROW);
                        end loop;
                        writes := writes + 1;
                        if phase >= P_RANDOM then
                            random_writes := random_writes + 1;
                        end if;
                        if not written(v) then
                            written(v) := true;
                            written_count := written_count + 1;
                        end if;
                        last_write := v;
                        wrote_since_b := true;
                        fresh_first := v * PER_A;
                        fresh_last := v * PER_A + PER_A - 1;
                    end if;
                    clka <= '1';
                    next_period(period_a, high_a);
                    fall_a := high_a;
                    rise_a := period_a;
                    pick(period_a / 4, v);
                    change_a := 4 * v + 2;
                    set_a := false;
                end if;
                if fall_b = 0 then
                    clkb <= '0';
                    fall_b := NEVER;
                    if stopping then
                        rise_b := NEVER;
                        change_b := NEVER;
                    end if;
                end if;
                if fall_a = 0 then
                    clka <= '0';
                    fall_a := NEVER;
                    if stopping then
                        rise_a := NEVER;
                        change_a := NEVER;
                    end if;
                end if;
                if change_b = 0 then
                    change_b := NEVER;
                    next_inputs_b;
                end if;
                if change_a = 0 then
                    change_a := NEVER;
                    next_inputs_a;
                end if;
                wait for 1 ns;
                advance(1);
                past := true;
                check;
            end if;
        end loop;

        write(l, "coverage: clka " & integer'image(cycle_a) & " cycles, clkb "
                 & integer'image(cycle_b) & " cycles, " & integer'image(writes) & " writes ("
                 & integer'image(random_writes) & " random), " & integer'image(reads)
                 & " reads (" & integer'image(random_reads) & " random), "
                 & integer'image(resets) & " resets, " & integer'image(written_count) & " of "
                 & integer'image(DEPTH_A) & " port A words written, "
                 & integer'image(read_count) & " of " & integer'image(DEPTH_B)
                 & " port B words read, " & integer'image(nonzero) & " non-zero words read, "
                 & integer'image(fresh)
                 & " reads of a word written since the previous clkb edge, port A words 0 and "
                 & integer'image(DEPTH_A - 1) & " written: "
                 & yes_no(written(0) and written(DEPTH_A - 1)) & ", port B words 0 and "
                 & integer'image(DEPTH_B - 1) & " read: "
                 & yes_no(was_read(0) and was_read(DEPTH_B - 1)));
        writeline(output, l);
        failed := false;
        if written_count < DEPTH_A then shortfall("not every port A word was written"); end if;
        if read_count < DEPTH_B then shortfall("not every port B word was read"); end if;
        if resets = 0 then shortfall("no reset"); end if;
        if nonzero = 0 then shortfall("no read found a word other than 0"); end if;
        if fresh = 0 then
            shortfall("no read of a word written since the previous clkb edge");
        end if;
        if random_writes < CYCLES / 8 then shortfall("too few random writes"); end if;
        if random_reads < CYCLES / 8 then shortfall("too few random reads"); end if;
        assert not failed report "the test bench's stimulus fell short" severity failure;
        write(l, string'("PASS"));
        writeline(output, l);
        wait;
    end process stimulus;
end architecture sim;
)";

} // namespace rsdp::vhdlbench
