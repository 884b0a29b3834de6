#include "modgen/vhdlwriter.h"

#include "modgen/hdlliterals.h"
#include "modgen/undefinedreads.h"

#include <algorithm>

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

struct Constant {
    std::string name;
    std::string value; // a number or an expression of the constants before it
    std::string comment;
};

std::string constants(const std::vector<Constant>& list)
{
    std::vector<std::string> declarations;
    std::size_t nameWidth = 7;
    for (const Constant& c : list)
        nameWidth = std::max(nameWidth, c.name.size());
    std::size_t width = 0;
    for (const Constant& c : list) {
        declarations.push_back("constant " + padded(c.name, nameWidth) + " : natural := " + c.value
                               + ";");
        width = std::max(width, declarations.back().size());
    }
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out += "    " + padded(declarations[i], width) + " -- " + list[i].comment + "\n";
    return out;
}

// The clkb edge and resetb clearing `target`, as statements of a process.
std::string clockedStatement(const ModuleModel& model, const std::string& target,
                             const std::string& enable, const std::string& load)
{
    if (model.resetMode == ResetMode::Async) {
        return "        if resetb = '1' then\n"
               "            " + target + " <= (others => '0');\n"
               "        elsif rising_edge(clkb) then\n"
               "            if " + enable + " then\n" + load +
               "            end if;\n"
               "        end if;\n";
    }
    return "        if rising_edge(clkb) then\n"
           "            if resetb = '1' then\n"
           "                " + target + " <= (others => '0');\n"
           "            elsif " + enable + " then\n" + load +
           "            end if;\n"
           "        end if;\n";
}

// A clocked process on clkb with resetb clearing `target`.
std::string clockedProcess(const ModuleModel& model, const std::string& label,
                           const std::string& target, const std::string& enable,
                           const std::string& load)
{
    const bool async = model.resetMode == ResetMode::Async;
    return "    " + label + " : process (clkb" + (async ? ", resetb" : "") + ")\n"
           "    begin\n" + clockedStatement(model, target, enable, load) +
           "    end process " + label + ";\n";
}

// Storage words per line of the power-up text; each line stays near 64 digits.
std::int64_t wordsPerLine(std::int64_t digits) { return std::max<std::int64_t>(1, 64 / digits); }

// The expression of one storage word of `width` bits from its `digits`
// hexadecimal digits, most significant first, at POWER_UP_TEXT(row)(digit) ...
// (digit + digits - 1): one HEX_BYTE lookup per two digits (one digit alone,
// at the top, when their count is odd), the top lookup cut to the bits the
// word has. Each term on its own line, after the first indented by `indent`.
std::string powerUpWord(std::int64_t width, std::int64_t digits, const std::string& indent)
{
    const auto at = [](std::int64_t offset) {
        return "POWER_UP_TEXT(row)(digit" + (offset ? " + " + std::to_string(offset) : "") + ")";
    };
    const bool single = digits % 2 != 0;
    const std::int64_t topBits = width - 8 * ((digits - 1) / 2);
    std::string out = "HEX_BYTE(" + (single ? std::string("'0'") : at(0)) + ", "
                      + at(single ? 0 : 1) + ")";
    if (topBits < 8)
        out += "(" + std::to_string(topBits - 1) + " downto 0)";
    for (std::int64_t d = single ? 1 : 2; d < digits; d += 2)
        out += "\n" + indent + "& HEX_BYTE(" + at(d) + ", " + at(d + 1) + ")";
    return out;
}

