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
use ieee.math_real.all;
use std.textio.all;

entity @TOP@ is
    generic (
        CYCLES : positive := @CYCLES@;  -- clock cycles to run
        SEED   : natural := @SEED@);    -- seed of the random stimulus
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
    constant HOT          : natural := @HOT@;  -- most accesses go to model words 0 .. HOT-1
    constant HOT_A        : natural := HOT / PER_A;
    constant HOT_B        : natural := HOT / PER_B;

    function smaller(a, b : integer) return integer is
    begin
        if a < b then
            return a;
        end if;
        return b;
    end function smaller;

    -- First a sweep of reads, without writes, over the power-up content.
    constant SWEEP  : natural := smaller(smaller(DEPTH_B, 1024), CYCLES / 4);
    constant STRIDE : natural := DEPTH_B / (SWEEP + 1 - smaller(SWEEP, 1));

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
@INIT_TABLE@
    signal clk    : std_logic := '0';
    signal done   : boolean := false;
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
            din => din, ada => ada, clka => clk, cea => cea, reseta => reseta, oce => oce,
            dout => dout, adb => adb, clkb => clk, ceb => ceb, resetb => resetb);

    clock : process
    begin
        while not done loop
            wait for 5 ns;
            clk <= '1';
            wait for 5 ns;
            clk <= '0';
        end loop;
        wait;
    end process clock;

    -- The stimulus and the reference model.
    stimulus : process
        type model_mem_t is array (0 to NARROW_DEPTH - 1) of std_logic_vector(NARROW - 1 downto 0);
        variable model_mem  : model_mem_t := (others => (others => '0'));
        variable model_read : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');
        variable model_out  : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');
        variable tag_read   : integer := -1;  -- the port B address each register holds; -1: none
        variable tag_out    : integer := -1;
        variable expected   : std_logic_vector(WIDTH_B - 1 downto 0);
        variable tag        : integer;
        variable cycle      : natural := 0;
        variable seed1      : positive := SEED mod 2147483562 + 1;
        variable seed2      : positive := SEED mod 2147483398 + 1;
        variable r          : real;
        variable a, b       : natural;
        variable v_din      : std_logic_vector(WIDTH_A - 1 downto 0);
        variable v_ada      : unsigned(AW_A - 1 downto 0);
        variable v_cea, v_ceb, v_oce, v_resetb : std_logic;
        variable l          : line;

        -- A random number from 0 to n-1.
        procedure pick(n : positive; value : out natural) is
            variable v : natural;
        begin
            uniform(seed1, seed2, r);
            v := integer(trunc(r * real(n)));
            if v >= n then
                v := n - 1;
            end if;
            value := v;
        end procedure pick;

        function bit_of(n : natural) return std_logic is
        begin
            if n = 0 then
                return '0';
            end if;
            return '1';
        end function bit_of;

        procedure clear_registers is
        begin
            model_read := (others => '0');
            model_out := (others => '0');
            tag_read := -1;
            tag_out := -1;
        end procedure clear_registers;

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
                write(l, string'("FAIL: cycle "));
                write(l, integer'image(cycle));
                write(l, string'(", address "));
                if tag < 0 then
                    write(l, string'("-"));
                else
                    write(l, integer'image(tag));
                end if;
                write(l, string'(", expected ") & hex(expected) & string'(", got ") & hex(dout));
                writeline(output, l);
                assert false report "the test bench found a mismatch" severity failure;
            end if;
        end procedure check;
    begin
@INIT_LOAD@        for c in 0 to CYCLES - 1 loop
            cycle := c;
            -- The inputs for the rising edge ahead.
            if c < SWEEP then
                v_cea := '0';
                v_ceb := '1';
                v_oce := '1';
                v_resetb := '0';
                reseta <= '0';
                adb <= std_logic_vector(to_unsigned(c * STRIDE, AW_B));
                b := c * STRIDE;
            else
                pick(4, a);
                v_cea := bit_of(a);
                pick(8, a);
                if a = 0 then  -- anywhere, beyond DEPTH_A too
                    for i in 0 to AW_A - 1 loop
                        pick(2, a);
                        v_ada(i) := bit_of(a);
                    end loop;
                else
                    pick(HOT_A, a);
                    v_ada := to_unsigned(a, AW_A);
                end if;
                for i in 0 to WIDTH_A - 1 loop
                    pick(2, a);
                    v_din(i) := bit_of(a);
                end loop;
                pick(4, a);
                v_ceb := bit_of(a);
                pick(4, a);
                if a = 0 then
                    pick(DEPTH_B, b);
                else
                    pick(HOT_B, b);
                end if;
                pick(4, a);
                v_oce := bit_of(a);
                pick(2, a);
                reseta <= bit_of(a);
                pick(16, a);
                if a = 0 then
                    v_resetb := '1';
                else
                    v_resetb := '0';
                end if;
                -- A read of a word written at the same edge is undefined: no such write.
                a := to_integer(v_ada);
                if v_cea = '1' and v_ceb = '1' and a < DEPTH_A
                    and a * PER_A <= b * PER_B + PER_B - 1
                    and b * PER_B <= a * PER_A + PER_A - 1 then
                    v_cea := '0';
                end if;
                din <= v_din;
                ada <= std_logic_vector(v_ada);
                adb <= std_logic_vector(to_unsigned(b, AW_B));
            end if;
            cea <= v_cea;
            ceb <= v_ceb;
            oce <= v_oce;
            resetb <= v_resetb;
            if ASYNC_RESET and v_resetb = '1' then
                clear_registers;
            end if;
            wait for 1 ns;
            check;
            wait until rising_edge(clk);
            -- The edge: reset, or the output register and then the read
            -- register load; the write is independent of both.
            if v_resetb = '1' then
                clear_registers;
            else
                if v_oce = '1' then
                    model_out := model_read;
                    tag_out := tag_read;
                end if;
                if v_ceb = '1' then
                    for k in 0 to PER_B - 1 loop
                        model_read((k + 1) * NARROW - 1 downto k * NARROW) :=
                            model_mem(b * PER_B + k);
                    end loop;
                    tag_read := b;
                end if;
            end if;
            if v_cea = '1' and to_integer(v_ada) < DEPTH_A then
                for k in 0 to PER_A - 1 loop
                    model_mem(to_integer(v_ada) * PER_A + k) :=
                        v_din((k + 1) * NARROW - 1 downto k * NARROW);
                end loop;
            end if;
            wait until falling_edge(clk);
        end loop;
        cycle := CYCLES;
        wait for 1 ns;
        check;
        write(l, string'("PASS"));
        writeline(output, l);
        done <= true;
        wait;
    end process stimulus;
end architecture sim;
)";

std::string hexLiteral(const PackedWords::Word& word, std::int64_t width)
{
    return "X\"" + hexDigits(word, width) + "\"";
}

// The table of initialization words: one record per word of the matched
// port, its word padded to whole hexadecimal digits.
std::string initTable(const TestbenchModel& model, const BenchShape& s)
{
    const std::int64_t padded = 4 * ((s.initWidth + 3) / 4);
    const int digits = hexDigitsFor(s.initAddressBits);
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
    const std::size_t count = model.initWords.size();
    for (std::size_t i = 0; i < count; ++i) {
        const PackedWords::Word word = model.initWords[i];
        // One entry needs named association; more take positional association.
        out += std::string("        ") + (count == 1 ? "0 => " : "") + "(16#"
               + hexNumber(word.address, digits) + "#, " + hexLiteral(word, padded) + ")"
               + (i + 1 < count ? ",\n" : ");\n");
    }
    return out;
}

const char kInitLoad[] = R"(        for e in INIT_WORDS'range loop
            for k in 0 to PER_INIT - 1 loop
                model_mem(INIT_WORDS(e).address * PER_INIT + k) :=
                    INIT_WORDS(e).word((k + 1) * NARROW - 1 downto k * NARROW);
            end loop;
        end loop;
)";

} // namespace

std::string writeVhdlTestbench(const TestbenchModel& model)
{
    const BenchShape s = benchShape(model);
    const std::string top = testbenchTopName(model);
    const std::string moduleFile = model.fileName + ".vhd";
    const std::string benchFile = testbenchFileName(model.fileName, HdlLanguage::Vhdl);
    const std::vector<std::string> run = {
        "ghdl -a --std=08 " + moduleFile + " " + benchFile,
        "ghdl --elab-run --std=08 " + top,
        "(or --std=93 in both commands)",
        "Other values: ghdl --elab-run --std=08 " + top + " -gCYCLES=20000 -gSEED=7"};

    const bool init = model.hasInit && !model.initWords.empty();
    BenchFields fields = commonFields(model, s, top, "true", "false");
    fields.insert(fields.end(), {{"INIT_TABLE", init ? initTable(model, s) : std::string()},
                                 {"INIT_LOAD", init ? std::string(kInitLoad) : std::string()}});
    const std::string body = filledIn(kBench, fields);
    return commentBlock(benchDescription(model, run), "--") + body;
}

} // namespace rsdp
