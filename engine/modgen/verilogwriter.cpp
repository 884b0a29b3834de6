#include "modgen/verilogwriter.h"

#include "modgen/hdlliterals.h"

#include <algorithm>

namespace rsdp {

namespace {

// "[7:0]" for a bus of 8 bits; "" for a single-bit port.
std::string range(const ModulePort& port)
{
    return port.bus ? "[" + std::to_string(port.width - 1) + ":0]" : "";
}

std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string portList(const ModuleModel& model)
{
    const std::vector<ModulePort> ports = modulePorts(model);
    std::size_t rangeWidth = 0;
    for (const ModulePort& port : ports)
        rangeWidth = std::max(rangeWidth, range(port).size());
    std::string out = "module " + model.name + " (\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const ModulePort& port = ports[i];
        const std::string separator = i + 1 < ports.size() ? "," : " ";
        out += "    " + std::string(port.output ? "output" : "input ") + " wire "
               + padded(range(port), rangeWidth) + " " + padded(port.name + separator, 8)
               + "// " + port.role + "\n";
    }
    return out + ");\n";
}

struct Constant {
    std::string declaration; // e.g. "localparam WIDTH_A = 8;"
    std::string comment;
};

std::string constants(const std::vector<Constant>& list)
{
    std::size_t width = 0;
    for (const Constant& c : list)
        width = std::max(width, c.declaration.size());
    std::string out;
    for (const Constant& c : list)
        out += "    " + padded(c.declaration, width) + " // " + c.comment + "\n";
    return out;
}

// A reset clause and a clock-enabled load, as one clocked always block.
std::string clockedBlock(const ModuleModel& model, const std::string& label,
                         const std::string& target, const std::string& width,
                         const std::string& enable, const std::string& load, bool declaresIndex)
{
    const bool async = model.resetMode == ResetMode::Async;
    std::string out = "    always @(posedge clkb" + std::string(async ? " or posedge resetb" : "")
                      + ") begin" + (label.empty() ? "" : " : " + label) + "\n";
    if (declaresIndex)
        out += "        integer i;\n";
    out += "        if (resetb)\n"
           "            " + target + " <= {" + width + "{1'b0}};\n"
           "        else if (" + enable + ")\n" + load;
    return out + "    end\n";
}

// Storage words per initial block of the power-up content. Yosys's front end
// takes time that grows with the square of the statements in one block, and
// linearly with the number of blocks; short blocks keep it linear.
constexpr std::uint64_t kWordsPerInitialBlock = 16;

// The power-up content. Without an initialization file, simulators fill the
// storage with zeros; synthesis leaves the memory without an initial value,
// which the block takes as all zeros (Yosys unrolls a fill loop into one
// block of statements, in time that grows with the square of the depth).
// With one, every storage word is given, zeros included, so that no tool
// needs a fill loop.
void appendPowerUp(std::string& out, const ModuleModel& model, const std::string& memDepth,
                   const std::string& memWidth)
{
    if (model.init.empty()) {
        out += "\n    // Power-up content: zeros. In synthesis the memory has no initial value\n"
               "    // and the block powers up as zeros.\n"
               "`ifndef SYNTHESIS\n"
               "    integer k;\n"
               "    initial\n"
               "        for (k = 0; k < " + memDepth + "; k = k + 1)\n"
               "            mem[k] = {" + memWidth + "{1'b0}};\n"
               "`endif\n";
        return;
    }
    out += "\n    // Power-up content: the words of the initialization file, others zero.\n";
    const std::int64_t width = model.storage.width;
    const int addressDigits = hexDigitsFor(model.storage.addressBits);
    const int wordDigits = hexDigitsFor(int(width));
    // One line, "        mem[A'hADDR] = W'hWORD;\n", whose digits each word overwrites.
    std::string line = "        mem[" + std::to_string(model.storage.addressBits) + "'h";
    const std::size_t addressAt = line.size();
    line += std::string(std::size_t(addressDigits), '0') + "] = " + std::to_string(width) + "'h";
    const std::size_t wordAt = line.size();
    line += std::string(std::size_t(wordDigits), '0') + ";\n";
    const std::string blockStart = "    initial begin\n";
    const std::string blockEnd = "    end\n";
    const std::uint64_t depth = std::uint64_t(model.storage.depth);
    const std::uint64_t blocks = (depth + kWordsPerInitialBlock - 1) / kWordsPerInitialBlock;
    // The whole content, and room for the rest of the module after it.
    out.reserve(out.size() + std::size_t(depth) * line.size()
                + std::size_t(blocks) * (blockStart.size() + blockEnd.size()) + 16384);
    // Whole blocks are laid out as copies of one block of zero words; then
    // each line's address and each word given are written in place.
    std::string block = blockStart;
    for (std::uint64_t i = 0; i < kWordsPerInitialBlock; ++i)
        block += line;
    block += blockEnd;
    const std::uint64_t wholeBlocks = depth / kWordsPerInitialBlock;
    char* const text = appendRepeated(out, block, std::size_t(wholeBlocks));
    const std::uint64_t laidOut = wholeBlocks * kWordsPerInitialBlock;
    const auto lineAt = [&](std::uint64_t address) {
        return text + (address / kWordsPerInitialBlock) * block.size() + blockStart.size()
               + (address % kWordsPerInitialBlock) * line.size();
    };
    for (std::uint64_t address = 0; address < laidOut; ++address)
        putHexNumber(lineAt(address) + addressAt, address, addressDigits);
    const PackedWords& init = model.init;
    std::size_t next = 0; // index into init
    for (; next < init.size() && init.address(next) < laidOut; ++next)
        putHexDigits(lineAt(init.address(next)) + wordAt, init.limbs(next),
                     init.limbsPerWord(), width);
    // The last block, when the depth is not a multiple of the block's words.
    bool zero = true; // the word digits of `line` are all 0
    for (std::uint64_t address = laidOut; address < depth; ++address) {
        if (address % kWordsPerInitialBlock == 0)
            out += blockStart;
        putHexNumber(&line[addressAt], address, addressDigits);
        if (next < init.size() && init.address(next) == address) {
            putHexDigits(&line[wordAt], init.limbs(next++), init.limbsPerWord(), width);
            zero = false;
        } else if (!zero) {
            std::fill_n(&line[wordAt], wordDigits, '0');
            zero = true;
        }
        out += line;
        if (address + 1 == depth)
            out += blockEnd;
    }
}

// Appends the module body to `out`.
void appendBody(std::string& out, const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    // The storage takes the narrower port's shape.
    const std::string memDepth = wideWrite ? "DEPTH_B" : "DEPTH_A";
    const std::string memWidth = wideWrite ? "WIDTH_B" : "WIDTH_A";

    std::vector<Constant> list;
    if (!wideWrite)
        list.push_back({"localparam DEPTH_A = " + std::to_string(model.portA.depth) + ";",
                        "port A words"});
    list.push_back({"localparam WIDTH_A = " + std::to_string(model.portA.width) + ";",
                    "port A bits per word"});
    if (wideWrite)
        list.push_back({"localparam DEPTH_B = " + std::to_string(model.portB.depth) + ";",
                        "port B words"});
    list.push_back({"localparam WIDTH_B = " + std::to_string(model.portB.width) + ";",
                    "port B bits per word"});
    if (model.wide != WidePort::None) {
        list.push_back({wideWrite ? "localparam RATIO = WIDTH_A / WIDTH_B;"
                                  : "localparam RATIO = WIDTH_B / WIDTH_A;",
                        wideWrite ? "storage words per port A word"
                                  : "storage words per port B word"});
        list.push_back({"localparam RATIO_BITS = " + std::to_string(model.ratioBits) + ";",
                        "log2(RATIO)"});
    }

    out += "\n" + constants(list) + "\n";
    out += "    // The storage: " + memDepth + " words of " + memWidth + " bits";
    if (model.wide != WidePort::None)
        out += std::string(";\n    // ") + (wideWrite ? "port A" : "port B")
               + " word j is storage words j*RATIO ... j*RATIO+RATIO-1, least significant first";
    out += ";\n    // synthesis places it in rSDP blocks, however small it is.\n";
    out += "    (* ram_style = \"block\" *)\n";
    out += "    reg [" + memWidth + "-1:0] mem [0:" + memDepth + "-1];\n";
    out += "    reg [WIDTH_B-1:0] read_data = {WIDTH_B{1'b0}};\n";
    if (model.pipeline)
        out += "    reg [WIDTH_B-1:0] out_data = {WIDTH_B{1'b0}};\n";

    appendPowerUp(out, model, memDepth, memWidth);
    out += "\n    // Port A: at each rising clka edge with cea high, din is stored at ada.\n"
           "    // A write at or beyond the last storage word changes nothing: the index is\n"
           "    // out of the array's range, so the write is ignored.\n";
    if (wideWrite) {
        out += "    always @(posedge clka) begin : write_port\n"
               "        integer i;\n"
               "        if (cea)\n"
               "            for (i = 0; i < RATIO; i = i + 1)\n"
               "                mem[{ada, i[RATIO_BITS-1:0]}] <= din[i*WIDTH_B +: WIDTH_B];\n"
               "    end\n";
    } else {
        out += "    always @(posedge clka) begin\n"
               "        if (cea)\n"
               "            mem[ada] <= din;\n"
               "    end\n";
    }

    out += "\n    // Port B: at each rising clkb edge with ceb high, the word at adb is loaded\n"
           "    // into the read register. resetb clears it";
    out += model.resetMode == ResetMode::Async ? " at once.\n" : " at a rising clkb edge.\n";
    const std::string readLoad =
        wideRead ? "            for (i = 0; i < RATIO; i = i + 1)\n"
                   "                read_data[i*WIDTH_A +: WIDTH_A] <= mem[{adb, i[RATIO_BITS-1:0]}];\n"
                 : "            read_data <= mem[adb];\n";
    out += clockedBlock(model, wideRead ? "read_port" : "", "read_data", "WIDTH_B", "ceb",
                        readLoad, wideRead);

    if (model.pipeline) {
        out += "\n    // Pipeline: the output register loads the read register when oce is high.\n";
        out += clockedBlock(model, "", "out_data", "WIDTH_B", "oce",
                            "            out_data <= read_data;\n", false);
        out += "    assign dout = out_data;\n";
    } else {
        out += "\n    // Bypass: dout is the read register.\n"
               "    assign dout = read_data;\n";
    }

    out += "\n    // Part of the rSDP pin-out without a function in this configuration.\n";
    out += std::string("    wire unused_inputs = &{1'b0, reseta") + (model.pipeline ? "" : ", oce")
           + ", 1'b0};\n";
}

} // namespace

