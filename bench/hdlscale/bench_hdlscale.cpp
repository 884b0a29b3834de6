// Benchmark 6: the generated module of a large memory in each downstream
// tool, against a minimal hand-written module of the same RAM.
//
// For 2^12, 2^15 and 2^17 words of 16 bits (2^17 x 16 fills 128 of the 160
// blocks of MX160), ipgen regenerate writes the module in Verilog and VHDL,
// once with a full .mi and once without one. The Verilog tools run in a
// directory beside the generated module's and name it by a relative path, so
// that the module with a .mi must find its data file from elsewhere (the
// value read back is compared with the reference's). The reference module holds the
// same RAM in the fewest lines: Verilog initialised by $readmemh, VHDL by a
// function that reads a file with textio at elaboration. Each tool step runs
// as its own process; its time and peak memory (wait4's ru_maxrss, which
// covers the processes it waited for) are printed, with the ratio generated /
// reference. At 2^17 words every ratio must stay within 2; the program ends
// with exit code 1, naming the steps, when one does not.
//
// Steps: Yosys `read_verilog; proc; memory -nomap; stat`; Icarus compile and
// a 10-cycle run; GHDL analysis, elaboration and a 10-cycle run under
// --std=93c and --std=08; Verilator --lint-only -Wall and a build with a
// 10-cycle harness (sim_main.cpp).
//
// Then the synthesis front end of both languages' modules at the same sizes:
// Yosys `read_verilog -DSYNTHESIS; proc; memory -nomap; stat` on the Verilog
// module, against `ghdl --synth --std=08 --out=verilog`, module.md's awk
// script ghdl-readmem.awk and the same Yosys script on its output for the
// VHDL module (time summed, peak memory the largest); at 2^17 words the VHDL module's must stay within 2 of the
// Verilog module's. Each synthesis step stops at kSynthesisLimit seconds,
// which counts as beyond.

#include "hdltools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using HdlBench::Usage;
using HdlBench::doutOf;
using HdlBench::fail;
using HdlBench::readText;
using HdlBench::runTool;
using HdlBench::writeText;

constexpr int kWidth = 16;
const int kSizeBits[] = {12, 15, 17};
constexpr int kRatioSizeBits = 17;
constexpr double kLimit = 2.0;

struct Memory {
    int sizeBits = 0;
    std::vector<unsigned> words;
};

Memory makeMemory(int sizeBits)
{
    Memory m;
    m.sizeBits = sizeBits;
    std::mt19937 random{unsigned(sizeBits)};
    for (int i = 0; i < (1 << sizeBits); ++i)
        m.words.push_back(random() & 0xffffu);
    return m;
}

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

QString portsVerilog(int aw)
{
    return QStringLiteral("    input  wire [15:0] din,\n    input  wire [%1:0] ada,\n"
                          "    input  wire clka, cea, reseta, oce,\n"
                          "    output wire [15:0] dout,\n    input  wire [%1:0] adb,\n"
                          "    input  wire clkb, ceb, resetb")
        .arg(aw - 1);
}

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

QByteArray testbenchVerilog(const QString& top, int aw)
{
    return QStringLiteral(
               "module tb;\n"
               "    reg clk = 0, cea = 0, ceb = 1, rst = 0;\n"
               "    reg [15:0] din = 0;\n    reg [%1:0] ada = 0, adb = 0;\n"
               "    wire [15:0] dout;\n"
               "    %2 dut (.din(din), .ada(ada), .clka(clk), .cea(cea), .reseta(rst), "
               ".oce(1'b1), .dout(dout), .adb(adb), .clkb(clk), .ceb(ceb), .resetb(rst));\n"
               "    integer i;\n"
               "    initial begin\n"
               "        for (i = 0; i < 10; i = i + 1) begin\n"
               "            #1 clk = 1;\n            #1 clk = 0;\n            adb = adb + 1;\n"
               "        end\n"
               "        $display(\"dout %h\", dout);\n        $finish;\n"
               "    end\nendmodule\n")
        .arg(aw - 1)
        .arg(top)
        .toUtf8();
}

