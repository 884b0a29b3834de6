#include "modgen/vhdlwriter.h"

#include "modgen/hdlliterals.h"

#include <algorithm>
#include <cctype>

namespace rsdp {

namespace {

std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

bool isPowerOfTwo(std::int64_t value) { return (value & (value - 1)) == 0; }

std::string portType(const ModulePort& port)
{
    return port.bus ? "std_logic_vector(" + std::to_string(port.width - 1) + " downto 0)"
                    : "std_logic";
}

// The port clause, indented by `indent`; with comments beside the ports when
// `roles` is set.
std::string portClause(const ModuleModel& model, const std::string& indent, bool roles)
{
    const std::vector<ModulePort> ports = modulePorts(model);
    std::size_t typeWidth = 0;
    for (const ModulePort& port : ports)
        typeWidth = std::max(typeWidth, portType(port).size());
    std::string out = indent + "port (\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const ModulePort& port = ports[i];
        std::string line = indent + "    " + padded(port.name, 6) + " : "
                           + (port.output ? "out " : "in  ") + portType(port)
                           + (i + 1 < ports.size() ? ";" : "");
        if (roles)
            line = padded(line, indent.size() + 19 + typeWidth) + " -- " + port.role;
        out += line + "\n";
    }
    return out + indent + ");\n";
}

// A std_logic_vector literal of `width` bits: X"..." when the width is a
// multiple of 4, else the odd top bits in binary joined to the rest in hex.
std::string vectorLiteral(const std::vector<bool>& bits, std::int64_t width)
{
    const std::int64_t odd = width % 4;
    const std::int64_t hexWidth = width - odd;
    std::string hex;
    if (hexWidth > 0) {
        std::vector<bool> low(bits.begin(),
                              bits.begin() + std::ptrdiff_t(std::min<std::size_t>(
                                                 bits.size(), std::size_t(hexWidth))));
        hex = "X\"" + hexDigits(low, hexWidth) + "\"";
        std::transform(hex.begin(), hex.end(), hex.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
    }
    if (odd == 0)
        return hex;
    const std::string top = "\"" + binaryDigits(bits, hexWidth, odd) + "\"";
    return hexWidth > 0 ? top + " & " + hex : top;
}

struct Constant {
    std::string name;
    std::string value; // a number or an expression of the constants before it
    std::string comment;
};

std::string constants(const std::vector<Constant>& list)
{
    std::vector<std::string> declarations;
    std::size_t width = 0;
    for (const Constant& c : list) {
        declarations.push_back("constant " + padded(c.name, 7) + " : natural := " + c.value + ";");
        width = std::max(width, declarations.back().size());
    }
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out += "    " + padded(declarations[i], width) + " -- " + list[i].comment + "\n";
    return out;
}

// A clocked process on clkb with resetb clearing `target`.
std::string clockedProcess(const ModuleModel& model, const std::string& label,
                           const std::string& target, const std::string& enable,
                           const std::string& load)
{
    const bool async = model.resetMode == ResetMode::Async;
    std::string out = "    " + label + " : process (clkb" + (async ? ", resetb" : "") + ")\n"
                      "    begin\n";
    if (async) {
        out += "        if resetb = '1' then\n"
               "            " + target + " <= (others => '0');\n"
               "        elsif rising_edge(clkb) then\n"
               "            if " + enable + " then\n" + load +
               "            end if;\n"
               "        end if;\n";
    } else {
        out += "        if rising_edge(clkb) then\n"
               "            if resetb = '1' then\n"
               "                " + target + " <= (others => '0');\n"
               "            elsif " + enable + " then\n" + load +
               "            end if;\n"
               "        end if;\n";
    }
    return out + "    end process " + label + ";\n";
}

std::string architecture(const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    const bool guardWrite = !isPowerOfTwo(model.portA.depth);
    // A read beyond depth B is undefined; the guard only keeps the index in range.
    const bool guardRead = !isPowerOfTwo(model.portB.depth);
    const std::string memDepth = wideWrite ? "DEPTH_B" : "DEPTH_A";
    const std::string memWidth = wideWrite ? "WIDTH_B" : "WIDTH_A";

    std::vector<Constant> list = {
        {"DEPTH_A", std::to_string(model.portA.depth), "port A words"},
        {"WIDTH_A", std::to_string(model.portA.width), "port A bits per word"},
        {"DEPTH_B", std::to_string(model.portB.depth), "port B words"},
        {"WIDTH_B", std::to_string(model.portB.width), "port B bits per word"},
    };
    if (model.wide != WidePort::None)
        list.push_back({"RATIO", wideWrite ? "WIDTH_A / WIDTH_B" : "WIDTH_B / WIDTH_A",
                        wideWrite ? "storage words per port A word"
                                  : "storage words per port B word"});

    std::string out = "architecture rtl of " + model.name + " is\n" + constants(list) + "\n";
    out += "    -- The storage: " + memDepth + " words of " + memWidth + " bits";
    if (model.wide != WidePort::None)
        out += std::string(";\n    -- ") + (wideWrite ? "port A" : "port B")
               + " word j is storage words j*RATIO ... j*RATIO+RATIO-1, least significant first";
    out += ".\n";
    out += "    type mem_t is array (0 to " + memDepth + " - 1) of std_logic_vector(" + memWidth
           + " - 1 downto 0);\n";
    if (model.init.empty()) {
        out += "    -- Power-up content: zeros.\n"
               "    signal mem : mem_t := (others => (others => '0'));\n";
    } else {
        out += "    -- Power-up content: the words of the initialization file, others zero.\n"
               "    constant POWER_UP : mem_t := (\n";
        const int digits = hexDigitsFor(model.storage.addressBits);
        for (const StorageWord& word : model.init)
            out += "        16#" + hexNumber(word.address, digits) + "# => "
                   + vectorLiteral(word.bits, model.storage.width) + ",\n";
        out += "        others => (others => '0'));\n"
               "    signal mem : mem_t := POWER_UP;\n";
    }
    out += "    signal read_data : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');\n";
    if (model.pipeline)
        out += "    signal out_data  : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');\n";
    out += "begin\n";

    out += "    -- Port A: at each rising clka edge with cea high, din is stored at ada";
    out += guardWrite ? ";\n    -- writes at or beyond DEPTH_A change nothing.\n" : ".\n";
    out += "    write_port : process (clka)\n"
           "    begin\n"
           "        if rising_edge(clka) then\n";
    out += "            if cea = '1'"
           + std::string(guardWrite ? " and to_integer(unsigned(ada)) < DEPTH_A" : "")
           + " then\n";
    if (wideWrite) {
        out += "                for i in 0 to RATIO - 1 loop\n"
               "                    mem(to_integer(unsigned(ada)) * RATIO + i) <=\n"
               "                        din((i + 1) * WIDTH_B - 1 downto i * WIDTH_B);\n"
               "                end loop;\n";
    } else {
        out += "                mem(to_integer(unsigned(ada))) <= din;\n";
    }
    out += "            end if;\n"
           "        end if;\n"
           "    end process write_port;\n\n";

    out += "    -- Port B: at each rising clkb edge with ceb high, the word at adb is loaded\n"
           "    -- into the read register. resetb clears it";
    out += model.resetMode == ResetMode::Async ? " at once.\n" : " at a rising clkb edge.\n";
    const std::string indent(16, ' '); // inside "if rising_edge" and the enable test
    std::string readLoad;
    if (wideRead) {
        readLoad = indent + "for i in 0 to RATIO - 1 loop\n"
                   + indent + "    read_data((i + 1) * WIDTH_A - 1 downto i * WIDTH_A) <=\n"
                   + indent + "        mem(to_integer(unsigned(adb)) * RATIO + i);\n"
                   + indent + "end loop;\n";
    } else {
        readLoad = indent + "read_data <= mem(to_integer(unsigned(adb)));\n";
    }
    const std::string readEnable =
        guardRead ? "ceb = '1' and to_integer(unsigned(adb)) < DEPTH_B" : "ceb = '1'";
    out += clockedProcess(model, "read_port", "read_data", readEnable, readLoad);

    if (model.pipeline) {
        out += "\n    -- Pipeline: the output register loads the read register when oce is high.\n";
        out += clockedProcess(model, "output_register", "out_data", "oce = '1'",
                              indent + "out_data <= read_data;\n");
        out += "    dout <= out_data;\n";
    } else {
        out += "\n    -- Bypass: dout is the read register; oce has no function.\n"
               "    dout <= read_data;\n";
    }
    return out + "end architecture rtl;\n";
}

} // namespace

std::string writeVhdlModule(const ModuleModel& model)
{
    std::string out = commentBlock(model.description, "--");
    out += "library ieee;\n"
           "use ieee.std_logic_1164.all;\n"
           "use ieee.numeric_std.all;\n\n";
    out += "entity " + model.name + " is\n" + portClause(model, "    ", true) + "end entity "
           + model.name + ";\n\n";
    return out + architecture(model);
}

std::string writeVhdlTemplate(const ModuleModel& model)
{
    const std::vector<ModulePort> ports = modulePorts(model);
    std::string out = commentBlock({"Instantiation template for \"" + model.name + "\"",
                                    "Generated by " + generatorSignature(),
                                    "Paste the component declaration and the instance into the",
                                    "architecture that uses the module."},
                                   "--");
    out += "\n" + std::string(kVhdlComponentMarker) + "\n";
    out += "component " + model.name + "\n" + portClause(model, "    ", false)
           + "end component;\n";
    out += "\n" + std::string(kVhdlInstanceMarker) + "\n";
    out += "-- Each port connects to a signal of the same name:\n";
    for (const ModulePort& port : ports)
        out += "--   signal " + padded(port.name, 6) + " : " + portType(port) + ";\n";
    out += model.name + "_inst : " + model.name + "\n    port map (\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        out += "        " + padded(ports[i].name, 6) + " => " + ports[i].name
               + (i + 1 < ports.size() ? "," : "") + "\n";
    }
    return out + "    );\n";
}

} // namespace rsdp
