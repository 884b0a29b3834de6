/*
 * Writes a small test bench next to a generated design, then passes the design through Yosys,
 * Icarus Verilog and Verilator, collecting one Usage per step. The steps run in sequence because
 * the simulation needs the file that the Icarus compile leaves behind.
 */
#include "verilogsteps.h"

#include <QDir>

namespace HdlBench {

namespace {

QByteArray testbenchVerilog(const QString& top, int aw)
{
    // The first arg fills %1 and the second %2, while %h stays because it is no place marker. With
    // aw = 10 the addresses become [9:0]. adb changes only after clk falls, so the ten rising
    // edges see addresses 0 to 9, wrapping when aw is below 4.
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

} // namespace

// Entry i names element i of runVerilog's result, so a step added, dropped or moved there needs
// the same change here.
QStringList verilogSteps()
{
    return {QStringLiteral("Yosys read/proc/memory"), QStringLiteral("Icarus compile"),
            QStringLiteral("Icarus 10 cycles"), QStringLiteral("Verilator lint -Wall"),
            QStringLiteral("Verilator build")};
}

std::vector<Usage> runVerilog(const Design& d, int aw, QString* dout)
{
    writeText(QDir(d.dir).filePath(QStringLiteral("tb.v")), testbenchVerilog(d.top, aw));
    const QString log = QDir(d.dir).filePath(QStringLiteral("tool.log"));
    std::vector<Usage> out;
    // -nomap keeps memories as memory cells instead of expanding them into registers and logic.
    out.push_back(runTool(d.dir,
                          {QStringLiteral(YOSYS_EXE), QStringLiteral("-q"), QStringLiteral("-p"),
                           QStringLiteral("read_verilog %1; proc; memory -nomap; stat").arg(d.file)},
                          log));
    out.push_back(runTool(d.dir,
                          {QStringLiteral(IVERILOG_EXE), QStringLiteral("-g2005"),
                           QStringLiteral("-o"), QStringLiteral("tb.vvp"), QStringLiteral("tb.v"),
                           d.file},
                          log));
    // -n makes $stop end the simulation instead of waiting at a prompt. dout is taken before the
    // next tool is given the same log, and must not be null.
    out.push_back(
        runTool(d.dir, {QStringLiteral(VVP_EXE), QStringLiteral("-n"), QStringLiteral("tb.vvp")},
                log));
    *dout = doutOf(log);
    out.push_back(runTool(d.dir,
                          {QStringLiteral(VERILATOR_EXE), QStringLiteral("--lint-only"),
                           QStringLiteral("-Wall"), d.file},
                          log));
    // This builds the harness with the design, without tb.v, and does not run the result. --prefix
    // keeps the generated class name the same whatever d.top is.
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

} // namespace HdlBench