QByteArray testbenchVhdl(const QString& top, int aw)
{
    return QStringLiteral(
               "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n"
               "entity tb is\nend entity;\n\n"
               "architecture sim of tb is\n"
               "    signal clk, cea, rst : std_logic := '0';\n"
               "    signal ceb, oce : std_logic := '1';\n"
               "    signal din, dout : std_logic_vector(15 downto 0) := (others => '0');\n"
               "    signal ada, adb : std_logic_vector(%1 downto 0) := (others => '0');\n"
               "begin\n"
               "    dut : entity work.%2 port map (din => din, ada => ada, clka => clk, "
               "cea => cea, reseta => rst, oce => oce, dout => dout, adb => adb, clkb => clk, "
               "ceb => ceb, resetb => rst);\n"
               "    process\n    begin\n"
               "        for i in 0 to 9 loop\n"
               "            clk <= '1';\n            wait for 1 ns;\n"
               "            clk <= '0';\n            adb <= std_logic_vector(unsigned(adb) + 1);\n"
               "            wait for 1 ns;\n"
               "        end loop;\n"
               "        report \"dout \" & integer'image(to_integer(unsigned(dout)));\n"
               "        wait;\n"
               "    end process;\nend architecture;\n")
        .arg(aw - 1)
        .arg(top)
        .toUtf8();
}

// One design under test: a module file and its top-level name. The tools
// run in `dir`, with the test bench there.
struct Design {
    QString dir;
    QString top;
    QString file; // module file, relative to dir
};

// The names of the steps of one language, in the order they run.
QStringList verilogSteps()
{
    return {QStringLiteral("Yosys read/proc/memory"), QStringLiteral("Icarus compile"),
            QStringLiteral("Icarus 10 cycles"), QStringLiteral("Verilator lint -Wall"),
            QStringLiteral("Verilator build")};
}

QStringList vhdlSteps()
{
    QStringList steps;
    for (const char* std : {"93c", "08"})
        for (const char* step : {"analysis", "elaboration", "10 cycles"})
            steps << QStringLiteral("GHDL %1 %2").arg(QLatin1String(std), QLatin1String(step));
    return steps;
}

std::vector<Usage> runVerilog(const Design& d, int aw, QString* dout)
{
    writeText(QDir(d.dir).filePath(QStringLiteral("tb.v")), testbenchVerilog(d.top, aw));
    const QString log = QDir(d.dir).filePath(QStringLiteral("tool.log"));
    std::vector<Usage> out;
    out.push_back(runTool(d.dir,
                          {QStringLiteral(YOSYS_EXE), QStringLiteral("-q"), QStringLiteral("-p"),
                           QStringLiteral("read_verilog %1; proc; memory -nomap; stat").arg(d.file)},
                          log));
    out.push_back(runTool(d.dir,
                          {QStringLiteral(IVERILOG_EXE), QStringLiteral("-g2005"),
                           QStringLiteral("-o"), QStringLiteral("tb.vvp"), QStringLiteral("tb.v"),
                           d.file},
                          log));
    out.push_back(
        runTool(d.dir, {QStringLiteral(VVP_EXE), QStringLiteral("-n"), QStringLiteral("tb.vvp")},
                log));
    *dout = doutOf(log);
    out.push_back(runTool(d.dir,
                          {QStringLiteral(VERILATOR_EXE), QStringLiteral("--lint-only"),
                           QStringLiteral("-Wall"), d.file},
                          log));
    out.push_back(runTool(
        d.dir,
        {QStringLiteral(VERILATOR_EXE), QStringLiteral("--cc"), QStringLiteral("--exe"),
         QStringLiteral("--build"), QStringLiteral("-j"), QStringLiteral("1"),
         QStringLiteral("--prefix"), QStringLiteral("Vdut"), QStringLiteral("--top-module"), d.top,
         QStringLiteral("-Mdir"), QStringLiteral("obj"), QStringLiteral("-o"),
         QStringLiteral("sim"), d.file, QStringLiteral(HARNESS_SOURCE)},
        log));
    return out;
}

