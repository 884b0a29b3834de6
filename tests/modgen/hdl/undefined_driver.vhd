-- Drives one generated rSDP module from a vector file and logs its dout, for
-- the comparison of simulators on the reads that the module leaves
-- undefined (GHDL, VHDL-93 and VHDL-2008). The vector file and the timing
-- are those of undefined_driver.v, in ns; the log lines go to the standard
-- output: "<NAME> <cycle> <dout in binary>", then "<NAME> RESULT cycles=<n>".
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;
use work.vector_text.all;

entity undefined_driver is
    generic (
        NAME    : string;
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
end entity undefined_driver;

architecture sim of undefined_driver is
begin
    process
        file vectors_file : text;
        variable status   : file_open_status;
        variable l, o     : line;
        variable ok, good : boolean;
        variable blank    : character;
        variable pulse_a, pulse_b, order : integer;
        variable v_cea, v_ceb, v_oce, v_resetb : std_logic;
        variable v_ada    : std_logic_vector(AWA - 1 downto 0);
        variable v_din    : std_logic_vector(WA - 1 downto 0);
        variable v_adb    : std_logic_vector(AWB - 1 downto 0);
        variable cycle    : natural := 0;
    begin
        file_open(status, vectors_file, VECTORS, read_mode);
        if status /= open_ok then
            write(o, NAME & " RESULT cannot open " & VECTORS);
            writeline(output, o);
            wait;
        end if;
        while not endfile(vectors_file) loop
            readline(vectors_file, l);
            ok := true;
            read(l, pulse_a, good);
            ok := ok and good;
            read(l, pulse_b, good);
            ok := ok and good;
            read(l, order, good);
            ok := ok and good;
            read(l, blank);
            read_bit(l, v_cea, ok);
            read_bits(l, v_ada, ok);
            read_bits(l, v_din, ok);
            read_bit(l, v_ceb, ok);
            read_bits(l, v_adb, ok);
            read_bit(l, v_oce, ok);
            read_bit(l, v_resetb, ok);
            if not ok then
                write(o, NAME & " RESULT bad vector line after cycle " & integer'image(cycle));
                writeline(output, o);
                wait;
            end if;
            cea <= v_cea; ada <= v_ada; din <= v_din;
            ceb <= v_ceb; adb <= v_adb; oce <= v_oce; resetb <= v_resetb;
            wait for 2 ns;
            if order = 0 and pulse_a /= 0 then
                clka <= '1';
            end if;
            wait for 2 ns;
            case order is
                when 0 =>
                    if pulse_b /= 0 then
                        clkb <= '1';
                    end if;
                when 1 =>
                    clka <= '1';
                    clkb <= '1';
                when 2 =>
                    clka <= '1';
                    wait for 0 ns;
                    clkb <= '1';
                when others =>
                    clkb <= '1';
                    wait for 0 ns;
                    clka <= '1';
            end case;
            wait for 2 ns;
            clka <= '0';
            clkb <= '0';
            wait for 2 ns;
            write(o, NAME & " " & integer'image(cycle) & " " & image(dout));
            writeline(output, o);
            wait for 2 ns;
            cycle := cycle + 1;
        end loop;
        write(o, NAME & " RESULT cycles=" & integer'image(cycle));
        writeline(output, o);
        wait;
    end process;
end architecture sim;
