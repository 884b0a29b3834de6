-- Drives one generated rSDP module from a vector file and checks its dout
-- (GHDL). The vector file is the one the Verilog bench tb_rsdp.v reads: one
-- cycle of 10 ns per line, binary fields separated by one blank,
--   pulse_a pulse_b cea ada din ceb adb oce resetb reseta dout_mid dout_end
-- with the same timing: inputs at +0, clka at +2, dout_mid checked at +3,
-- clkb at +4, dout_end checked at +8. When the file is done it reports
-- "<NAME> RESULT errors=<n> cycles=<n>" and stops its clocks.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;
use work.vector_text.all;

entity rsdp_tb_driver is
    generic (
        NAME   : string;
        VECTORS : string;
        WA      : positive;
        WB      : positive;
        AWA     : positive;
        AWB     : positive
    );
    port (
        din    : out std_logic_vector(WA - 1 downto 0) := (others => '0');
        ada    : out std_logic_vector(AWA - 1 downto 0) := (others => '0');
        clka   : out std_logic := '0';
        cea    : out std_logic := '0';
        reseta : out std_logic := '0';
        oce    : out std_logic := '0';
        dout   : in  std_logic_vector(WB - 1 downto 0);
        adb    : out std_logic_vector(AWB - 1 downto 0) := (others => '0');
        clkb   : out std_logic := '0';
        ceb    : out std_logic := '0';
        resetb : out std_logic := '0'
    );
end entity rsdp_tb_driver;

architecture sim of rsdp_tb_driver is
    constant MAX_REPORTS : natural := 10;
begin
    process
        file vectors_file : text;
        variable status   : file_open_status;
        variable l        : line;
        variable ok       : boolean;
        variable pulse_a, pulse_b, v_cea, v_ceb, v_oce, v_resetb, v_reseta : std_logic;
        variable v_ada    : std_logic_vector(AWA - 1 downto 0);
        variable v_din    : std_logic_vector(WA - 1 downto 0);
        variable v_adb    : std_logic_vector(AWB - 1 downto 0);
        variable mid, fin : std_logic_vector(WB - 1 downto 0);
        variable cycles   : natural := 0;
        variable errors   : natural := 0;

        procedure check(expected : std_logic_vector; moment : string) is
        begin
            if dout /= expected then
                if errors < MAX_REPORTS then
                    report NAME & " MISMATCH cycle " & integer'image(cycles) & " (" & moment
                           & "): dout=" & image(dout) & " expected " & image(expected);
                end if;
                errors := errors + 1;
            end if;
        end procedure check;
    begin
        file_open(status, vectors_file, VECTORS, read_mode);
        if status /= open_ok then
            report NAME & " RESULT cannot open " & VECTORS;
            wait;
        end if;
        while not endfile(vectors_file) loop
            readline(vectors_file, l);
            ok := true;
            read_bit(l, pulse_a, ok);
            read_bit(l, pulse_b, ok);
            read_bit(l, v_cea, ok);
            read_bits(l, v_ada, ok);
            read_bits(l, v_din, ok);
            read_bit(l, v_ceb, ok);
            read_bits(l, v_adb, ok);
            read_bit(l, v_oce, ok);
            read_bit(l, v_resetb, ok);
            read_bit(l, v_reseta, ok);
            read_bits(l, mid, ok);
            read_bits(l, fin, ok);
            if not ok then
                report NAME & " RESULT bad vector line after cycle " & integer'image(cycles);
                wait;
            end if;
            cea <= v_cea; ada <= v_ada; din <= v_din; reseta <= v_reseta;
            ceb <= v_ceb; adb <= v_adb; oce <= v_oce; resetb <= v_resetb;
            wait for 2 ns;
            clka <= pulse_a;
            wait for 1 ns;
            check(mid, "mid");
            wait for 1 ns;
            clkb <= pulse_b;
            wait for 1 ns;
            clka <= '0';
            wait for 2 ns;
            clkb <= '0';
            wait for 1 ns;
            check(fin, "end");
            wait for 2 ns;
            cycles := cycles + 1;
        end loop;
        report NAME & " RESULT errors=" & integer'image(errors) & " cycles="
               & integer'image(cycles);
        wait;
    end process;
end architecture sim;