std::vector<Usage> runVhdl(const Design& d, int aw, QString* dout)
{
    writeText(QDir(d.dir).filePath(QStringLiteral("tb.vhd")), testbenchVhdl(d.top, aw));
    const QString log = QDir(d.dir).filePath(QStringLiteral("tool.log"));
    std::vector<Usage> out;
    for (const QString& std : {QStringLiteral("93c"), QStringLiteral("08")}) {
        const QString work = QStringLiteral("work") + std;
        QDir(d.dir).mkpath(work);
        const QStringList common = {QStringLiteral("--std=") + std,
                                    QStringLiteral("--workdir=") + work};
        out.push_back(runTool(d.dir,
                              QStringList{QStringLiteral(GHDL_EXE), QStringLiteral("-a")} + common
                                  + QStringList{d.file, QStringLiteral("tb.vhd")},
                              log));
        out.push_back(runTool(d.dir,
                              QStringList{QStringLiteral(GHDL_EXE), QStringLiteral("-e")} + common
                                  + QStringList{QStringLiteral("tb")},
                              log));
        out.push_back(runTool(d.dir,
                              QStringList{QStringLiteral(GHDL_EXE), QStringLiteral("-r")} + common
                                  + QStringList{QStringLiteral("tb")},
                              log));
        const QString value = doutOf(log);
        if (std == QLatin1String("08") && value != *dout && !dout->isEmpty())
            fail(QStringLiteral("%1: dout %2 under 93c, %3 under 08").arg(d.top, *dout, value));
        *dout = value;
    }
    return out;
}

// Generates the module for `m` with ipgen into its own directory.
Design generate(const QString& root, const Memory& m, bool verilog, bool init)
{
    const QString name = QStringLiteral("gen_%1_%2_%3")
                             .arg(verilog ? "v" : "vhd")
                             .arg(m.sizeBits)
                             .arg(init ? "init" : "zero");
    const QString dir = QDir(root).filePath(name);
    QDir().mkpath(dir);
    QByteArray ipc = QStringLiteral("[General]\nfile=%1\nmodule=%1\ntarget_device=MX160-FG484-C7\n"
                                    "type=RAM_SDP\nversion=3.0\n\n[Config]\nDEPTH_A=%2\n"
                                    "DEPTH_B=%2\nLANG=%3\nREAD=0\nRESET_MODE=true\n"
                                    "WIDTH_A=%4\nWIDTH_B=%4\n")
                         .arg(name)
                         .arg(1 << m.sizeBits)
                         .arg(verilog ? 0 : 1)
                         .arg(kWidth)
                         .toUtf8();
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
    if (!QFileInfo::exists(QDir(dir).filePath(file)))
        fail(QStringLiteral("ipgen wrote no %1").arg(file));
    if (!verilog)
        return {dir, name, file};
    // The tools run in a directory beside the module's, as from a simulation
    // directory of a project: the module finds its data file there too.
    const QString run = dir + QStringLiteral("_run");
    QDir().mkpath(run);
    return {run, name, QStringLiteral("../%1/%2").arg(name, file)};
}