// The power-up content as declarations: without an initialization file, none
// (the storage starts as zeros); with one, every storage word as hexadecimal
// text, decoded once at elaboration by `power_up`. Text and one function keep
// analysis and elaboration linear in the size of the memory, where an
// aggregate of one element per word would not be. The decoder builds each
// word in one statement from a table of digit pairs: GHDL 2.0's synthesis
// keeps every value that a function computes until the function returns, so
// a statement per digit, a conversion or arithmetic per digit would cost it
// memory and time several times those of the whole Verilog module's
// synthesis. The table is indexed by characters and the decoder compares
// none: GHDL 2.0's synthesis cannot evaluate an ordering of enumeration
// values.
void appendPowerUpDeclarations(std::string& out, const ModuleModel& model)
{
    if (model.init.empty()) {
        out += "    -- Power-up content: zeros.\n";
        return;
    }
    const std::int64_t width = model.storage.width;
    const std::int64_t digits = hexDigitsFor(int(width));
    const std::int64_t perLine = wordsPerLine(digits);
    const std::int64_t depth = model.storage.depth;
    const std::int64_t lines = (depth + perLine - 1) / perLine;
    out += "    -- Power-up content: the words of the initialization file, others zero, as\n"
           "    -- hexadecimal text: storage word i is digits i * DIGITS + 1 ... (i + 1) * DIGITS\n"
           "    -- of the text, most significant digit first, split into lines of\n"
           "    -- WORDS_PER_LINE words.\n";
    out += "    constant DIGITS         : natural := " + std::to_string(digits) + ";\n"
           "    constant WORDS_PER_LINE : natural := " + std::to_string(perLine) + ";\n"
           "    type power_up_text_t is array (natural range <>) of string(1 to WORDS_PER_LINE * "
           "DIGITS);\n"
           "    constant POWER_UP_TEXT : power_up_text_t := (\n";
    // One line of text, "        \"DIGITS...\",\n", whose digits each line overwrites.
    const std::string start = lines == 1 ? "        0 => \"" : "        \"";
    std::string line = start + std::string(std::size_t(perLine * digits), '0') + "\",\n";
    // The whole text, and room for the rest of the module after it.
    out.reserve(out.size() + std::size_t(lines) * line.size() + 16384);
    // All lines but the last are laid out as copies of one line of zero words;
    // then each word given is written in place.
    char* const text = appendRepeated(out, line, std::size_t(lines - 1));
    const PackedWords& init = model.init;
    const std::uint64_t laidOut = std::uint64_t((lines - 1) * perLine);
    std::size_t next = 0; // index into init
    for (; next < init.size() && init.address(next) < laidOut; ++next) {
        const std::uint64_t address = init.address(next);
        char* at = text + (address / std::uint64_t(perLine)) * line.size() + start.size()
                   + (address % std::uint64_t(perLine)) * std::uint64_t(digits);
        putHexDigits(at, init.limbs(next), init.limbsPerWord(), width);
    }
    char* digit = &line[start.size()];
    for (std::int64_t w = 0; w < perLine; ++w, digit += digits) {
        const std::uint64_t address = laidOut + std::uint64_t(w);
        if (next < init.size() && init.address(next) == address)
            putHexDigits(digit, init.limbs(next++), init.limbsPerWord(), width);
    }
    out.append(line, 0, line.size() - 3);
    out += "\");\n";
    out += "\n"
           "    -- HEX_BYTE(h, l): the byte of the hexadecimal digits h and l.\n"
           "    type hex_byte_t is array (character range '0' to 'f',\n"
           "                              character range '0' to 'f')"
           " of std_logic_vector(7 downto 0);\n"
           "    function hex_bytes return hex_byte_t is\n"
           "        constant HEX   : string(1 to 16) := \"0123456789abcdef\";\n"
           "        variable table : hex_byte_t := (others => (others => (others => '0')));\n"
           "    begin\n"
           "        for hi in 0 to 15 loop\n"
           "            for lo in 0 to 15 loop\n"
           "                table(HEX(hi + 1), HEX(lo + 1)) := "
           "std_logic_vector(to_unsigned(16 * hi + lo, 8));\n"
           "            end loop;\n"
           "        end loop;\n"
           "        return table;\n"
           "    end function hex_bytes;\n"
           "    constant HEX_BYTE : hex_byte_t := hex_bytes;\n"
           "\n"
           "    function power_up return mem_t is\n"
           "        variable content : mem_t;\n"
           "        variable last    : natural; -- the last storage word of the line\n"
           "        variable digit   : natural; -- where word i's digits start in the line\n"
           "    begin\n"
           "        for row in POWER_UP_TEXT'range loop\n"
           "            last := row * WORDS_PER_LINE + WORDS_PER_LINE - 1;\n"
           "            if last > mem_t'high then\n"
           "                last := mem_t'high;\n"
           "            end if;\n"
           "            digit := 1;\n"
           "            for i in row * WORDS_PER_LINE to last loop\n"
           "                content(i) := ";
    out += powerUpWord(width, digits, std::string(30, ' '));
    out += ";\n"
           "                digit := digit + DIGITS;\n"
           "            end loop;\n"
           "        end loop;\n"
           "        return content;\n"
           "    end function power_up;\n";
}

// The storage index of the word that `address` (a port address of `bits`
// bits) and, on the wide port, the storage word `i` of its access select:
// the address with i's RATIO_BITS bits after it, as the Verilog module has it.
std::string storageIndex(const std::string& address, bool wide)
{
    return wide ? "to_integer(unsigned(" + address + ") & to_unsigned(i, RATIO_BITS))"
                : "to_integer(unsigned(" + address + "))";
}

// `text`, each line indented by `indent` blanks.
std::string indented(const std::string& text, std::size_t indent)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out += std::string(indent, ' ') + text.substr(start, end + 1 - start);
        start = end + 1;
    }
    return out;
}

