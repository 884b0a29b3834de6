/*
 * Produces the source text of a self-checking VHDL test bench for a memory written through port A
 * and read through port B. The entry point derives the bench's sizes and names from the model,
 * puts them into the marks of a fixed template, and sets a comment block with the run commands on
 * top. In the bench, one process drives both clocks and all inputs, keeps a reference memory, and
 * compares dout with it before and after the events of each instant. Initial contents take two
 * inserts, a table and the loop that copies it into the reference memory; the loop uses names the
 * table declares, so both go in or neither does.
 */
#include "testbench/benchshape.h"
#include "testbench/testbench.h"

#include "modgen/hdlliterals.h"

namespace rsdp {

namespace {

// The bench, with "@KEY@" marks for the instance's numbers; VHDL-93, so that
// it also analyses as VHDL-2008. The model keeps the memory as narrow words;
// a port word j of r narrow words is the narrow words j*r ... j*r+r-1, the
// first in the least significant bits.
const char kBench[] = R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;

entity @TOP@ is
    generic (
        CYCLES : natural := @CYCLES@;  -- clkb cycles of the random phase
        SEED   : natural := @SEED@);    -- seed of the stimulus
end entity @TOP@;

architecture sim of @TOP@ is
    constant DEPTH_A      : natural := @DEPTH_A@;
    constant WIDTH_A      : natural := @WIDTH_A@;
    constant DEPTH_B      : natural := @DEPTH_B@;
    constant WIDTH_B      : natural := @WIDTH_B@;
    constant AW_A         : natural := @AW_A@;  -- bits of ada
    constant AW_B         : natural := @AW_B@;  -- bits of adb
    constant PIPELINE     : boolean := @PIPELINE@;  -- true: latency 2, oce; false: bypass
    constant ASYNC_RESET  : boolean := @ASYNC@;  -- true: resetb clears at once
    constant NARROW       : natural := @NARROW@;  -- bits of a model word: the narrower width
    constant NARROW_DEPTH : natural := @NARROW_DEPTH@;
    constant PER_A        : natural := WIDTH_A / NARROW;  -- model words per port A word
    constant PER_B        : natural := WIDTH_B / NARROW;  -- model words per port B word
    constant HOT          : natural := @HOT@;  -- most random accesses go to model words 0 .. HOT-1
    constant HOT_A        : natural := HOT / PER_A;
    constant HOT_B        : natural := HOT / PER_B;
    constant CROSS_WRITES : natural := 48;  -- writes of each cross-domain phase
    constant NEVER        : integer := integer'high;  -- a countdown that does not run

    function larger(a, b : integer) return integer is
    begin
        if a > b then
            return a;
        end if;
        return b;
    end function larger;

    constant LANES : natural := larger(PER_A, PER_B);  -- narrow words per wide word

    -- The phases, in order.
    constant P_POWER_UP   : natural := 0;
    constant P_WRITE_ALL  : natural := 1;
    constant P_FIRST_LAST : natural := 2;
    constant P_LANES      : natural := 3;
    constant P_CROSS      : natural := 4;   -- to 9, one per clock setting
    constant P_RESET      : natural := 10;
    constant P_RANDOM     : natural := 11;  -- to 16, one per clock setting
    constant P_END        : natural := 17;

    function phase_name(p : natural) return string is
    begin
        case p is
            when P_POWER_UP => return "power-up";
            when P_WRITE_ALL => return "write-all/read-all";
            when P_FIRST_LAST => return "first/last words";
            when P_LANES => return "lanes";
            when P_RESET => return "reset during reads";
            when others =>
                if p < P_RESET then
                    return "cross-domain";
                end if;
                return "random";
        end case;
    end function phase_name;