std::string writeVerilogModule(const ModuleModel& model)
{
    // One string, grown in place: the power-up content can be tens of megabytes.
    std::string out = commentBlock(model.description, "//");
    out += portList(model);
    appendBody(out, model);
    out += "endmodule\n";
    return out;
}

std::string writeVerilogTemplate(const ModuleModel& model)
{
    const std::vector<ModulePort> ports = modulePorts(model);
    std::vector<std::string> lines = {
        "Instantiation template for \"" + model.name + "\"",
        "Generated by " + generatorSignature(),
        "Paste the instance where the module is used; each port connects to a",
        "signal of the same name, for example:"};
    std::size_t rangeWidth = 0;
    for (const ModulePort& port : ports)
        rangeWidth = std::max(rangeWidth, range(port).size());
    for (const ModulePort& port : ports) {
        const std::string kind = port.output ? "wire" : "reg ";
        lines.push_back("  " + kind + " " + padded(range(port), rangeWidth) + " " + port.name
                        + ";");
    }
    std::string out = commentBlock(lines, "//");
    out += "\n" + model.name + " " + model.name + "_inst (\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        out += "    ." + padded(ports[i].name, 7) + "(" + ports[i].name + ")"
               + (i + 1 < ports.size() ? "," : "") + "\n";
    }
    return out + ");\n";
}

} // namespace rsdp