// `statements` under `condition` in simulation only. The condition keeps an
// index within the storage's range, which a simulator checks; synthesis has
// no such check, and an access beyond the storage reaches the block's words
// that the storage leaves unused, so the test would only cost logic there:
// a write beyond the depth still changes no word that a read within the
// depth can see, and a read beyond the depth is undefined.
std::string simulationGuard(const std::string& condition, const std::string& statements,
                            std::size_t indent, const std::string& otherwise = std::string())
{
    const std::string pad(indent, ' ');
    return pad + "-- pragma translate_off\n" + pad + "if " + condition + " then\n" + pad
           + "-- pragma translate_on\n" + indented(statements, indent + 4) + pad
           + "-- pragma translate_off\n"
           + (otherwise.empty() ? std::string() : pad + "else\n" + indented(otherwise, indent + 4))
           + pad + "end if;\n" + pad + "-- pragma translate_on\n";
}

// Appends the architecture to `out`.
void appendArchitecture(std::string& out, const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    const bool async = model.resetMode == ResetMode::Async;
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
    if (model.wide != WidePort::None) {
        list.push_back({"RATIO", wideWrite ? "WIDTH_A / WIDTH_B" : "WIDTH_B / WIDTH_A",
                        wideWrite ? "storage words per port A word"
                                  : "storage words per port B word"});
        list.push_back({"RATIO_BITS", std::to_string(model.ratioBits), "log2(RATIO)"});
    }

    out += "architecture rtl of " + model.name + " is\n" + constants(list) + "\n";
    out += "    -- The storage: " + memDepth + " words of " + memWidth + " bits";
    if (model.wide != WidePort::None)
        out += std::string(";\n    -- ") + (wideWrite ? "port A" : "port B")
               + " word j is storage words j*RATIO ... j*RATIO+RATIO-1, least significant first";
    out += ".\n";
    // A descending range: GHDL's synthesis then places word i at offset i of
    // its memory, where an ascending one has it subtract every address from
    // the last, which hides the wide port's sub-word index from Yosys.
    out += "    type mem_t is array (" + memDepth + " - 1 downto 0) of std_logic_vector(" + memWidth
           + " - 1 downto 0);\n";
    appendPowerUpDeclarations(out, model);
    out += "\n    signal read_data : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');\n";
    if (model.pipeline)
        out += "    signal out_data  : std_logic_vector(WIDTH_B - 1 downto 0) := (others => '0');\n";
    // The storage has two forms, chosen by IN_SIMULATION, which lines that
    // synthesis skips turn true in simulation. Simulators get a variable of
    // one process on both clocks: as a signal it would cost them one signal
    // per bit (GHDL: 768 MB at 2^17 words of 16 bits), and a shared variable
    // must be of a protected type in VHDL-2008, which GHDL's synthesis does
    // not support. Synthesis gets a signal written in a process on clka and
    // read in one on clkb, which tools that refuse a process on two clocks
    // read too. Both forms' processes keep the indentation of the others.
    out += "\n    -- True in simulation; synthesis skips the lines that make it so.\n"
           "    constant IN_SIMULATION : boolean := false\n"
           "    -- pragma translate_off\n"
           "        or true\n"
           "    -- pragma translate_on\n"
           "        ;\n";
    out += "begin\n";

    out += "    -- The storage. In simulation it is a variable of the one process ram, so\n"
           "    -- that simulators keep it as plain data rather than as one signal per bit.\n"
           "    -- In synthesis the storage is the signal of synthesis_storage instead,\n"
           "    -- written in write_port on clka and read in read_port on clkb: one RAM\n"
           "    -- with a write port and a read port";
    out += model.wide == WidePort::None
               ? ".\n"
               : std::string(";\n    -- the ") + (wideWrite ? "write" : "read")
                     + " port is RATIO storage words wide, its storage words\n"
                       "    -- addressed by the port address followed by their index.\n";
    out += "    -- Port A: at each rising clka edge with cea high, din is stored at ada";
    out += guardWrite ? ";\n    -- writes at or beyond DEPTH_A change nothing.\n" : ".\n";
    out += "    -- Port B: at each rising clkb edge with ceb high, the word at adb is loaded\n"
           "    -- into the read register. resetb clears it";
    out += async ? " at once.\n" : " at a rising clkb edge.\n";

    std::string write;
    if (wideWrite) {
        write = "for i in 0 to RATIO - 1 loop\n"
                "    mem(" + storageIndex("ada", true) + ") :=\n"
                "        din((i + 1) * WIDTH_B - 1 downto i * WIDTH_B);\n"
                "end loop;\n";
    } else {
        write = "mem(" + storageIndex("ada", false) + ") := din;\n";
    }
    std::string read;
    if (wideRead) {
        read = "for i in 0 to RATIO - 1 loop\n"
               "    read_data((i + 1) * WIDTH_A - 1 downto i * WIDTH_A) <=\n"
               "        mem(" + storageIndex("adb", true) + ");\n"
               "end loop;\n";
    } else {
        read = "read_data <= mem(" + storageIndex("adb", false) + ");\n";
    }
    // The signal's writes: the variable's, as signal assignments.
    std::string signalWrite = write;
    const std::size_t assign = signalWrite.find(") :=");
    signalWrite.replace(assign, 4, ") <=");

    out += "    simulation_storage : if IN_SIMULATION generate\n";
    out += "    ram : process (clka, clkb" + std::string(async ? ", resetb" : "") + ")\n";
    if (model.init.empty()) {
        out += "        variable mem : mem_t := (others => (others => '0'));\n";
    } else {
        out += "        variable mem : mem_t := power_up;\n";
    }
    out += vhdlUndefinedReadsDeclarations(model);
    out += "    begin\n"
           "        assert UNDEFINED_KNOWN\n"
           "            report " + model.name + "'path_name & \" UNDEFINED_READS is \"\"\" & UNDEFINED_READS\n"
           "                   & \"\"\"; it takes \"\"x_and_warning\"\", \"\"x_only\"\", \"\"warning_only\"\" or \"\"none\"\"\"\n"
           "            severity failure;\n"
           "        if rising_edge(clka) then\n";
    out += "            if cea = '1' then\n";
    const std::string checkedWrite = vhdlUndefinedReadsOnWrite(model) + write;
    out += guardWrite ? simulationGuard("to_integer(unsigned(ada)) < DEPTH_A", checkedWrite, 16)
                      : indented(checkedWrite, 16);
    out += "            end if;\n"
           "        end if;\n";
    const std::string checkedRead = read + vhdlUndefinedReadsOnRead(model);
    const std::string readLoad =
        guardRead ? simulationGuard("to_integer(unsigned(adb)) < DEPTH_B", checkedRead, 16,
                                    vhdlUndefinedReadsBeyond(model))
                  : indented(checkedRead, 16);
    out += clockedStatement(model, "read_data", "ceb = '1'", readLoad);
    out += "    end process ram;\n";
    out += "    end generate simulation_storage;\n\n";

    out += "    synthesis_storage : if not IN_SIMULATION generate\n";
    if (model.init.empty()) {
        // Synthesis leaves the memory without an initial value, which the
        // block takes as zeros, as the Verilog module does: a zero initial
        // value would reach Yosys as one statement per word.
        out += "        -- No initial value: the block powers up as zeros.\n"
               "        signal mem : mem_t;\n";
    } else {
        out += "        signal mem : mem_t := power_up;\n";
    }
    out += "        attribute ram_style : string;\n"
           "        attribute ram_style of mem : signal is \"block\";\n"
           "    begin\n";
    out += "    write_port : process (clka)\n"
           "    begin\n"
           "        if rising_edge(clka) then\n"
           "            if cea = '1' then\n"
           + indented(signalWrite, 16) +
           "            end if;\n"
           "        end if;\n"
           "    end process write_port;\n\n";
    out += "    read_port : process (clkb" + std::string(async ? ", resetb" : "") + ")\n"
           "    begin\n"
           + clockedStatement(model, "read_data", "ceb = '1'", indented(read, 16)) +
           "    end process read_port;\n";
    out += "    end generate synthesis_storage;\n";

    if (model.pipeline) {
        out += "\n    -- Pipeline: the output register loads the read register when oce is high.\n";
        out += clockedProcess(model, "output_register", "out_data", "oce = '1'",
                              std::string(16, ' ') + "out_data <= read_data;\n");
        out += "    dout <= out_data;\n";
    } else {
        out += "\n    -- Bypass: dout is the read register; oce has no function.\n"
               "    dout <= read_data;\n";
    }
    out += "end architecture rtl;\n";
}

} // namespace

std::string writeVhdlModule(const ModuleModel& model)
{
    std::string out = commentBlock(model.description, "--");
    out += "library ieee;\n"
           "use ieee.std_logic_1164.all;\n"
           "use ieee.numeric_std.all;\n\n";
    out += "entity " + model.name + " is\n" + vhdlUndefinedReadsGeneric("    ")
           + portClause(model, "    ", true) + "end entity "
           + model.name + ";\n\n";
    appendArchitecture(out, model);
    return out;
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
    out += "component " + model.name + "\n" + vhdlUndefinedReadsGeneric("    ")
           + portClause(model, "    ", false)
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
