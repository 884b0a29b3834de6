#include "testbench/benchparts.h"

namespace rsdp::vhdlbench {

// The start of the bench, VHDL-93 so that it also analyses as VHDL-2008:
// the entity and its generics, the instance's numbers, the phases' numbers
// and names, the text of values in messages; "@INIT_TABLE@" for the
// initialization words (vhdlbenchinit.cpp); the module's signals and the
// module under test; the state of the process that runs the bench: the
// reference model (the memory as narrow words, a port word j of r narrow
// words being narrow words j*r ... j*r+r-1, the first in the least
// significant bits), the coverage, the generator, the clocks and the inputs.
const char kDeclarations[] = R"(library ieee;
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
)";

} // namespace rsdp::vhdlbench
