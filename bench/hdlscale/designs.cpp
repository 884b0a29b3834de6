/*
 * Writes both sides of the comparison to disk: a module that ipgen generates from an .ipc settings
 * file, and a short one filled in from a text template. makeMemory produces the words, and
 * generate and reference each store them in the format their module reads. Both return a Design
 * that tells the step runners where to run and which file to name. Directory, top-level module and
 * files share one name built from language and size, so designs under one root stay apart, while a
 * repeated call writes over its earlier files.
 */
#include "designs.h"

#include "hdltools.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <random>

namespace HdlBench {

namespace {

// Four hex digits hold exactly the 16 bits of a word, so 10 becomes "000a". The format line
// belongs to the .mi alone: $readmemh would not take it as data, so the reference's .hex starts
// directly with word 0.
QByteArray hexLines(const Memory& m, bool mi)
{
    QByteArray out = mi ? QByteArray("#format=hex\n") : QByteArray();
    char line[16];
    for (unsigned w : m.words) {
        std::snprintf(line, sizeof line, "%04x\n", w);
        out += line;
    }
    return out;
}

// Highest bit first, because textio's read fills a bit_vector from its leftmost element and the
// reference declares it 15 downto 0. The word 5 becomes 0000000000000101.
QByteArray binaryLines(const Memory& m)
{
    QByteArray out;
    for (unsigned w : m.words) {
        for (int b = kWidth - 1; b >= 0; --b)
            out += (w >> b) & 1u ? '1' : '0';
        out += '\n';
    }
    return out;
}

// One arg() fills both %1 markers, since QString replaces every occurrence of the lowest number;
// 12 address bits give [11:0] on each port.
QString portsVerilog(int aw)
{
    return QStringLiteral("    input  wire [15:0] din,\n    input  wire [%1:0] ada,\n"
                          "    input  wire clka, cea, reseta, oce,\n"
                          "    output wire [15:0] dout,\n    input  wire [%1:0] adb,\n"
                          "    input  wire clkb, ceb, resetb")
        .arg(aw - 1);
}

// The first arg() call fills %1 and %2 together, and the second puts the last index into %3, 4095
// for 12 address bits. The .hex name is relative, so a simulation must run in the directory that
// reference() fills. unused_inputs reads reseta and oce, which nothing else here uses, so that
// lint does not report them.
QByteArray referenceVerilog(const QString& name, int aw)
{
    return QStringLiteral(
               "module %1 (\n%2\n);\n"
               "    reg [15:0] mem [0:%3];\n"
               "    reg [15:0] read_data = 16'h0;\n"
               "    initial $readmemh(\"%1.hex\", mem);\n"
               "    always @(posedge clka) if (cea) mem[ada] <= din;\n"
               "    always @(posedge clkb)\n"
               "        if (resetb) read_data <= 16'h0; else if (ceb) read_data <= mem[adb];\n"
               "    assign dout = read_data;\n"
               "    wire unused_inputs = &{1'b0, reseta, oce, 1'b0};\n"
               "endmodule\n")
        .arg(name, portsVerilog(aw))
        .arg((1 << aw) - 1)
        .toUtf8();
}

// The memory is filled when the process variable mem is elaborated, by calling load. It reads one
// line per word, so the .bin needs at least 2^aw lines: a readline past the end stops the
// simulation. The file name is relative here too, which ties the run to the module's own
// directory.
QByteArray referenceVhdl(const QString& name, int aw)
{
    return QStringLiteral(
               "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n"
               "use std.textio.all;\n\n"
               "entity %1 is\n    port (din : in std_logic_vector(15 downto 0);\n"
               "          ada : in std_logic_vector(%2 downto 0);\n"
               "          clka, cea, reseta, oce : in std_logic;\n"
               "          dout : out std_logic_vector(15 downto 0);\n"
               "          adb : in std_logic_vector(%2 downto 0);\n"
               "          clkb, ceb, resetb : in std_logic);\nend entity;\n\n"
               "architecture rtl of %1 is\n"
               "    type mem_t is array (0 to %3) of std_logic_vector(15 downto 0);\n"
               "    impure function load return mem_t is\n"
               "        file f : text open read_mode is \"%1.bin\";\n"
               "        variable l : line;\n        variable b : bit_vector(15 downto 0);\n"
               "        variable m : mem_t;\n"
               "    begin\n"
               "        for i in mem_t'range loop\n"
               "            readline(f, l); read(l, b); m(i) := to_stdlogicvector(b);\n"
               "        end loop;\n"
               "        return m;\n"
               "    end function;\n"
               "    signal read_data : std_logic_vector(15 downto 0) := (others => '0');\n"
               "begin\n"
               "    process (clka, clkb)\n"
               "        variable mem : mem_t := load;\n"
               "    begin\n"
               "        if rising_edge(clka) and cea = '1' then\n"
               "            mem(to_integer(unsigned(ada))) := din;\n"
               "        end if;\n"
               "        if rising_edge(clkb) then\n"
               "            if resetb = '1' then\n                read_data <= (others => '0');\n"
               "            elsif ceb = '1' then\n"
               "                read_data <= mem(to_integer(unsigned(adb)));\n"
               "            end if;\n"
               "        end if;\n"
               "    end process;\n"
               "    dout <= read_data;\n"
               "end architecture;\n")
        .arg(name)
        .arg(aw - 1)
        .arg((1 << aw) - 1)
        .toUtf8();
}

} // namespace

// The size is the seed, and the standard fixes mt19937's output, so separate calls with the same
// sizeBits give equal words. The generated and the reference module can therefore be compared by
// value.
Memory makeMemory(int sizeBits)
{
    Memory m;
    m.sizeBits = sizeBits;
    std::mt19937 random{unsigned(sizeBits)};
    // The mask keeps each word within kWidth bits, which the four digits of hexLines and the 16
    // characters of binaryLines rely on.
    for (int i = 0; i < (1 << sizeBits); ++i)
        m.words.push_back(random() & 0xffffu);
    return m;
}

// A failure of ipgen ends the benchmark inside runTool, so a returned Design has its module file
// in place.
Design generate(const QString& root, const Memory& m, bool verilog, bool init)
{
    const QString name = QStringLiteral("gen_%1_%2_%3")
                             .arg(verilog ? "v" : "vhd")
                             .arg(m.sizeBits)
                             .arg(init ? "init" : "zero");
    const QString dir = QDir(root).filePath(name);
    QDir().mkpath(dir);
    // Each arg() fills the lowest marker left, wherever it occurs: the name goes into file and
    // module, the depth into both ports, and kWidth into both widths. For 12 size bits DEPTH_A and
    // DEPTH_B are 4096.
    QByteArray ipc = QStringLiteral("[General]\nfile=%1\nmodule=%1\ntarget_device=MX160-FG484-C7\n"
                                    "type=RAM_SDP\nversion=3.0\n\n[Config]\nDEPTH_A=%2\n"
                                    "DEPTH_B=%2\nLANG=%3\nREAD=0\nRESET_MODE=true\n"
                                    "WIDTH_A=%4\nWIDTH_B=%4\n")
                         .arg(name)
                         .arg(1 << m.sizeBits)
                         .arg(verilog ? 0 : 1)
                         .arg(kWidth)
                         .toUtf8();
    // The text so far ends inside [Config], so the keys appended here land in that section. A
    // further section added above would take them over.
    if (init) {
        const QString mi = QDir(dir).filePath(name + QStringLiteral(".mi"));
        writeText(mi, hexLines(m, true));
        ipc += QStringLiteral("MEM_FILE=%1\nDIMENSION_MATCH=65\n").arg(mi).toUtf8();
    }
    const QString ipcPath = QDir(dir).filePath(name + QStringLiteral(".ipc"));
    writeText(ipcPath, ipc);
    runTool(dir, {QStringLiteral(IPGEN_EXE), QStringLiteral("regenerate"), ipcPath,
                  QStringLiteral("--force")},
            QDir(root).filePath(name + QStringLiteral(".ipgen.log")));
    const QString file = name + (verilog ? QStringLiteral(".v") : QStringLiteral(".vhd"));
    // A zero exit code does not prove that the file exists; checking here names the cause before
    // an HDL tool stumbles over it.
    if (!QFileInfo::exists(QDir(dir).filePath(file)))
        fail(QStringLiteral("ipgen wrote no %1").arg(file));
    if (!verilog)
        return {dir, name, file};
    // The tools run in a directory beside the module's, as from a simulation
    // directory of a project: the module finds its data file there too.
    const QString run = dir + QStringLiteral("_run");
    QDir().mkpath(run);
    // For 2^12 words with a .mi the tools run in gen_v_12_init_run and name
    // ../gen_v_12_init/gen_v_12_init.v.
    return {run, name, QStringLiteral("../%1/%2").arg(name, file)};
}

Design reference(const QString& root, const Memory& m, bool verilog)
{
    const QString name =
        QStringLiteral("ref_%1_%2").arg(verilog ? "v" : "vhd").arg(m.sizeBits);
    const QString dir = QDir(root).filePath(name);
    QDir().mkpath(dir);
    if (verilog) {
        // The data file must carry the module's name, since the templates open "%1.hex" and
        // "%1.bin" with the same name filled in.
        writeText(QDir(dir).filePath(name + QStringLiteral(".hex")), hexLines(m, false));
        writeText(QDir(dir).filePath(name + QStringLiteral(".v")),
                  referenceVerilog(name, m.sizeBits));
    } else {
        writeText(QDir(dir).filePath(name + QStringLiteral(".bin")), binaryLines(m));
        writeText(QDir(dir).filePath(name + QStringLiteral(".vhd")),
                  referenceVhdl(name, m.sizeBits));
    }
    return {dir, name, name + (verilog ? QStringLiteral(".v") : QStringLiteral(".vhd"))};
}

} // namespace HdlBench
