/*
 * Builds the VHDL text that gives the bench's memory model its starting contents: a constant table
 * of addressed words and the loop that copies them into model_mem, which relies on the table's
 * names INIT_WORDS and PER_INIT.
 */
#include "testbench/benchparts.h"

#include "modgen/hdlliterals.h"

namespace rsdp::vhdlbench {

namespace {

// A VHDL X"..." literal carries four bits per digit, so width must be a multiple of four to match
// the record's word field.
std::string hexLiteral(const PackedWords::Word& word, std::int64_t width)
{
    return "X\"" + hexDigits(word, width) + "\"";
}

} // namespace

// One record per word of the matched port, its word padded to whole
// hexadecimal digits.
std::string initTable(const TestbenchModel& model, const BenchShape& s)
{
    // Rounds up to whole digits: an initWidth of 9 gives 12, so word is declared 11 downto 0.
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

// Splits each word into NARROW-bit slices, lowest first: with INIT_W 32 and NARROW 8, address 3
// fills model_mem 12 to 15. Padding bits above INIT_W are not copied.
const char kInitLoad[] = R"(        for e in INIT_WORDS'range loop
            for k in 0 to PER_INIT - 1 loop
                model_mem(INIT_WORDS(e).address * PER_INIT + k) :=
                    INIT_WORDS(e).word((k + 1) * NARROW - 1 downto k * NARROW);
            end loop;
        end loop;
)";

} // namespace rsdp::vhdlbench
