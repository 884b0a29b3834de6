#include "modgen/verilogwriter.h"

#include "modgen/hdlliterals.h"
#include "modgen/undefinedreads.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

std::string portList(const ModuleModel& model, const std::string& header)
{
    const std::vector<ModulePort> ports = modulePorts(model);
    std::size_t rangeWidth = 0;
    for (const ModulePort& port : ports)
        rangeWidth = std::max(rangeWidth, range(port).size());
    std::string out = "module " + model.name + header + " (\n";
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

// A reset clause and a clock-enabled load, as one clocked always block. The
// block has no name of its own: the warnings printed in it name the module
// instance (%m), as those of the module's other blocks do.
std::string clockedBlock(const ModuleModel& model, const std::string& target,
                         const std::string& width, const std::string& enable,
                         const std::string& load)
{
    const bool async = model.resetMode == ResetMode::Async;
    std::string out = "    always @(posedge clkb" + std::string(async ? " or posedge resetb" : "")
                      + ") begin\n";
    out += "        if (resetb)\n"
           "            " + target + " <= {" + width + "{1'b0}};\n"
           "        else if (" + enable + ")" + (load.rfind("begin", 0) == 0 ? " " : "\n") + load;
    return out + "    end\n";
}

// The power-up content. Without an initialization file, simulators fill the
// storage with zeros; synthesis leaves the memory without an initial value,
// which the block takes as all zeros (Yosys unrolls a fill loop into one
// block of statements, in time that grows with the square of the depth).
// With one, $readmemh loads every storage word, zeros included, from the
// data file: each tool reads it as one memory initialization, in time linear
// in the depth, where statements in the module would cost far more per word.
void appendPowerUp(std::string& out, const ModuleModel& model, const std::string& memDepth,
                   const std::string& memWidth)
{
    if (!model.initFromFile) {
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
    out += "\n    // Power-up content: the words of the initialization file, others zero, one\n"
           "    // storage word per line of INIT_FILE, word 0 first.\n"
           "    initial\n"
           "        $readmemh(INIT_FILE, mem);\n";
}

// A Verilog string literal of `text`.
std::string stringLiteral(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The parameter that names the data file. Where the tool defines `__FILE__
// (the module file's path as the tool was given it), the data file's path is
// that path with ".memh" appended, so simulators find it wherever they are
// started. Yosys 0.23 lacks `__FILE__ and defines SYNTHESIS; it looks for a
// relative file name beside the module file.
std::string initFileParameter(const std::string& moduleFileName)
{
    return "    // The file of the power-up content, read by $readmemh below; by default\n"
           "    // the data file beside this module. Simulators (they define `__FILE__)\n"
           "    // open this module's path as they were given it, with \".memh\" appended;\n"
           "    // in synthesis (SYNTHESIS defined) it is the bare name, which Yosys looks\n"
           "    // for in this module's directory.\n"
           "`ifdef SYNTHESIS\n"
           "    parameter INIT_FILE = " + stringLiteral(verilogDataFileName(moduleFileName)) + ",\n"
           "`else\n"
           "    parameter INIT_FILE = {`__FILE__, \".memh\"},\n"
           "`endif\n";
}

// The module's parameter list.
std::string parameters(const ModuleModel& model, const std::string& moduleFileName)
{
    return " #(\n" + (model.initFromFile ? initFileParameter(moduleFileName) : std::string())
           + verilogUndefinedReadsParameter() + ")";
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
    out += ";\n    // in synthesis it takes rSDP blocks, however small it is.\n";
    out += "    (* ram_style = \"block\" *)\n";
    out += "    reg [" + memWidth + "-1:0] mem [0:" + memDepth + "-1];\n";
    out += "    reg [WIDTH_B-1:0] read_data = {WIDTH_B{1'b0}};\n";
    if (model.pipeline)
        out += "    reg [WIDTH_B-1:0] out_data = {WIDTH_B{1'b0}};\n";

    appendPowerUp(out, model, memDepth, memWidth);
    out += verilogUndefinedReadsChecks(model);
    out += "\n    // Port A: at each rising clka edge with cea high, din is stored at ada.\n"
           "    // A write at or beyond port A's depth changes none of the stored words:\n"
           "    // its index lies beyond the storage.\n";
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
    if (wideRead)
        out += "    integer i; // a storage word of the port B word read\n";
    const std::string readLoad =
        "begin\n"
        + std::string(wideRead ? "            for (i = 0; i < RATIO; i = i + 1)\n"
                                 "                read_data[i*WIDTH_A +: WIDTH_A] <= mem[{adb, i[RATIO_BITS-1:0]}];\n"
                               : "            read_data <= mem[adb];\n")
        + verilogUndefinedReadsOnRead(model) + "        end\n";
    out += clockedBlock(model, "read_data", "WIDTH_B", "ceb", readLoad);

    if (model.pipeline) {
        out += "\n    // Pipeline: the output register loads the read register when oce is high.\n";
        out += clockedBlock(model, "out_data", "WIDTH_B", "oce",
                            "            out_data <= read_data;\n");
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

std::string verilogDataFileName(const std::string& moduleFileName)
{
    return moduleFileName + ".memh";
}

std::string writeVerilogModule(const ModuleModel& model, const std::string& moduleFileName)
{
    // One string, grown in place.
    std::string out = commentBlock(model.description, "//");
    out += portList(model, parameters(model, moduleFileName));
    appendBody(out, model);
    out += "endmodule\n";
    return out;
}

bool writeVerilogInitData(const ModuleModel& model, const TextSink& sink)
{
    const std::uint64_t depth = std::uint64_t(model.storage.depth);
    const std::int64_t width = model.storage.width;
    const std::size_t digits = std::size_t(hexDigitsFor(int(width)));
    const std::size_t lineBytes = digits + 1;
    const std::string header = "// Power-up content of " + model.name + ": "
                               + std::to_string(depth) + " words of " + std::to_string(width)
                               + " bits, word 0 first\n";
    // Pieces of an eighth of the text, within bounds: few enough writes for
    // a large file (each write has a cost of its own), and a buffer small
    // beside the text it is part of.
    constexpr std::uint64_t kLeastPieceBytes = 64 * 1024;
    constexpr std::uint64_t kMostPieceBytes = 1024 * 1024;
    const std::uint64_t pieceTarget =
        std::clamp(depth / 8 * lineBytes, kLeastPieceBytes, kMostPieceBytes);
    const std::size_t linesPerPiece = std::size_t(
        std::min<std::uint64_t>(depth, std::max<std::uint64_t>(1, pieceTarget / lineBytes)));
    // Words of up to 64 bits are written in whole groups of eight digits,
    // which may run up to 8 bytes past a line: the piece has that room after
    // its lines.
    constexpr std::size_t kSlack = 8;
    const std::size_t pieceBytes = std::max(header.size(), linesPerPiece * lineBytes);
    std::vector<char> buffer(pieceBytes + kSlack);
    char* const piece = buffer.data();
    std::memcpy(piece, header.data(), header.size());
    char* out = piece + header.size();
    const PackedWords& init = model.init; // ascending addresses, each once
    const bool narrow = width <= 64;
    const std::uint64_t mask = width < 64 ? (std::uint64_t(1) << width) - 1 : ~std::uint64_t(0);
    std::size_t next = 0;
    for (std::uint64_t address = 0; address < depth;) {
        const std::uint64_t room = std::uint64_t(piece + pieceBytes - out) / lineBytes;
        const std::uint64_t end = address + std::min(room, depth - address);
        if (narrow && init.size() == depth) {
            // Every word given, as a full initialization file gives them.
            for (; address < end; ++address) {
                out = putHexDigitsWithSlack(out, init.limbs(std::size_t(address))[0] & mask,
                                            int(digits));
                *out++ = '\n';
            }
        }
        for (; address < end; ++address) {
            if (next < init.size() && init.address(next) == address) {
                out = narrow ? putHexDigitsWithSlack(out, init.limbs(next)[0] & mask, int(digits))
                             : putHexDigits(out, init.limbs(next), init.limbsPerWord(), width);
                ++next;
            } else {
                out = std::fill_n(out, digits, '0');
            }
            *out++ = '\n';
        }
        if (!sink(piece, std::size_t(out - piece)))
            return false;
        out = piece;
    }
    return out == piece || sink(piece, std::size_t(out - piece));
}

std::string writeVerilogInitData(const ModuleModel& model)
{
    std::string text;
    writeVerilogInitData(model, [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
    });
    return text;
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
