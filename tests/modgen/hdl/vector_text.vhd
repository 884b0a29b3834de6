-- The text of the drivers' vector files and logs (rsdp_tb_driver.vhd,
-- undefined_driver.vhd): binary fields separated by one blank.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;

package vector_text is
    -- The bits of v as binary digits ('X', 'U', 'Z' and the others as themselves).
    function image(v : std_logic_vector) return string;
    -- Reads v'length binary digits and the blank after them, if any; ok
    -- becomes false on a short line or a character that is no binary digit.
    procedure read_bits(l : inout line; v : out std_logic_vector; ok : inout boolean);
    procedure read_bit(l : inout line; b : out std_logic; ok : inout boolean);
end package vector_text;

package body vector_text is
    function image(v : std_logic_vector) return string is
        variable s : string(1 to v'length);
        variable k : positive := 1;
    begin
        for i in v'range loop
            s(k) := std_logic'image(v(i))(2);
            k := k + 1;
        end loop;
        return s;
    end function image;

    procedure read_bits(l : inout line; v : out std_logic_vector; ok : inout boolean) is
        variable digits : string(1 to v'length);
        variable k      : positive := 1;
        variable blank  : character;
        variable good   : boolean;
    begin
        read(l, digits, good);
        ok := ok and good;
        for i in v'range loop
            case digits(k) is
                when '0' => v(i) := '0';
                when '1' => v(i) := '1';
                when others => v(i) := 'X'; ok := false;
            end case;
            k := k + 1;
        end loop;
        if l'length > 0 then
            read(l, blank);
        end if;
    end procedure read_bits;

    procedure read_bit(l : inout line; b : out std_logic; ok : inout boolean) is
        variable v : std_logic_vector(0 downto 0);
    begin
        read_bits(l, v, ok);
        b := v(0);
    end procedure read_bit;
end package body vector_text;