    function clocks_name(setting : natural) return string is
    begin
        case setting is
            when 0 => return "clka 44, clkb 36";
            when 1 => return "clka 36, clkb 60";
            when 2 => return "clka 40, clkb 40, together";
            when 3 => return "clka 40, clkb 40, clkb 4 later";
            when 4 => return "clka 40, clkb 40, clkb 4 earlier";
            when 5 => return "both 24 to 64 at random";
            when others => return "clka 400, clkb 36";
        end case;
    end function clocks_name;

    function point_name(p : natural) return string is
    begin
        case p is
            when 0 => return "the rising edge of clkb";
            when 1 => return "the falling edge of clkb";
            when 2 => return "the rising edge of clka";
            when 3 => return "the falling edge of clka";
            when 4 => return "port B's input change";
            when 5 => return "port A's input change";
            when others => return "power-up";
        end case;
    end function point_name;

    -- Hexadecimal digits of v, "x" for a digit with a bit other than 0 or 1.
    function hex(v : std_logic_vector) return string is
        constant DIGITS : string(1 to 16) := "0123456789abcdef";
        constant N      : natural := (v'length + 3) / 4;
        variable padded : std_logic_vector(4 * N - 1 downto 0) := (others => '0');
        variable nibble : std_logic_vector(3 downto 0);
        variable text   : string(1 to N);
    begin
        padded(v'length - 1 downto 0) := v;
        for i in 0 to N - 1 loop
            nibble := padded(4 * (N - i) - 1 downto 4 * (N - i - 1));
            if is_x(nibble) then
                text(i + 1) := 'x';
            else
                text(i + 1) := DIGITS(to_integer(unsigned(nibble)) + 1);
            end if;
        end loop;
        return text;
    end function hex;

    function bit_char(b : std_logic) return string is
    begin
        case b is
            when '0' | 'L' => return "0";
            when '1' | 'H' => return "1";
            when 'Z' => return "z";
            when others => return "x";
        end case;
    end function bit_char;
@INIT_TABLE@
    signal clka   : std_logic := '0';
    signal clkb   : std_logic := '0';
    signal din    : std_logic_vector(WIDTH_A - 1 downto 0) := (others => '0');
    signal ada    : std_logic_vector(AW_A - 1 downto 0) := (others => '0');
    signal cea    : std_logic := '0';
    signal reseta : std_logic := '0';
    signal oce    : std_logic := '0';
    signal dout   : std_logic_vector(WIDTH_B - 1 downto 0);
    signal adb    : std_logic_vector(AW_B - 1 downto 0) := (others => '0');
    signal ceb    : std_logic := '0';
    signal resetb : std_logic := '0';
begin
    uut : entity work.@MODULE@
        port map (
            din => din, ada => ada, clka => clka, cea => cea, reseta => reseta, oce => oce,
            dout => dout, adb => adb, clkb => clkb, ceb => ceb, resetb => resetb);

    -- The clocks, the stimulus and the reference model, in one process.
    stimulus : process
        type model_mem_t is array (0 to NARROW_DEPTH - 1) of std_logic_vector(NARROW - 1 downto 0);
        type flags_t is array (natural range <>) of boolean;
        variable model_mem  : model_mem_t := (others => (others => '0'));
        variable model_read : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');
        variable model_out  : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');
        variable tag_read   : integer := -1;  -- the port B address each register holds; -1: none
        variable tag_out    : integer := -1;
        variable expected   : std_logic_vector(WIDTH_B - 1 downto 0);
        variable word_b     : std_logic_vector(WIDTH_B - 1 downto 0);
        variable tag        : integer;
        -- Coverage.
        variable written    : flags_t(0 to DEPTH_A - 1) := (others => false);
        variable was_read   : flags_t(0 to DEPTH_B - 1) := (others => false);
        variable writes, reads, resets, nonzero, fresh : natural := 0;
        variable random_writes, random_reads, written_count, read_count : natural := 0;
        variable last_write : integer := -1;  -- port A address of the latest write; -1: none
        variable wrote_since_b : boolean := false;  -- a write since the latest rising clkb edge
        variable fresh_first : integer := 0;  -- its narrow words
        variable fresh_last : integer := -1;
        -- The pseudo-random generator: xorshift32 (Marsaglia 2003), shifts 13,
        -- 17, 5, from SEED + 1, the first 16 values dropped; n-way choices are
        -- the low 31 bits modulo n. The Verilog bench uses the same generator.
        variable rng : unsigned(31 downto 0);
        -- The clocks: countdowns (ns) to each one's next rising and falling
        -- edge and to the next change of its port's inputs. Edges fall on
        -- multiples of 4 ns, input changes 2 ns away from them.
        variable period_a, high_a, period_b, high_b : natural;
        variable jitter : boolean;
        variable rise_a, fall_a, change_a, rise_b, fall_b, change_b : integer;
        variable cycle_a, cycle_b : natural := 0;  -- rising edges so far
        variable set_a, set_b : boolean;  -- the port's inputs are set for its next edge
        variable stopping : boolean;  -- the clocks stop at their falling edge
        variable setting, point : natural;
        variable past : boolean;  -- dout is compared after the events, not before
        -- The phase and its progress: each port works through the phase's
        -- steps, port B's step n after port A's step n, port A's step n+1
        -- after port B's.
        variable phase, steps, step_a, step_b, op_a, op_b, tail_b, count, v, w : integer;
        variable failed : boolean;
        -- The inputs.
        variable v_din : std_logic_vector(WIDTH_A - 1 downto 0) := (others => '0');
        variable v_ada : unsigned(AW_A - 1 downto 0) := (others => '0');
        variable v_adb : unsigned(AW_B - 1 downto 0) := (others => '0');
        variable din_wide : unsigned(WIDTH_A + 30 downto 0) := (others => '0');
        variable ada_wide : unsigned(AW_A + 30 downto 0) := (others => '0');
        variable v_cea, v_reseta, v_oce, v_ceb, v_resetb : std_logic := '0';
        variable l : line;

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

// Writes a word as a VHDL bit string literal, X followed by quoted hexadecimal digits. Such a
// literal stands for exactly four bits per digit, leading zeros included, so X"0f" is 8 bits long
// and X"f" only 4. VHDL does not stretch or cut it to fit its target, so width has to be a
// multiple of 4 and equal to the length of the vector that receives the literal. initTable meets
// this by passing the padded width with which it also declares the record's word element.
std::string hexLiteral(const PackedWords::Word& word, std::int64_t width)
{
    // The bit string form is needed because a memory word can be wider than a VHDL integer: a
    // based number such as 16#ff# is an integer, with 32 bits in common simulators, and would also
    // need a conversion to become a vector. Addresses are plain naturals, which is why the table
    // writes those as based numbers instead.
    return "X\"" + hexDigits(word, width) + "\"";
}

// The table of initialization words: one record per word of the matched
// port, its word padded to whole hexadecimal digits.
std::string initTable(const TestbenchModel& model, const BenchShape& s)
{
    // Rounds the word width up to the next multiple of 4. A width of 9 gives (9 + 3) / 4 = 3
    // digits and so 12 bits, declared as 11 downto 0; a width of 8 gives 11 / 4 = 2 digits and
    // stays at 8. Only the record's word element uses the padded width. INIT_W keeps the true
    // width, so PER_INIT is not affected, and the loading loop stops below bit INIT_W, which
    // leaves the padding bits at the top out of the reference memory.
    const std::int64_t padded = 4 * ((s.initWidth + 3) / 4);
    // The digit count comes from the address width of the whole table, not from the single
    // address, so every entry is formatted with the same setting and the columns can line up. It
    // affects only the look of the numbers: leading zeros in a based literal do not change its
    // value.
    const int digits = hexDigitsFor(s.initAddressBits);
    // The declarations go into the architecture's declarative part at INIT_TABLE, a mark that
    // stands alone on its line. The leading newline, and the one the last entry ends with, set the
    // block off by an empty line on each side. VHDL wants a name declared before its use, so the
    // mark has to stay below the constant NARROW, from which PER_INIT is computed. INIT_WORDS,
    // PER_INIT and the elements address and word are also used by kInitLoad, so a renaming must be
    // made in both texts. The choice between port A and port B here only words the comment.
    std::string out =
        "\n    -- The initialization file's words, as words of "
        + std::string(model.initMatch == InitMatch::PortA ? "port A" : "port B") + ".\n"
        "    constant INIT_W   : natural := " + std::to_string(s.initWidth) + ";\n"
        "    constant PER_INIT : natural := INIT_W / NARROW;\n"
        "    type init_entry_t is record\n"
        "        address : natural;\n"
        "        word    : std_logic_vector(" + std::to_string(padded - 1) + " downto 0);\n"
        "    end record;\n"
        "    type init_table_t is array (natural range <>) of init_entry_t;\n"
        "    constant INIT_WORDS : init_table_t := (\n";
    // At least one word is required. The aggregate opened by the text above is closed by the last
    // entry's ending, so with a count of 0 no entry would close it. writeVhdlTestbench keeps to
    // this by calling the function only for a list that is not empty.
    const std::size_t count = model.initWords.size();
    // Entries keep the order of the list, but each carries its own address, so the list may skip
    // addresses: the reference memory starts as all zeros, and a word that is not listed is
    // expected to read as 0. The bench assigns the entries in the same order, so if an address
    // occurred twice, the later entry would decide the expected value.
    for (std::size_t i = 0; i < count; ++i) {
        // An entry with address digits 05 and word digits 1ff becomes (16#05#, X"1ff"), followed
        // by a comma, or by the parenthesis and semicolon that end the constant if it is the last.
        // When it is the only entry, it is written 0 => (16#05#, X"1ff"), because VHDL reads a
        // single positional element in parentheses as a parenthesized expression and not as an
        // array of one element.
        const PackedWords::Word word = model.initWords[i];
        // One entry needs named association; more take positional association.
        out += std::string("        ") + (count == 1 ? "0 => " : "") + "(16#"
               + hexNumber(word.address, digits) + "#, " + hexLiteral(word, padded) + ")"
               + (i + 1 < count ? ",\n" : ");\n");
    }
    // The array type has no fixed bounds, so the constant takes its range from the aggregate: 0 to
    // count - 1 for positional entries and 0 to 0 for the single named one. The loading loop runs
    // over INIT_WORDS'range and so follows the table's length without a separate count.
    return out;
}

// Copies the table into the reference memory, cutting each word into PER_INIT narrow words with
// the lowest bits first, the same order in which the bench splits port words. With INIT_W 32 and
// NARROW 8, PER_INIT is 4: the entry for address 3 fills narrow words 12 to 15, and k = 1 takes
// bits 15 downto 8 into word 13. The loop has to run before the power-up phase, which reads every
// port B word before port A writes any. The text ends in a newline because its mark shares a line
// with the clear_registers call that follows it.
const char kInitLoad[] = R"(        for e in INIT_WORDS'range loop
            for k in 0 to PER_INIT - 1 loop
                model_mem(INIT_WORDS(e).address * PER_INIT + k) :=
                    INIT_WORDS(e).word((k + 1) * NARROW - 1 downto k * NARROW);
            end loop;
        end loop;
)";

} // namespace

// Returns the complete bench source as one string and writes no file itself; the file names formed
// here appear only in the run instructions. The sizes are worked out first because the table of
// initial words and the common fields both depend on them, and the fields must be complete before
// the template is filled. The bench runs through ports named din, ada, clka, cea, reseta, oce,
// dout, adb, clkb, ceb and resetb, so the module it instantiates must have exactly these.
std::string writeVhdlTestbench(const TestbenchModel& model)
{
    // All sizes come from this one shape, so the constants in the template and the layout of the
    // initial words agree. The bench counts memory in words of the narrower port. With port A 8
    // bits and port B 32 bits wide, NARROW is 8, PER_A is 1 and PER_B is 4: a write to port A
    // address 6 changes narrow word 6, which port B sees in its word 6 / 4 = 1, as bits 23 downto
    // 16. The divisions are exact only when the wider width is a multiple of the narrower.
    const BenchShape s = benchShape(model);
    // One name serves both the template's fields and the run commands. The simulator is told by
    // name which entity to elaborate, so the printed command works only as long as it names the
    // entity the bench declares.
    const std::string top = testbenchTopName(model);
    // Both file names derive from model.fileName, so the printed commands assume that the module
    // and the bench lie in the directory where the commands are run. The bench's name comes from
    // the shared helper, which is told the language.
    const std::string moduleFile = model.fileName + ".vhd";
    const std::string benchFile = testbenchFileName(model.fileName, HdlLanguage::Vhdl);
    // The module's file comes first because the bench instantiates entity work.<module> directly,
    // and that entity must be analysed before a unit that refers to it. Analysis and run need the
    // same --std, as GHDL keeps a separate library for each standard. The -g options set the
    // bench's two generics: with CYCLES = 20000, five random phases get 20000 / 6 = 3333 clkb
    // cycles and the last gets 20000 - 16665 = 3335. No stop time is needed, since the process
    // that drives the clocks finishes in a plain wait.
    const std::vector<std::string> run = {
        "ghdl -a --std=08 " + moduleFile + " " + benchFile,
        "ghdl --elab-run --std=08 " + top,
        "(or --std=93 in both commands)",
        "Other values: ghdl --elab-run --std=08 " + top + " -gCYCLES=20000 -gSEED=7"};

    // The words are used only if the model declares initial contents and the list holds at least
    // one word, because a table without entries cannot be written in this form. In every other
    // case both inserts are empty and the reference memory keeps its initial zeros. The power-up
    // phase then still reads the whole of port B, but expects 0 from every address.
    const bool init = model.hasInit && !model.initWords.empty();
    // The last two arguments are the spellings of true and false for this language; VHDL does not
    // accept 0 or 1 for a boolean constant such as PIPELINE or ASYNC_RESET. PIPELINE selects which
    // model register dout is compared with. At a rising clkb edge the output register takes the
    // old read register before that one loads, so a read at one edge reaches dout at the next edge
    // with oce high; the reverse order would lose that cycle. ASYNC_RESET makes the model clear as
    // soon as resetb goes high instead of at the next clkb edge.
    BenchFields fields = commonFields(model, s, top, "true", "false");
    // These two marks exist in addition to the common ones and get a value even without initial
    // contents, so that an empty string takes the mark out of the text. An empty INIT_TABLE leaves
    // one blank line, and an empty INIT_LOAD leaves the clear_registers line with its usual
    // indentation. Both branches of each choice are made std::string because a conditional
    // expression needs one common type, and kInitLoad is a character array.
    fields.insert(fields.end(), {{"INIT_TABLE", init ? initTable(model, s) : std::string()},
                                 {"INIT_LOAD", init ? std::string(kInitLoad) : std::string()}});
    // The filled text relies on the template's time grid: clock edges fall on multiples of 4 ns,
    // input changes 2 ns off them, and the second comparison 1 ns after each event. For a period
    // of 36 the high time is 36 / 8 * 4 = 16 and the inputs change 2 to 34 ns after the rising
    // edge, before the next one. When both clocks rise together, the model serves the read before
    // the write, and an access whose words would overlap the other port's is dropped. New periods
    // must stay multiples of 4 to keep these distances.
    const std::string body = filledIn(kBench, fields);
    // The header is put in front after the marks are filled, so names and commands in it do not
    // pass through the substitution. It carries the run commands as VHDL comments, which keeps the
    // result a single file that can be analysed as it stands.
    return commentBlock(benchDescription(model, run), "--") + body;
}

} // namespace rsdp
