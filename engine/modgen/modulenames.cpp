#include "modgen/modulenames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace rsdp {

const char* const kPortNames[11] = {"din",  "ada", "clka", "cea",  "reseta", "oce",
                                    "dout", "adb", "clkb", "ceb",  "resetb"};

namespace {

// Names that the VHDL module and its template declare or use besides the
// ports, lower case. An entity of one of these names would hide or clash
// with it (VHDL compares names without regard to case).
constexpr std::array<std::string_view, 77> kVhdlUsedNames = {
    "a_address", "b_address", "beyond", "boolean", "character", "choose", "condition", "content",
    "d", "depth_a", "depth_b", "digit", "digits", "hex", "hex_byte", "hex_byte_t", "hex_bytes",
    "hi", "i", "ieee", "in_simulation", "integer", "last", "lo", "mem", "mem_t", "natural", "no",
    "now", "numeric_std", "out_data", "output_register", "power_up", "power_up_text",
    "power_up_text_t", "ram", "ram_style", "ratio", "ratio_bits", "read_address", "read_at",
    "read_data", "read_port", "rising_edge", "row", "rtl", "simulation_storage", "std",
    "std_logic", "std_logic_1164", "std_logic_vector", "string", "synthesis_storage", "table",
    "time", "to_integer", "to_unsigned", "undefined_count", "undefined_known", "undefined_next",
    "undefined_read", "undefined_reads", "undefined_warnings", "undefined_word", "undefined_x",
    "unsigned", "value", "width_a", "width_b", "word", "words_per_line", "work", "write_port",
    "written_address", "written_at", "written_before", "yes",
};

std::string lowerCase(const std::string& text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

std::string moduleNameProblem(const std::string& name, HdlLanguage language)
{
    std::string problem = identifierProblem(name, language);
    if (!problem.empty() || language == HdlLanguage::Verilog)
        return problem; // Verilog keeps module names apart from all other names
    const std::string lower = lowerCase(name);
    for (const char* port : kPortNames)
        if (lower == port)
            return "\"" + name + "\" is the name of one of the module's ports";
    for (std::string_view used : kVhdlUsedNames)
        if (lower == used)
            return "\"" + name + "\" is a name that the generated VHDL uses";
    return {};
}

} // namespace rsdp
