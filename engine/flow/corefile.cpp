/*
 * Builds the text of a FuseSoC core description for one instance as a string; nothing here touches
 * the disk. writeCoreFile() appends the sections in file order, and the values taken from the
 * model pass through quoted(), so a path or description cannot break the YAML around it. The
 * language picks both the source type and the default simulator.
 */
#include "flow/corefile.h"

#include <cstdio>

namespace rsdp {

namespace {

// `text` as a double-quoted YAML scalar: the quote, the backslash and every
// byte below 0x20 or of 0x7f escaped.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the control test
        // below; as unsigned they are copied unchanged, which keeps UTF-8 text intact. A tab
        // becomes \x09.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c));
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Items are not escaped, so pass plain words only: rtl and tb give [rtl, tb].
std::string list(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out + "]";
}

} // namespace

std::string coreFileFileName(const std::string& fileName)
{
    return fileName + ".core";
}

std::string coreVlnv(const std::string& moduleName)
{
    // Colons separate the fields of the result, so one inside the name would add a field: "a:b c"
    // becomes a_b_c.
    std::string name = moduleName;
    for (char& c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                          || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!kept)
            c = '_';
    }
    return "rsdp:ip:" + name + ":" + RSDP_MODGEN_VERSION;
}

std::string writeCoreFile(const CoreFileModel& model)
{
    const bool verilog = model.language == HdlLanguage::Verilog;
    const std::string sourceType = verilog ? "verilogSource" : "vhdlSource";
    std::string text = "CAPI=2:\n";
    text += "# The FuseSoC core of one rSDP instance, written with its module; paths are\n"
            "# relative to this file.\n";
    text += "name: " + quoted(coreVlnv(model.moduleName)) + "\n";
    text += "description: " + quoted(model.description) + "\n";
    text += "\nfilesets:\n  rtl:\n    file_type: " + sourceType + "\n    files:\n";
    for (const std::string& source : model.sources)
        text += "      - " + quoted(source) + "\n";
    // The per-file type overrides the fileset's, so tools don't compile data as HDL.
    for (const std::string& data : model.dataFiles)
        text += "      - " + quoted(data) + ": {file_type: user}\n";
    const bool bench = !model.benchFile.empty();
    if (bench)
        text += "  tb:\n    file_type: " + sourceType + "\n    files:\n      - "
                + quoted(model.benchFile) + "\n";
    // Uses the unaltered module name, not coreVlnv()'s, because it must match the HDL.
    text += "\ntargets:\n  default:\n    filesets: [rtl]\n    toplevel: "
            + quoted(model.moduleName) + "\n";
    // The sim target names the tb fileset, which exists only with a bench.
    if (!bench)
        return text;
    text += "  sim:\n    description: \"the instance's self-checking test bench\"\n"
            "    default_tool: "
            + std::string(verilog ? "icarus" : "ghdl") + "\n    filesets: " + list({"rtl", "tb"})
            + "\n    toplevel: " + quoted(model.benchTop) + "\n";
    if (verilog) // the module and bench are Verilog-2005
        text += "    tools:\n      icarus:\n        iverilog_options: [-g2005]\n";
    return text;
}

} // namespace rsdp