Design reference(const QString& root, const Memory& m, bool verilog)
{
    const QString name =
        QStringLiteral("ref_%1_%2").arg(verilog ? "v" : "vhd").arg(m.sizeBits);
    const QString dir = QDir(root).filePath(name);
    QDir().mkpath(dir);
    if (verilog) {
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

// The synthesis front end of one module: for Verilog, Yosys reads the
// module; for VHDL, GHDL's synthesis (--std=08 --out=verilog) writes it as
// Verilog, module.md's awk script moves its power-up block into a data file
// and Yosys reads the result. Each step stops at kSynthesisLimit seconds.
constexpr int kSynthesisLimit = 120;

// For the VHDL module, `ghdlPart` is GHDL's own step.
Usage synthesise(const Design& d, bool verilog, Usage* ghdlPart = nullptr)
{
    const QString log = QDir(d.dir).filePath(QStringLiteral("synthesis.log"));
    HdlBench::RunOptions bounded;
    bounded.timeLimit = kSynthesisLimit;
    QString netlist = d.file;
    Usage total;
    if (!verilog) {
        netlist = d.top + QStringLiteral("_synth.v");
        HdlBench::RunOptions toFile = bounded;
        toFile.stdoutFile = netlist;
        total = runTool(d.dir,
                        {QStringLiteral(GHDL_EXE), QStringLiteral("--synth"),
                         QStringLiteral("--std=08"), QStringLiteral("--out=verilog"), d.file,
                         QStringLiteral("-e"), d.top},
                        log, toFile);
        if (ghdlPart)
            *ghdlPart = total;
        if (!total.finished)
            return total;
        // GHDL writes the power-up content as one statement per word, which
        // Yosys reads in quadratic time; module.md's awk script moves it
        // into a $readmemb file first, as users are told to.
        const QString moved = d.top + QStringLiteral("_readmem.v");
        HdlBench::RunOptions toMoved = bounded;
        toMoved.stdoutFile = moved;
        const Usage a = runTool(d.dir,
                                {QStringLiteral(AWK_EXE), QStringLiteral("-v"),
                                 QStringLiteral("data=%1.memb").arg(d.top), QStringLiteral("-f"),
                                 QStringLiteral(READMEM_SCRIPT), netlist},
                                log, toMoved);
        total.seconds += a.seconds;
        total.megabytes = std::max(total.megabytes, a.megabytes);
        if (!a.finished) {
            total.finished = false;
            return total;
        }
        netlist = moved;
    }
    const Usage y = runTool(
        d.dir,
        {QStringLiteral(YOSYS_EXE), QStringLiteral("-q"), QStringLiteral("-p"),
         QStringLiteral("read_verilog -DSYNTHESIS %1; proc; memory -nomap; stat").arg(netlist)},
        log, bounded);
    total.seconds += y.seconds;
    total.megabytes = std::max(total.megabytes, y.megabytes);
    total.finished = y.finished;
    return total;
}

QString usageText(const Usage& u)
{
    return u.finished ? QStringLiteral("%1 s %2 MB").arg(u.seconds, 7, 'f', 2).arg(u.megabytes, 5, 'f', 0)
                      : QStringLiteral("stopped at %1 s").arg(kSynthesisLimit, 4);
}

QString dataOf(const QString& dout, bool verilog)
{
    bool ok = false;
    const unsigned value = dout.toUInt(&ok, verilog ? 16 : 10);
    return ok ? QString::number(value) : dout;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const char* tool : {YOSYS_EXE, IVERILOG_EXE, VVP_EXE, GHDL_EXE, VERILATOR_EXE, AWK_EXE}) {
        if (QString::fromLatin1(tool).isEmpty()) {
            std::printf("6. Large memories in the HDL tools: skipped, a tool is not installed\n");
            return 0;
        }
    }
    // The VHDL synthesis runs the awk script that module.md gives users.
    QFile script(QStringLiteral(READMEM_SCRIPT)), help(QStringLiteral(MODULE_HELP));
    if (!script.open(QIODevice::ReadOnly) || !help.open(QIODevice::ReadOnly)
        || !help.readAll().contains(script.readAll()))
        fail(QStringLiteral("%1 does not hold %2 as it is").arg(help.fileName(), script.fileName()));
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("no temporary directory"));

    std::printf("6. Large memories (x %d bits) in the HDL tools: generated module against a "
                "hand-written one\n", kWidth);
    std::printf("   %-24s %6s %17s %17s %17s %11s %11s\n", "step", "words",
                "generated, .mi", "reference", "generated, no .mi", "time ratio", "mem ratio");
    std::fflush(stdout);
    QStringList beyond;
    for (bool verilog : {true, false}) {
        const QStringList steps = verilog ? verilogSteps() : vhdlSteps();
        for (int bits : kSizeBits) {
            const Memory m = makeMemory(bits);
            QString doutGen, doutZero, doutRef;
            const auto runAll = [&](const Design& d, QString* dout) {
                return verilog ? runVerilog(d, bits, dout) : runVhdl(d, bits, dout);
            };
            const std::vector<Usage> gen = runAll(generate(root.path(), m, verilog, true),
                                                  &doutGen);
            const std::vector<Usage> zero = runAll(generate(root.path(), m, verilog, false),
                                                   &doutZero);
            const std::vector<Usage> ref = runAll(reference(root.path(), m, verilog), &doutRef);
            if (dataOf(doutGen, verilog) != dataOf(doutRef, verilog))
                fail(QStringLiteral("2^%1 words: the generated module reads %2, the reference %3")
                         .arg(bits).arg(doutGen, doutRef));
            if (dataOf(doutZero, verilog) != QLatin1String("0"))
                fail(QStringLiteral("2^%1 words without .mi: dout %2, not 0").arg(bits).arg(doutZero));
            for (int s = 0; s < steps.size(); ++s) {
                const std::size_t i = std::size_t(s);
                const double timeRatio = gen[i].seconds / std::max(ref[i].seconds, 1e-3);
                const double memRatio = gen[i].megabytes / std::max(ref[i].megabytes, 1e-3);
                const double zeroTime = zero[i].seconds / std::max(ref[i].seconds, 1e-3);
                const double zeroMem = zero[i].megabytes / std::max(ref[i].megabytes, 1e-3);
                std::printf("   %-24s %6d %7.2f s %5.0f MB %7.2f s %5.0f MB %7.2f s %5.0f MB"
                            "  %4.1f/%4.1f  %4.1f/%4.1f\n",
                            qPrintable(steps[s]), 1 << bits, gen[i].seconds,
                            gen[i].megabytes, ref[i].seconds, ref[i].megabytes, zero[i].seconds,
                            zero[i].megabytes, timeRatio, zeroTime, memRatio, zeroMem);
                if (bits == kRatioSizeBits) {
                    // Steps under 0.2 s are dominated by process start-up.
                    const bool slow = std::max(gen[i].seconds, zero[i].seconds) > 0.2;
                    if ((slow && std::max(timeRatio, zeroTime) > kLimit)
                        || std::max(memRatio, zeroMem) > kLimit)
                        beyond << steps[s];
                }
            }
            std::fflush(stdout);
        }
    }
    std::printf("   (ratios: with .mi / without .mi, each against the reference)\n");

    // The VHDL module's synthesis against the Verilog module's.
    std::printf("\n   %-24s %6s %17s %17s %11s %11s %17s\n", "synthesis front end", "words",
                "Verilog (Yosys)", "VHDL (GHDL+Yosys)", "time ratio", "mem ratio",
                "of it GHDL");
    for (bool init : {false, true}) {
        for (int bits : kSizeBits) {
            const Memory m = makeMemory(bits);
            const Usage v = synthesise(generate(root.path(), m, true, init), true);
            Usage g;
            const Usage h = synthesise(generate(root.path(), m, false, init), false, &g);
            const QString step = init ? QStringLiteral("with .mi") : QStringLiteral("without .mi");
            const double timeRatio = h.seconds / std::max(v.seconds, 1e-3);
            const double memRatio = h.megabytes / std::max(v.megabytes, 1e-3);
            std::printf("   %-24s %6d %17s %17s %11.1f %11.1f %17s\n", qPrintable(step), 1 << bits,
                        qPrintable(usageText(v)), qPrintable(usageText(h)),
                        h.finished ? timeRatio : 0.0, h.finished ? memRatio : 0.0,
                        qPrintable(usageText(g)));
            std::fflush(stdout);
            if (bits == kRatioSizeBits
                && (!v.finished || !h.finished
                    || (std::max(v.seconds, h.seconds) > 0.2 && timeRatio > kLimit)
                    || memRatio > kLimit))
                beyond << QStringLiteral("VHDL synthesis %1 (against the Verilog module's)").arg(step);
        }
    }
    if (!beyond.isEmpty()) {
        std::printf("6. at 2^%d words, beyond %.0fx the reference: %s\n", kRatioSizeBits, kLimit,
                    qPrintable(beyond.join(QLatin1String(", "))));
        if (beyond.contains(QStringLiteral("VHDL synthesis with .mi (against the Verilog module's)")))
            std::printf("   known limit (module.md, Synthesis): GHDL 2.0 writes the power-up "
                        "content a few characters per system call, in more time than the "
                        "Verilog module's whole synthesis\n");
        return 1;
    }
    std::printf("6. at 2^%d words every step stays within %.0fx the reference\n", kRatioSizeBits,
                kLimit);
    return 0;
}
