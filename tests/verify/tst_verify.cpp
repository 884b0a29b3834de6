// ipgen verify through the real binary. A table of instances is proven in
// both languages; modules written by hand for this test, each with one fault
// of a class that real RTL shows (clock, edge, lane order, address, reset,
// latency, power-up content), are refuted with a trace from power-up, and the
// same modules without the fault are proven; a RAM in submodules whose registers
// are lanes with asynchronous reset is proven and its faults (the last word at
// depth 1000 with a power-up content among them) refuted within a minute; an
// assumption that leaves no read
// of a written word is reported as vacuous; a missing tool, a stale instance
// and a wrong command line are refused.
#include "ipgenprocess.h"
#include "testfiles.h"
#include "toolrun.h"

#include "refmodel.h"
#include "simconfigs.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <random>

#include <csignal>

namespace {

bool haveTools(bool vhdl)
{
    for (const char* tool : {"yosys", "yosys-smtbmc", "z3"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return !vhdl || !QStandardPaths::findExecutable(QStringLiteral("ghdl")).isEmpty();
}

// A yosys-smtbmc in `bin` that starts a solver of its own (a sleep, whose pid
// it appends to the file $PIDS) and waits for it, and a z3 beside it; `env`
// gets `bin` first in PATH.
bool writeFakeSolver(const QString& bin, QProcessEnvironment& env)
{
    if (!QDir().mkpath(bin)
        || !writeFile(bin + "/yosys-smtbmc", "#!/bin/sh\nsleep 600 &\necho $! >> \"$PIDS\"\nwait\n")
        || !writeFile(bin + "/z3", "#!/bin/sh\nexit 1\n"))
        return false;
    for (const char* tool : {"yosys-smtbmc", "z3"})
        if (!QFile::setPermissions(bin + '/' + QLatin1String(tool),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    env.insert(QStringLiteral("PATH"), bin + ':' + env.value(QStringLiteral("PATH")));
    return true;
}

// A process that has ended. A killed process may take a moment to finish
// exiting on a busy machine; killed and not yet reaped counts as gone.
bool processGone(const QByteArray& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    return fields.isEmpty() || fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

// ipgen verify, waited for as long as its own time limit allows.
IpgenRun runVerify(const QStringList& args,
                   QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    startIpgen(p, args, QString(), env);
    return finishIpgen(p, 300000); // a proof takes longer than other commands
}

// The instance file of `config` in `dir`, with its initialization file.
bool writeInstance(const SimConfig& config, bool verilog, const QString& dir)
{
    const QByteArray name(config.name);
    QByteArray ipc = simInstanceText(config, verilog, "MX160-FG484-C7");
    if (config.init != SimConfig::Init::None) {
        std::mt19937_64 random(5);
        const InitFile init = makeInitFile(config, random);
        if (!writeFile(QDir(dir).filePath(QString::fromLatin1(name + ".mi")), init.text))
            return false;
        ipc += "MEM_FILE=" + name + ".mi\n";
        ipc += QByteArray("DIMENSION_MATCH=")
               + (config.init == SimConfig::Init::PortA ? "65" : "66") + "\n";
    }
    return writeFile(QDir(dir).filePath(QString::fromLatin1(name + ".ipc")), ipc);
}

// A RAM written for this test from the user guide: port A 32 x 8, port B 8 x 32,
// pipeline, sync reset, power-up content from `memh`. Each fault replaces one
// piece of this text.
QByteArray handModule(const QString& memh, bool async)
{
    QByteArray text = "module vf (input wire [7:0] din, input wire [4:0] ada, input wire clka,\n"
           "    input wire cea, input wire reseta, input wire oce, output wire [31:0] dout,\n"
           "    input wire [2:0] adb, input wire clkb, input wire ceb, input wire resetb);\n"
           "  reg [7:0] store [0:31];\n"
           "  reg [31:0] rd = 0;\n"
           "  reg [31:0] od = 0;\n"
           "  initial $readmemh(\"" + memh.toUtf8() + "\", store);\n"
           "  always @(posedge clka)\n"
           "    if (cea) store[ada] <= din;\n"
           "  always @(posedge clkb)\n"
           "    if (resetb) rd <= 0;\n"
           "    else if (ceb) rd <= {store[{adb, 2'd3}], store[{adb, 2'd2}], store[{adb, 2'd1}], "
           "store[{adb, 2'd0}]};\n"
           "  always @(posedge clkb)\n"
           "    if (resetb) od <= 0;\n"
           "    else if (oce) od <= rd;\n"
           "  assign dout = od;\n"
           "endmodule\n";
    // Asynchronous reset: both registers clear at once.
    if (async)
        text.replace("always @(posedge clkb)\n    if (resetb)",
                     "always @(posedge clkb or posedge resetb)\n    if (resetb)");
    return text;
}

// The power-up content of the hand-written RAM's instance, as .mi (port A
// words) and as $readmemh text of the storage.
// The limit of the proofs of hand-written modules: a verdict is what they
// assert, whatever the load of the machine (the times are the fault table's,
// bench/verifyfaults), and a few seconds is what they take on an idle one.
const QString kSearchLimit = QStringLiteral("600");

const QList<QPair<int, int>> kInitWords = {{0, 0x11}, {1, 0x22}, {5, 0x5a}, {31, 0xc3}};

QByteArray memhText(int changedWord)
{
    QByteArray text;
    for (int a = 0; a < 32; ++a) {
        int value = 0;
        for (const auto& w : kInitWords)
            if (w.first == a)
                value = w.second;
        if (a == changedWord)
            value ^= 0x10;
        text += QByteArray::number(value, 16) + "\n";
    }
    return text;
}

// The hand-written RAM as dir/hand.v, with `text` replaced by `fault` (none
// when `text` is empty) and word `changedWord` of its power-up content
// changed (-1: none). Its path; empty when `text` is not in the module or a
// file cannot be written.
QString writeHandModule(const QString& dir, const QByteArray& text, const QByteArray& fault,
                        int changedWord, bool async = false)
{
    const QString memh = dir + "/hand.memh";
    QByteArray module = handModule(memh, async);
    if (!text.isEmpty()) {
        if (!module.contains(text))
            return QString();
        module.replace(text, fault);
    }
    const QString path = dir + "/hand.v";
    return writeFile(memh, memhText(changedWord)) && writeFile(path, module) ? path : QString();
}

struct Fault {
    const char* name;
    const char* text;  // in handModule()
    const char* fault; // what replaces it
    bool async = false; // the module and its instance with asynchronous reset
};

const Fault kFaults[] = {
    {"clock: write on clkb", "always @(posedge clka)", "always @(posedge clkb)"},
    {"edge: write on the falling edge", "always @(posedge clka)", "always @(negedge clka)"},
    {"lane order: words reversed",
     "{store[{adb, 2'd3}], store[{adb, 2'd2}], store[{adb, 2'd1}], store[{adb, 2'd0}]}",
     "{store[{adb, 2'd0}], store[{adb, 2'd1}], store[{adb, 2'd2}], store[{adb, 2'd3}]}"},
    {"address: bit 0 of ada lost", "store[ada] <= din", "store[{ada[4:1], 1'b0}] <= din"},
    {"address: last word not writable", "if (cea) store", "if (cea && ada != 31) store"},
    {"reset: output register kept", "if (resetb) od <= 0;\n    else if (oce)", "if (oce)"},
    {"reset: read register kept", "if (resetb) rd <= 0;\n    else if (ceb)", "if (ceb)"},
    {"latency: output register bypassed", "assign dout = od;", "assign dout = rd;"},
    {"read enable ignored", "else if (ceb)", "else if (1'b1)"},
    {"output enable ignored", "else if (oce)", "else if (1'b1)"},
    // An unknown value (x) that reaches dout where the documented RAM gives
    // a word: Icarus shows x there; no value of x may be taken for it.
    {"x: reset loads x into the read register", "if (resetb) rd <= 0;", "if (resetb) rd <= 32'bx;"},
    {"x: reset loads x into the output register", "if (resetb) od <= 0;", "if (resetb) od <= 32'bx;"},
    {"x: dout is x while resetb is high", "assign dout = od;", "assign dout = resetb ? 32'bx : od;"},
    {"x: asynchronous reset to x", "if (resetb) rd <= 0;", "if (resetb) rd <= 32'bx;", true},
    {"x: one bit of the read word", "store[{adb, 2'd0}]};", "store[{adb, 2'd0}] ^ 8'bx};"},
};


// A RAM written for this test from the module rules in another style: port A
// DEPTH x 8, port B DEPTH/4 x 32, pipeline, asynchronous reset, its storage
// and both register stages in submodules, each register four 8-bit lanes of a
// generate loop (no signal of the read path is 32 bits wide or named after
// what it holds: the module's wires are 16 bits wide), power-up content from
// `memh` (none when empty).
// `text` replaced by `fault` (empty: none); empty when `text` is not in it.
QByteArray laneModule(const QByteArray& name, int depth, const QString& memh,
                      const QByteArray& text = QByteArray(), const QByteArray& fault = QByteArray())
{
    QByteArray module =
        "module NAME_stages (input wire clk, input wire rst, input wire ce, input wire oe,\n"
        "                   input wire [31:0] d, output wire [31:0] q);\n"
        "    genvar i;\n"
        "    generate for (i = 0; i < 4; i = i + 1) begin : lane\n"
        "        reg [7:0] first = 8'h00;\n"
        "        reg [7:0] second = 8'h00;\n"
        "        always @(posedge clk or posedge rst)\n"
        "            if (rst) first <= 8'h00;\n"
        "            else if (ce) first <= d[i*8 +: 8];\n"
        "        always @(posedge clk or posedge rst)\n"
        "            if (rst) second <= 8'h00;\n"
        "            else if (oe) second <= first;\n"
        "        assign q[i*8 +: 8] = second;\n"
        "    end endgenerate\n"
        "endmodule\n\n"
        "module NAME_store (input wire clk, input wire we, input wire [9:0] wa,\n"
        "                  input wire [7:0] wd, input wire [7:0] ra, output wire [31:0] rd);\n"
        "    reg [7:0] cells [0:DEPTH-1];\n"
        "INIT"
        "    always @(posedge clk)\n"
        "        if (we && {1'b0, wa} < 11'dDEPTH) cells[wa] <= wd;\n"
        "    assign rd = {cells[{ra, 2'b11}], cells[{ra, 2'b10}], cells[{ra, 2'b01}], "
        "cells[{ra, 2'b00}]};\n"
        "endmodule\n\n"
        "module NAME (input wire [7:0] din, input wire [9:0] ada, input wire clka,\n"
        "    input wire cea, input wire reseta, input wire oce, output wire [31:0] dout,\n"
        "    input wire [7:0] adb, input wire clkb, input wire ceb, input wire resetb);\n"
        "    wire [15:0] high, low;\n"
        "    NAME_store store (.clk(clka), .we(cea), .wa(ada), .wd(din), .ra(adb), "
        ".rd({high, low}));\n"
        "    NAME_stages stages (.clk(clkb), .rst(resetb), .ce(ceb), .oe(oce), .d({high, low}), "
        ".q(dout));\n"
        "endmodule\n";
    if (!text.isEmpty()) {
        if (!module.contains(text))
            return QByteArray();
        module.replace(text, fault);
    }
    module.replace("INIT", memh.isEmpty() ? QByteArray()
                                          : "    initial $readmemh(\"" + memh.toUtf8() + "\", cells);\n");
    module.replace("NAME", name);
    module.replace("DEPTH", QByteArray::number(depth));
    return module;
}

// Faults of laneModule(), each seen in Icarus against the module without it
// (random accesses biased to the first and last words, resets between edges).
const Fault kLaneFaults[] = {
    {"last word not writable", "11'dDEPTH) cells", "11'dDEPTH - 11'd1) cells"},
    {"output register reset waits for the clock",
     "always @(posedge clk or posedge rst)\n            if (rst) second",
     "always @(posedge clk)\n            if (rst) second"},
    {"read enable ignored", "else if (ce) first", "else if (1'b1) first"},
    {"lanes 1 and 2 swapped", "cells[{ra, 2'b10}], cells[{ra, 2'b01}]",
     "cells[{ra, 2'b01}], cells[{ra, 2'b10}]"},
    {"one lane's read register resets to 01", "if (rst) first <= 8'h00;",
     "if (rst) first <= (i == 2) ? 8'h01 : 8'h00;"},
};
// Not a fault: the output register twice, dout their AND. The proof has no
// read register to name (each bit of dout comes from two register bits), so
// the module is refused, naming that.
const Fault kTwoOutputRegisters = {
    "two output registers", "        assign q[i*8 +: 8] = second;\n",
    "        reg [7:0] copy = 8'h00;\n"
    "        always @(posedge clk or posedge rst)\n"
    "            if (rst) copy <= 8'h00;\n"
    "            else if (oe) copy <= first;\n"
    "        assign q[i*8 +: 8] = second & copy;\n"};

// The netlist of Yosys's iCE40 flow for the generated module `name` in
// `dir`; empty (after a warning) when synthesis fails.
QByteArray synthIce40(const QString& dir, const QString& name)
{
    const ToolRun synth = runTool(QStringLiteral("yosys"),
                                  {QStringLiteral("-q"), QStringLiteral("-p"),
                                   QStringLiteral("read_verilog -DSYNTHESIS %1.v; synth_ice40 -top %1; "
                                                  "write_verilog -noattr netlist.v").arg(name)},
                                  dir);
    if (synth.exitCode != 0) {
        qWarning("synth_ice40 failed: %s", qPrintable(synth.all));
        return QByteArray();
    }
    return readFile(dir + "/netlist.v");
}

// The 64 hexadecimal digits of INIT_k of the block-RAM cell `cell` (in the
// order of the netlist's text): their offset in `netlist`, -1 if none.
int initDigits(const QByteArray& netlist, int cell, int k)
{
    int at = -1;
    for (int c = 0; c <= cell; ++c) {
        at = netlist.indexOf("SB_RAM40_4K ", at + 1);
        if (at < 0)
            return -1;
    }
    const int end = netlist.indexOf(");", at);
    const QByteArray name = ".INIT_" + QByteArray::number(k, 16).toUpper() + "(256'h";
    const int init = netlist.indexOf(name, at);
    return init < 0 || init > end ? -1 : init + name.size();
}

// Every port-B word of the iCE40 netlist in `dir` after power-up, read by
// Icarus with Yosys's cell models, the INIT digits x written as 0 (as the
// bitstream tools write them): hexadecimal digits by address. Empty (after a
// warning) when the simulation fails.
QStringList icarusPowerUpWords(const QString& dir, const QByteArray& netlist, const SimConfig& c,
                               const QString& lib)
{
    QByteArray zeros = netlist;
    for (int at = zeros.indexOf("(256'h"); at >= 0; at = zeros.indexOf("(256'h", at + 1))
        for (int i = at + 6; i < at + 6 + 64 && i < zeros.size(); ++i)
            if (zeros[i] == 'x')
                zeros[i] = '0';
    int addressBits = 1;
    while ((qint64(1) << addressBits) < c.depthB)
        ++addressBits;
    const QByteArray bench =
        "module tb;\n  reg clkb = 0;\n  reg [" + QByteArray::number(addressBits - 1) + ":0] adb = 0;\n"
        "  wire [" + QByteArray::number(c.widthB - 1) + ":0] dout;\n  integer a;\n  "
        + QByteArray(c.name) + " uut (.din(0), .ada(0), .clka(1'b0), .cea(1'b0), .reseta(1'b0),\n"
        "    .oce(1'b1), .adb(adb), .clkb(clkb), .ceb(1'b1), .resetb(1'b0), .dout(dout));\n"
        "  initial begin\n    for (a = 0; a < " + QByteArray::number(c.depthB) + "; a = a + 1) begin\n"
        "      adb = a;\n      #5 clkb = 1; #5 clkb = 0; #5 clkb = 1; #5 clkb = 0;\n"
        "      $display(\"%h\", dout);\n    end\n    $finish;\n  end\nendmodule\n";
    if (!writeFile(dir + "/zeros.v", zeros) || !writeFile(dir + "/tb.v", bench))
        return QStringList();
    const ToolRun build = runTool(QStringLiteral("iverilog"),
                                  {QStringLiteral("-DNO_ICE40_DEFAULT_ASSIGNMENTS"),
                                   QStringLiteral("-o"), QStringLiteral("tb.vvp"), QStringLiteral("-s"),
                                   QStringLiteral("tb"), QStringLiteral("tb.v"), QStringLiteral("zeros.v"), lib},
                                  dir);
    const ToolRun sim = build.exitCode == 0
                            ? runTool(QStringLiteral("vvp"), {QStringLiteral("-n"), QStringLiteral("tb.vvp")}, dir)
                            : build;
    QStringList words;
    for (const QString& line : sim.out.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("VCD")))
            words << line.trimmed();
    if (sim.exitCode != 0 || words.size() != c.depthB) {
        qWarning("icarus failed: %s", qPrintable(sim.all));
        return QStringList();
    }
    return words;
}
// Independently of the proof: Icarus runs the netlist (its module renamed)
// beside the generated module, writes every port A word with random data,
// runs port A's clock over every word again without cea, then reads every
// port-B word; the number of reads whose dout differs, -1
// when the simulation fails.
int icarusReadsDiffering(const QString& dir, const QByteArray& netlist, const SimConfig& c,
                         const QString& lib)
{
    const QByteArray name(c.name);
    QByteArray renamed = netlist;
    renamed.replace("module " + name + "(", "module " + name + "_net(");
    const auto bits = [](qint64 depth) {
        int n = 1;
        while ((qint64(1) << n) < depth)
            ++n;
        return QByteArray::number(n - 1);
    };
    const QByteArray ports = "(.din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(1'b0), .oce(1'b1),"
                             " .adb(adb), .clkb(clkb), .ceb(1'b1), .resetb(1'b0), .dout(";
    const QByteArray bench =
        "module tb;\n  reg clka = 0, clkb = 0, cea = 0;\n  reg [" + bits(c.depthA) + ":0] ada = 0;\n"
        "  reg [" + QByteArray::number(c.widthA - 1) + ":0] din = 0;\n  reg [" + bits(c.depthB)
        + ":0] adb = 0;\n  wire [" + QByteArray::number(c.widthB - 1) + ":0] d_rtl, d_net;\n"
        "  integer a, seed = 7, bad = 0;\n  " + name + " rtl " + ports + "d_rtl));\n  " + name
        + "_net net " + ports + "d_net));\n  initial begin\n"
        "    for (a = 0; a < " + QByteArray::number(c.depthA) + "; a = a + 1) begin\n"
        "      ada = a; din = $random(seed); cea = 1; #5 clka = 1; #5 clka = 0;\n    end\n"
        // Port A's clock runs on without cea: nothing may change.
        "    for (a = 0; a < " + QByteArray::number(c.depthA) + "; a = a + 1) begin\n"
        "      ada = a; din = $random(seed); cea = 0; #5 clka = 1; #5 clka = 0;\n    end\n"
        "    cea = 0;\n    for (a = 0; a < " + QByteArray::number(c.depthB) + "; a = a + 1) begin\n"
        "      adb = a; #5 clkb = 1; #5 clkb = 0; #5 clkb = 1; #5 clkb = 0;\n"
        "      if (d_rtl !== d_net) bad = bad + 1;\n    end\n"
        "    $display(\"differing %0d\", bad);\n    $finish;\n  end\nendmodule\n";
    if (!writeFile(dir + "/renamed.v", renamed) || !writeFile(dir + "/cmp.v", bench))
        return -1;
    const ToolRun build = runTool(QStringLiteral("iverilog"),
                                  {QStringLiteral("-DNO_ICE40_DEFAULT_ASSIGNMENTS"),
                                   QStringLiteral("-o"), QStringLiteral("cmp.vvp"), QStringLiteral("-s"),
                                   QStringLiteral("tb"), QStringLiteral("cmp.v"), QStringLiteral("renamed.v"),
                                   QLatin1String(name) + QStringLiteral(".v"), lib},
                                  dir);
    const ToolRun sim = build.exitCode == 0
                            ? runTool(QStringLiteral("vvp"), {QStringLiteral("-n"), QStringLiteral("cmp.vvp")}, dir)
                            : build;
    const int at = sim.out.indexOf(QLatin1String("differing "));
    if (sim.exitCode != 0 || at < 0) {
        qWarning("icarus failed: %s", qPrintable(sim.all));
        return -1;
    }
    return sim.out.mid(at + 10).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// `netlist` with `from` replaced by `to` within the text of its block-RAM
// cell `cell` (in the order of the text) only; empty when it is not there.
QByteArray changeCell(const QByteArray& netlist, int cell, const QByteArray& from, const QByteArray& to)
{
    int at = -1;
    for (int c = 0; c <= cell; ++c)
        if ((at = netlist.indexOf("SB_RAM40_4K ", at + 1)) < 0)
            return QByteArray();
    const int end = netlist.indexOf(");", at);
    const int found = netlist.indexOf(from, at);
    if (found < 0 || found > end)
        return QByteArray();
    QByteArray changed = netlist;
    return changed.replace(found, from.size(), to);
}
} // namespace

Q_DECLARE_METATYPE(SimConfig)

class tst_Verify : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void provenVerilog_data() { provenTable(); }
    void provenVerilog() { proven(true); }
    void provenVhdl_data() { provenTable(); }
    void provenVhdl() { proven(false); }
    void faults_data();
    void faults();
    void highImpedanceRefused_data();
    void highImpedanceRefused();
    void laneModules_data();
    void laneModules();
    void wideWriteModules_data();
    void wideWriteModules();
    void vacuity_data();
    void vacuity();
    void counterexampleJson();
    void unsatisfiableStart();
    void oneBitAddress_data();
    void oneBitAddress();
    void refusals();
    void timeLimitStopsTools();
    void signalStopsTools_data();
    void signalStopsTools();
    void blockRamNetlists_data();
    void blockRamNetlists();
    void blockRamSlices_data();
    void blockRamSlices();
    void blockRamContent_data();
    void blockRamContent();

private:
    void provenTable();
    void proven(bool verilog);
    // A fresh directory with the instance generated; empty after a failed check.
    QString generated(const SimConfig& config, bool verilog);
    // A small instance generated, and `env` set up for the fake solver of
    // writeFakeSolver(), which appends the pid of each solver it starts to
    // `pids`; empty after a failed step.
    QString fakeSolverInstance(const char* name, QProcessEnvironment& env, QString& pids);
    // The hand-written RAM's instance (generated, so that its files are not
    // stale) and its power-up content; the .ipc's path.
    QString handInstance(bool async = false);

    QTemporaryDir m_tmp;
    int m_dirs = 0;
};

void tst_Verify::initTestCase()
{
    QVERIFY(m_tmp.isValid());
}

QString tst_Verify::generated(const SimConfig& config, bool verilog)
{
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("case%1").arg(++m_dirs));
    if (!QDir().mkpath(dir) || !writeInstance(config, verilog, dir)) {
        qWarning("cannot write the instance in %s", qPrintable(dir));
        return QString();
    }
    const QString ipc = QDir(dir).filePath(QLatin1String(config.name) + QStringLiteral(".ipc"));
    const IpgenRun run = runIpgen({QStringLiteral("regenerate"), ipc, QStringLiteral("--force")});
    if (run.exitCode != 0 || run.crashed) {
        qWarning("regenerate failed: %s", describe(run).constData());
        return QString();
    }
    return ipc;
}

void tst_Verify::provenTable()
{
    using I = SimConfig::Init;
    QTest::addColumn<SimConfig>("config");
    // Width ratios 1 to 32 with port A the narrower or as wide as port B, and
    // port A wider by 2 to 8, both read and reset modes, power-up content of
    // either port (up to some thousand words), one-bit storage words and
    // depths that are not powers of two, up to 2048 words, and port A 32
    // times as wide as a one-bit port B (32 storage words written at once,
    // which makes the vacuity check the longest step).
    static const SimConfig table[] = {
        {"v_eq8_byp_sync", 16, 8, 16, 8, false, false},
        {"v_eq8_pipe_async", 16, 8, 16, 8, true, true, I::PortA, true},
        {"v_r8_byp_sync", 128, 4, 16, 32, false, false, I::PortB, true},
        {"v_r4_byp_sync", 256, 4, 64, 16, false, false},
        {"v_r4_1k_pipe_sync", 1024, 8, 256, 32, true, false},
        {"v_r16_pipe_sync", 64, 2, 4, 32, true, false},
        {"v_eq4_pipe_async", 64, 4, 64, 4, true, true, I::PortB, true},
        {"v_r2_pipe_async", 512, 16, 256, 32, true, true},
        {"v_w2_byp_sync", 256, 32, 512, 16, false, false},
        {"v_eq8_2k_pipe_sync", 2048, 8, 2048, 8, true, false},
        {"v_r8_byp_async", 4096, 4, 512, 32, false, true},
        {"v_r2_w6_byp_async", 32, 6, 16, 12, false, true, I::PortB, true},
        {"v_w2_w12_pipe_sync", 16, 12, 32, 6, true, false, I::PortA, true},
        {"v_r2_w10_pipe_async", 128, 10, 64, 20, true, true},
        {"v_eq8_pipe_sync", 32, 8, 32, 8, true, false, I::PortA, true},
        {"v_eq16_byp_async", 64, 16, 64, 16, false, true, I::PortB, true},
        {"v_r4_byp_sync_128", 128, 8, 32, 32, false, false},
        {"v_r8_w2_pipe_sync", 256, 2, 32, 16, true, false},
        {"v_r2_byp_sync", 128, 8, 64, 16, false, false, I::PortB, true},
        {"v_r4_pipe_async", 64, 4, 16, 16, true, true, I::PortA, true},
        {"v_eq4_1k_byp_sync", 1024, 4, 1024, 4, false, false},
        {"v_w2_pipe_sync", 32, 16, 64, 8, true, false},
        {"v_w1_r32_byp_sync", 2048, 1, 64, 32, false, false, I::PortA, true},
        {"v_d1000_r4_pipe_sync", 1000, 8, 250, 32, true, false, I::PortA, true},
        {"v_w4_d250_pipe_sync", 250, 32, 1000, 8, true, false},
        {"v_w8_pipe_sync", 64, 32, 512, 4, true, false, I::PortB, true},
        {"v_init1k_r4_pipe_sync", 1024, 8, 256, 32, true, false, I::PortA, true},
        {"v_w32_w1_pipe_sync", 64, 32, 2048, 1, true, false},
    };
    for (const SimConfig& c : table)
        QTest::newRow(c.name) << c;
}

void tst_Verify::proven(bool verilog)
{
    QFETCH(SimConfig, config);
    if (!haveTools(!verilog))
        QSKIP("yosys, yosys-smtbmc, z3 or ghdl is not installed");
    const QString ipc = generated(config, verilog);
    QVERIFY(!ipc.isEmpty());
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--timeout"),
                                    QStringLiteral("240")});
    if (!verilog && config.async) {
        // GHDL's synthesis gives the asynchronously reset registers no
        // power-up value (the signals' initial values go to copies of them),
        // so the synthesised module may show any dout before the first reset
        // or read: a true counterexample at the first step.
        QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: "))
                     && run.out.contains(QLatin1String("first difference: step 0: dout is")),
                 describe(run));
        return;
    }
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));
    QVERIFY2(run.out.startsWith(QLatin1String("PROVEN: ")), describe(run));
    QVERIFY2(run.out.contains(QLatin1String("vacuity check passed")), describe(run));
}

QString tst_Verify::fakeSolverInstance(const char* name, QProcessEnvironment& env, QString& pids)
{
    const QString ipc = generated(SimConfig{name, 16, 8, 16, 8, false, false}, true);
    if (ipc.isEmpty())
        return QString();
    const QString dir = QFileInfo(ipc).absolutePath();
    pids = dir + "/solver.pids";
    env.insert(QStringLiteral("PIDS"), pids);
    return writeFakeSolver(dir + "/bin", env) ? ipc : QString();
}

QString tst_Verify::handInstance(bool async)
{
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("hand%1").arg(++m_dirs));
    QByteArray mi = "#format=hex\n";
    for (int a = 0; a < 32; ++a) {
        int value = 0;
        for (const auto& w : kInitWords)
            if (w.first == a)
                value = w.second;
        mi += QByteArray::number(value, 16) + "\n";
    }
    const QByteArray ipc = "[General]\nfile=vf\nmodule=vf\ntarget_device=MX40-CS256-C6\n"
                           "type=RAM_SDP\nversion=3.0\n\n[Config]\nDEPTH_A=32\nDEPTH_B=8\nLANG=0\n"
                           "READ=1\nRESET_MODE=" + QByteArray(async ? "false" : "true")
                           + "\nWIDTH_A=8\nWIDTH_B=32\nMEM_FILE=vf.mi\nDIMENSION_MATCH=65\n";
    if (!QDir().mkpath(dir) || !writeFile(dir + "/vf.mi", mi) || !writeFile(dir + "/vf.ipc", ipc))
        return QString();
    const IpgenRun run = runIpgen({QStringLiteral("regenerate"), dir + "/vf.ipc", "--force"});
    if (run.exitCode != 0)
        qWarning("regenerate failed: %s", describe(run).constData());
    return run.exitCode == 0 ? dir + "/vf.ipc" : QString();
}

// A module that can drive a high-impedance value (z) is refused: the solver
// has no z and would read it as 0, so a z where the documented RAM gives 0
// would pass. Icarus shows z there.
void tst_Verify::highImpedanceRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    QTest::newRow("dout is z while resetb is high")
        << "assign dout = od;" << "assign dout = resetb ? 32'bz : od;";
    QTest::newRow("one bit of dout is z") << "assign dout = od;"
                                          << "assign dout = {od[31:1], resetb ? 1'bz : od[0]};";
}

void tst_Verify::highImpedanceRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString ipc = handInstance(false);
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    const QString module = writeHandModule(dir, text.toUtf8(), fault.toUtf8(), -1, false);
    QVERIFY2(!module.isEmpty(), qPrintable(text));
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                   module});
    QVERIFY2(!run.crashed && run.exitCode == 1 && !run.out.contains(QLatin1String("PROVEN")),
             describe(run));
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(module)
                              + QStringLiteral(": not supported: the module can drive a "
                                               "high-impedance value (z)")),
             describe(run));
}

void tst_Verify::faults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("changedWord"); // a word of the power-up content changed; -1: none
    QTest::addColumn<bool>("async");
    QTest::newRow("no fault") << QString() << QString() << -1 << false;
    QTest::newRow("no fault, asynchronous reset") << QString() << QString() << -1 << true;
    for (const Fault& f : kFaults)
        QTest::newRow(f.name) << QString::fromLatin1(f.text) << QString::fromLatin1(f.fault) << -1
                              << f.async;
    QTest::newRow("init: a word of the power-up content") << QString() << QString() << 5 << false;
    QTest::newRow("init: the last word") << QString() << QString() << 31 << false;
}

void tst_Verify::faults()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    QFETCH(int, changedWord);
    QFETCH(bool, async);
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString ipc = handInstance(async);
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    const QString module = writeHandModule(dir, text.toUtf8(), fault.toUtf8(), changedWord, async);
    QVERIFY2(!module.isEmpty(), qPrintable(text));
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                   module});
    QVERIFY2(!run.crashed, describe(run));
    const QString vcd = dir + "/vf_verify.vcd";
    if (text.isEmpty() && changedWord < 0) {
        QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: ")), describe(run));
        QVERIFY(!QFileInfo::exists(vcd));
        return;
    }
    QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: ")),
             describe(run));
    // Inputs of every step, the first difference, and the trace beside the instance.
    QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral(
                 "\n  step 0: clka=[01] cea=[01] ada=[0-9a-f]+ din=[0-9a-f]+ reseta=[01] "
                 "clkb=[01] ceb=[01] adb=[0-9a-f]+ oce=[01] resetb=[01] dout="))),
             describe(run));
    const QStringList first = run.linesStartingWith(QStringLiteral("first difference: step "));
    QVERIFY2(first.size() == 1 && first[0].contains(QLatin1String("the documented RAM gives")),
             describe(run));
    QVERIFY2(run.linesStartingWith(QStringLiteral("wrote: ")) == QStringList{QDir::toNativeSeparators(vcd)},
             describe(run));
    const QByteArray trace = readFile(vcd);
    QVERIFY(trace.contains("$var") && trace.contains(" dout_module ") && trace.contains(" clka "));
}

void tst_Verify::laneModules_data()
{
    QTest::addColumn<int>("depth"); // port A words
    QTest::addColumn<bool>("content"); // a power-up content, every tenth word and the last
    // in kLaneFaults; -1: none; -2: kTwoOutputRegisters; -3: the last word
    // of the power-up content changed in the module's copy
    QTest::addColumn<int>("fault");
    for (int depth : {1024, 1000}) {
        for (bool content : {false, true}) {
            const QByteArray row = QByteArray::number(depth) + (content ? ", content" : "");
            QTest::newRow(row + ": no fault") << depth << content << -1;
            for (int f = 0; f < int(sizeof kLaneFaults / sizeof kLaneFaults[0]); ++f)
                if (f == 0 || (depth == 1024 && !content))
                    QTest::newRow(row + ": " + kLaneFaults[f].name) << depth << content << f;
        }
    }
    QTest::newRow("1024: refused, two output registers") << 1024 << false << -2;
    QTest::newRow("1000, content: last word of the content changed") << 1000 << true << -3;
}

void tst_Verify::laneModules()
{
    QFETCH(int, depth);
    QFETCH(bool, content);
    QFETCH(int, fault);
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("lanes%1").arg(++m_dirs));
    QByteArray ipc = "[General]\nfile=lr\nmodule=lr\ntarget_device=MX40-CS256-C6\n"
                     "type=RAM_SDP\nversion=3.0\n\n[Config]\nDEPTH_A="
                     + QByteArray::number(depth) + "\nDEPTH_B=" + QByteArray::number(depth / 4)
                     + "\nLANG=0\nREAD=1\nRESET_MODE=false\nWIDTH_A=8\nWIDTH_B=32\n";
    QByteArray mi = "#format=hex\n";
    for (int a = 0; a < depth; ++a)
        mi += QByteArray::number(a % 10 == 0 || a == depth - 1 ? (a * 37 + 5) & 0xff : 0, 16) + "\n";
    if (content)
        ipc += "MEM_FILE=lr.mi\nDIMENSION_MATCH=65\n";
    QVERIFY(QDir().mkpath(dir) && writeFile(dir + "/lr.ipc", ipc) && writeFile(dir + "/lr.mi", mi));
    const IpgenRun generated = runIpgen({QStringLiteral("regenerate"), dir + "/lr.ipc", "--force"});
    QVERIFY2(generated.exitCode == 0, describe(generated));
    // The module reads the content file that the generator wrote beside
    // the instance (the storage words in $readmemh text).
    const Fault* changed = fault >= 0 ? &kLaneFaults[fault] : fault == -2 ? &kTwoOutputRegisters
                                                                         : nullptr;
    QString memh = content ? dir + "/lr.v.memh" : QString();
    if (fault == -3) {
        QByteArray words = readFile(memh).trimmed();
        const int last = words.lastIndexOf('\n') + 1;
        words = words.left(last) + QByteArray::number(words.mid(last).toInt(nullptr, 16) ^ 0x40, 16) + '\n';
        memh = dir + "/changed.memh";
        QVERIFY(writeFile(memh, words));
    }
    const QByteArray module = laneModule("lr", depth, memh,
                                         changed ? changed->text : "", changed ? changed->fault : "");
    QVERIFY(!module.isEmpty());
    QVERIFY(writeFile(dir + "/lanes.v", module));
    const IpgenRun run = runVerify({QStringLiteral("verify"), dir + "/lr.ipc", QStringLiteral("--module"),
                                    dir + "/lanes.v", QStringLiteral("--timeout"), kSearchLimit});
    QVERIFY2(!run.crashed, describe(run));
    if (fault == -2) {
        QVERIFY2(run.exitCode == 1 && run.out.isEmpty()
                     && run.err.contains(QLatin1String(
                            "not supported: the proof needs the read register of a pipeline "
                            "module, the register of 32 bits that the output register driving "
                            "dout loads from, and finds none: bit 0 of dout is driven by 2 "
                            "register bits")),
                 describe(run));
        return;
    }
    if (fault == -1) {
        // The read register found by what it does: the four lanes.
        QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: "))
                     && run.out.contains(QLatin1String("read register {stages.lane[3].first, "
                                                       "stages.lane[2].first, stages.lane[1].first, "
                                                       "stages.lane[0].first}")),
                 describe(run));
        return;
    }
    QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: ")),
             describe(run));
    QCOMPARE(run.linesStartingWith(QStringLiteral("first difference: step ")).size(), 1);
    QVERIFY2(QFileInfo(dir + "/lr_verify.vcd").size() > 0, describe(run));
    // A fault within a few accesses is found in seconds, at any depth.
}

// The RAM of the verify fault table (bench/verifyfaults/fault_model.v, written
// from the module rules: storage and read path in submodules, one write port
// per lane) on shapes whose wide port is 32 storage words wide: a write
// touches many storage words, which makes the search with free clocks take
// minutes; the faults show with the clocks in a fixed order and the
// addresses at a few words, among them those one address bit from the first.
struct WideShape {
    int depthA, widthA, depthB, widthB;
    bool pipeline, async;
};
Q_DECLARE_METATYPE(WideShape)

void tst_Verify::wideWriteModules_data()
{
    QTest::addColumn<WideShape>("shape");
    QTest::addColumn<int>("fault"); // the model's FAULT; 0: none
    const WideShape narrowB = {30, 32, 480, 2, true, true};
    const WideShape oneBitB = {64, 32, 2048, 1, true, false};
    const WideShape oneBitA = {2048, 1, 64, 32, false, true};
    QTest::newRow("no fault") << narrowB << 0;
    QTest::newRow("write address bit 0 stuck at 0") << narrowB << 1;
    QTest::newRow("write beyond depth A wraps to the start") << narrowB << 7;
    QTest::newRow("cea ignored") << narrowB << 13;
    QTest::newRow("read address top bit stuck at 0") << narrowB << 39;
    QTest::newRow("2048 x 1: write address bits 0 and 1 swapped") << oneBitB << 4;
    QTest::newRow("64 x 32: read address bits 0 and 1 swapped") << oneBitA << 5;
}

void tst_Verify::wideWriteModules()
{
    QFETCH(WideShape, shape);
    QFETCH(int, fault);
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("wide%1").arg(++m_dirs));
    const auto bitsOf = [](int depth) {
        int bits = 1;
        while ((1 << bits) < depth)
            ++bits;
        return bits;
    };
    const QByteArray da = QByteArray::number(shape.depthA), db = QByteArray::number(shape.depthB);
    const QByteArray wa = QByteArray::number(shape.widthA), wb = QByteArray::number(shape.widthB);
    const QByteArray awa = QByteArray::number(bitsOf(shape.depthA));
    const QByteArray awb = QByteArray::number(bitsOf(shape.depthB));
    const QByteArray awn = QByteArray::number(bitsOf(std::max(shape.depthA, shape.depthB)));
    const QByteArray ipc = "[General]\nfile=ww\nmodule=ww\ntarget_device=MX160-FG484-C7\n"
                           "type=RAM_SDP\nversion=3.0\n\n[Config]\nDEPTH_A=" + da + "\nDEPTH_B=" + db
                           + "\nLANG=0\nREAD=" + (shape.pipeline ? "1" : "0") + "\nRESET_MODE="
                           + (shape.async ? "false" : "true") + "\nWIDTH_A=" + wa + "\nWIDTH_B=" + wb + "\n";
    QVERIFY(QDir().mkpath(dir) && writeFile(dir + "/ww.ipc", ipc));
    const IpgenRun generated = runIpgen({QStringLiteral("regenerate"), dir + "/ww.ipc", "--force"});
    QVERIFY2(generated.exitCode == 0, describe(generated));
    const QByteArray model = readFile(QStringLiteral(RSDP_SOURCE_DIR "/bench/verifyfaults/fault_model.v"));
    QVERIFY(model.contains("module fm_ram"));
    const auto top = [](const QByteArray& width) { return QByteArray::number(width.toInt() - 1); };
    const QByteArray module =
        "module ww (input wire [" + top(wa) + ":0] din, input wire [" + top(awa) + ":0] ada,\n"
        "    input wire clka, input wire cea, input wire reseta, input wire oce,\n"
        "    output wire [" + top(wb) + ":0] dout, input wire [" + top(awb) + ":0] adb,\n"
        "    input wire clkb, input wire ceb, input wire resetb);\n"
        "    fm_ram #(.DA(" + da + "), .WA(" + wa + "), .DB(" + db + "), .WB(" + wb + "), .AWA(" + awa
        + "), .AWB(" + awb + "), .AWN(" + awn + "), .PIPE(" + (shape.pipeline ? "1" : "0")
        + "),\n             .ASYNC(" + (shape.async ? "1" : "0") + "), .FAULT("
        + QByteArray::number(fault) + ")) ram (.din(din), .ada(ada),\n"
        "        .clka(clka), .cea(cea), .reseta(reseta), .oce(oce), .dout(dout), .adb(adb),\n"
        "        .clkb(clkb), .ceb(ceb), .resetb(resetb));\n"
        "endmodule\n";
    QVERIFY(writeFile(dir + "/wide.v", model + module));
    const IpgenRun run = runVerify({QStringLiteral("verify"), dir + "/ww.ipc", QStringLiteral("--module"),
                                    dir + "/wide.v", QStringLiteral("--timeout"), kSearchLimit});
    QVERIFY2(!run.crashed, describe(run));
    if (fault == 0) {
        QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: ")), describe(run));
        return;
    }
    QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: ")),
             describe(run));
    QCOMPARE(run.linesStartingWith(QStringLiteral("first difference: step ")).size(), 1);
    QVERIFY2(QFileInfo(dir + "/ww_verify.vcd").size() > 0, describe(run));
}

void tst_Verify::blockRamNetlists_data()
{
    QTest::addColumn<SimConfig>("config");
    QTest::addColumn<QString>("from"); // a text of the netlist that a fault changes; empty: none
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("contentFault"); // the lowest cell word's INIT digit complemented
    // One SB_RAM40_4K in 512 x 8 mode: the storage word is half a cell word
    // and its address bits are reordered on the cell's pins.
    const SimConfig bypass = {"n_eq8_byp", 512, 8, 512, 8, false, false};
    const SimConfig content = {"n_r2_init", 512, 8, 256, 16, false, false, SimConfig::Init::PortA, true};
    QTest::newRow("ice40 bypass") << bypass << QString() << QString() << false;
    QTest::newRow("ice40 pipeline, port B wider")
        << SimConfig{"n_r2_pipe", 512, 8, 256, 16, true, false} << QString() << QString() << false;
    QTest::newRow("ice40 power-up content") << content << QString() << QString() << false;
    QTest::newRow("fault: read on clka") << bypass << QStringLiteral(".RCLK(clkb)")
                                         << QStringLiteral(".RCLK(clka)") << false;
    QTest::newRow("fault: read address bits") << bypass
                                              << QStringLiteral(".RADDR({ 2'h0, adb[0], adb[8:1] })")
                                              << QStringLiteral(".RADDR({ 2'h0, adb[8], adb[7:0] })")
                                              << false;
    QTest::newRow("fault: power-up content") << content << QString() << QString() << true;
    // A write without cea.
    QTest::newRow("fault: write enable tied high")
        << SimConfig{"n_r2_pipe", 512, 8, 256, 16, true, false}
        << QStringLiteral(".WCLKE(cea)") << QStringLiteral(".WCLKE(1'h1)") << false;
    // A parameter that steers the model's elaboration, with unknown bits:
    // refused, naming the cell and the parameter.
    QTest::newRow("refused: READ_MODE x") << bypass << QStringLiteral(".READ_MODE(2'h1)")
                                          << QStringLiteral(".READ_MODE(2'hx)") << false;
}

// A netlist of Yosys's iCE40 flow, its storage spread over block-RAM cells,
// proven with the flow's own cell models.
void tst_Verify::blockRamNetlists()
{
    QFETCH(SimConfig, config);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, contentFault);
    const QString lib = QStringLiteral("/usr/share/yosys/ice40/cells_sim.v");
    if (!haveTools(false) || !QFileInfo::exists(lib))
        QSKIP("yosys, yosys-smtbmc, z3 or Yosys's iCE40 cell models are not installed");
    const QString ipc = generated(config, true);
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    const QString name = QLatin1String(config.name);
    const ToolRun synth = runTool(QStringLiteral("yosys"),
                                  {QStringLiteral("-q"), QStringLiteral("-p"),
                                   QStringLiteral("read_verilog -DSYNTHESIS %1.v; synth_ice40 -top %1; "
                                                  "write_verilog -noattr netlist.v").arg(name)},
                                  dir);
    QVERIFY2(synth.exitCode == 0, qPrintable(synth.all));
    QByteArray netlist = readFile(dir + "/netlist.v");
    QVERIFY2(netlist.contains("SB_RAM40_4K"), "synth_ice40 used no block RAM");
    if (!from.isEmpty()) {
        QVERIFY2(netlist.contains(from.toUtf8()), qPrintable(from));
        netlist.replace(from.toUtf8(), to.toUtf8());
        QVERIFY(writeFile(dir + "/netlist.v", netlist));
    }
    if (contentFault) {
        // The last digit of INIT_0 holds bits 3..0 of the cell's word 0, some
        // of them storage bits in every mode.
        const int start = netlist.indexOf(".INIT_0(256'h");
        const int end = netlist.indexOf(')', start);
        QVERIFY(start >= 0 && end > start);
        const int digit = QByteArray(1, netlist[end - 1]).toInt(nullptr, 16);
        netlist[end - 1] = QByteArray::number(15 - digit, 16)[0];
        QVERIFY(writeFile(dir + "/netlist.v", netlist));
    }
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                   dir + "/netlist.v", QStringLiteral("--lib"), lib});
    QVERIFY2(!run.crashed, describe(run));
    if (to.contains(QLatin1String("'hx"))) {
        QVERIFY2(run.exitCode == 1 && run.out.isEmpty()
                     && run.err.contains(QLatin1String(" (SB_RAM40_4K): parameter READ_MODE has "
                                                       "unknown bits (x)")),
                 describe(run));
        return;
    }
    if (contentFault)
        QVERIFY2(run.out.contains(QLatin1String("the power-up content differs: port-B word 0 ")),
                 describe(run));
    if (from.isEmpty() && !contentFault) {
        QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: "))
                     && run.out.contains(QLatin1String("read through a copy of the module's read path")),
                 describe(run));
    } else {
        QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: "))
                     && run.out.contains(QLatin1String("first difference: step ")),
                 describe(run));
    }
}

void tst_Verify::blockRamSlices_data()
{
    // Four cells, each two bits of every word: proven in one obligation per
    // cell. A fault in one cell only is refuted with a trace (the obligation
    // of that cell does not close, the whole module is searched).
    QTest::addColumn<int>("cell"); // -1: none
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // (Tags without spaces: each row is a test of its own, see CMakeLists.txt.)
    QTest::newRow("clean") << -1 << QString() << QString();
    QTest::newRow("read-address")
        << 0 << QStringLiteral(".RADDR({ 2'h0, adb[0], adb[8:1] })")
        << QStringLiteral(".RADDR({ 2'h0, adb[8:0] })");
    QTest::newRow("data-bits-swapped")
        << 2 << QStringLiteral("din[5], 7'hxx, din[4]") << QStringLiteral("din[4], 7'hxx, din[5]");
    QTest::newRow("write-enable-stuck")
        << 3 << QStringLiteral(".WCLKE(cea)") << QStringLiteral(".WCLKE(1'h1)");
}

void tst_Verify::blockRamSlices()
{
    QFETCH(int, cell);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString lib = QStringLiteral("/usr/share/yosys/ice40/cells_sim.v");
    if (!haveTools(false) || !QFileInfo::exists(lib)
        || QStandardPaths::findExecutable(QStringLiteral("iverilog")).isEmpty())
        QSKIP("yosys, yosys-smtbmc, z3, iverilog or Yosys's iCE40 cell models are not installed");
    const SimConfig config = {"n_c4", 2048, 8, 512, 32, true, true};
    const QString ipc = generated(config, true);
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    const QByteArray clean = synthIce40(dir, QLatin1String(config.name));
    QVERIFY(!clean.isEmpty());
    QCOMPARE(clean.count("SB_RAM40_4K "), 4);
    QByteArray netlist = clean;
    if (cell >= 0) {
        netlist = changeCell(clean, cell, from.toUtf8(), to.toUtf8());
        QVERIFY2(!netlist.isEmpty(), qPrintable(from));
    }
    // Icarus: the clean netlist reads as the generated module does, the
    // faulty one does not.
    const int differing = icarusReadsDiffering(dir, netlist, config, lib);
    QVERIFY(differing >= 0);
    QCOMPARE(differing > 0, cell >= 0);
    QVERIFY(writeFile(dir + "/netlist.v", netlist));
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                   dir + "/netlist.v", QStringLiteral("--lib"), lib});
    QVERIFY2(!run.crashed, describe(run));
    if (cell < 0) {
        QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: "))
                     && run.out.contains(QLatin1String("in 4 obligations"))
                     && run.out.contains(QLatin1String("at most 1 of the 4 cells")),
                 describe(run));
    } else {
        QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: "))
                     && run.out.contains(QLatin1String("first difference: step ")),
                 describe(run));
    }
}

void tst_Verify::blockRamContent_data()
{
    // Power-up content partly defined in a block-RAM cell other than the
    // first: the cells' INIT bits without a value (x) are the documented
    // zero, every defined bit counts, in every cell. Three cells side by
    // side, each 8 of the 24 bits; `cell` 1 is the middle one, 2 the last.
    QTest::addColumn<SimConfig>("config");
    QTest::addColumn<int>("cell");   // -1: none, the clean netlist
    QTest::addColumn<QString>("kind"); // "bit", "word" (cell word 0) or "init" (INIT_7)
    const SimConfig none = {"nc_w24", 512, 24, 512, 24, false, false};
    const SimConfig init = {"nc_w24_init", 512, 24, 512, 24, false, false, SimConfig::Init::PortA, true};
    for (const SimConfig& c : {none, init}) {
        // (Tags without spaces: each row is a test of its own, see CMakeLists.txt.)
        const QByteArray content = c.init == SimConfig::Init::None ? "none" : "initfile";
        QTest::newRow(content + "/clean") << c << -1 << QString();
        QTest::newRow(content + "/last-bit") << c << 2 << "bit";
        QTest::newRow(content + "/last-word") << c << 2 << "word";
        QTest::newRow(content + "/last-INIT_7") << c << 2 << "init";
        QTest::newRow(content + "/middle-bit") << c << 1 << "bit";
    }
}

void tst_Verify::blockRamContent()
{
    QFETCH(SimConfig, config);
    QFETCH(int, cell);
    QFETCH(QString, kind);
    const QString lib = QStringLiteral("/usr/share/yosys/ice40/cells_sim.v");
    if (!haveTools(false) || !QFileInfo::exists(lib)
        || QStandardPaths::findExecutable(QStringLiteral("iverilog")).isEmpty())
        QSKIP("yosys, yosys-smtbmc, z3, iverilog or Yosys's iCE40 cell models are not installed");
    const QString ipc = generated(config, true);
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    const QByteArray clean = synthIce40(dir, QLatin1String(config.name));
    QVERIFY(!clean.isEmpty());
    QCOMPARE(clean.count("SB_RAM40_4K "), 3);
    QByteArray netlist = clean;
    if (cell >= 0) {
        const int at = initDigits(netlist, cell, kind == QLatin1String("init") ? 7 : 0);
        QVERIFY(at > 0);
        // The digits' values, x as 0: one bit (bit 1 of cell word 0, a
        // storage bit in every mode), one cell word complemented, or all of
        // INIT_7 complemented (no init file: set; with one: x, the content
        // lost).
        const auto flip = [&](int i, int mask) {
            const int d = netlist[i] == 'x' ? 0 : QByteArray(1, netlist[i]).toInt(nullptr, 16);
            netlist[i] = QByteArray::number(d ^ mask, 16)[0];
        };
        if (kind == QLatin1String("bit"))
            flip(at + 63, 2);
        for (int i = 60; kind == QLatin1String("word") && i < 64; ++i)
            flip(at + i, 15);
        for (int i = 0; kind == QLatin1String("init") && i < 64; ++i) {
            if (config.init == SimConfig::Init::None)
                flip(at + i, 15);
            else
                netlist[at + i] = 'x';
        }
    }
    QVERIFY(writeFile(dir + "/netlist.v", netlist));
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                   dir + "/netlist.v", QStringLiteral("--lib"), lib});
    QVERIFY2(!run.crashed, describe(run));
    if (cell < 0) {
        QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: ")), describe(run));
        return;
    }
    // Independently: Icarus with the same cell models reads some port-B
    // word differently from the clean netlist's.
    const QStringList good = icarusPowerUpWords(dir, clean, config, lib);
    const QStringList bad = icarusPowerUpWords(dir, netlist, config, lib);
    QVERIFY(!good.isEmpty() && good.size() == bad.size());
    QStringList differing; // "word value"
    for (int w = 0; w < good.size(); ++w)
        if (good[w] != bad[w])
            differing << QStringLiteral("%1 %2").arg(w).arg(bad[w]);
    QVERIFY2(!differing.isEmpty(), "the fault is not observable");
    QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("COUNTEREXAMPLE: ")),
             describe(run));
    // The trace names a word that differs, with the value Icarus reads.
    bool named = false;
    for (const QString& d : differing) {
        const QStringList f = d.split(QLatin1Char(' '));
        named = named
                || run.out.contains(QStringLiteral("port-B word %1 reads as %2 ").arg(f[0], f[1]))
                || run.out.contains(QStringLiteral(": dout is %1, the documented RAM gives").arg(f[1]));
    }
    QVERIFY2(named, qPrintable(describe(run) + "\nIcarus: " + differing.join(QStringLiteral(", "))));
}

void tst_Verify::vacuity_data()
{
    // The check runs on the miter without the module when the module adds no
    // constraint or free value of its own and no assumption names its
    // output; else on the whole miter. It searches along a schedule of the
    // clocks first (a hint), then without it. Either way an assumption that
    // leaves no read of a written word must refuse the proof.
    QTest::addColumn<QString>("vacuous");  // IPGEN_VERIFY_ASSUME that excludes every write
    QTest::addColumn<QString>("possible"); // one that leaves the runs that matter
    QTest::addColumn<QString>("text");     // in handModule(), replaced by `change`
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("form");     // where the check ran, as reported
    QTest::addColumn<bool>("hinted");      // the run was found along the hint
    const QString without = QStringLiteral(" on the miter without the module");
    const QString whole = QStringLiteral(" on the whole miter");
    QTest::newRow("without the module") << "!cea" << "1'b1" << QString() << QString() << without
                                        << true;
    // A value that the solver picks (as the proof makes the module's unknown
    // values) holds the assertion for each choice: the module may be left out.
    QTest::newRow("a free value in the module")
        << "!cea" << "1'b1" << "assign dout = od;"
        << "(* anyseq *) wire [31:0] noise;\n  assign dout = od ^ noise ^ noise;" << without
        << true;
    QTest::newRow("an assumption over the module's output")
        << "!cea && dout_module == dout_module" << "dout_module == dout_module" << QString()
        << QString() << whole << true;
    // The hint writes with clka high and clkb low.
    QTest::newRow("an assumption that excludes the hint")
        << "!cea && !(clka && !clkb)" << "!(clka && !clkb)" << QString() << QString() << without
        << false;
}

void tst_Verify::vacuity()
{
    QFETCH(QString, vacuous);
    QFETCH(QString, possible);
    QFETCH(QString, text);
    QFETCH(QString, change);
    QFETCH(QString, form);
    QFETCH(bool, hinted);
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString ipc = handInstance();
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    // The hand-written RAM with the row's change, and with a fault as well.
    const auto module = [&](const QByteArray& faultText, const QByteArray& fault) {
        const QString path = writeHandModule(dir, faultText, fault, -1);
        QByteArray source = readFile(path);
        if (path.isEmpty() || text.isEmpty())
            return path;
        if (!source.contains(text.toUtf8()))
            return QString();
        return writeFile(path, source.replace(text.toUtf8(), change.toUtf8())) ? path : QString();
    };
    const auto verify = [&](const QString& path, const QString& assume) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("IPGEN_VERIFY_ASSUME"), assume);
        return runVerify({QStringLiteral("verify"), ipc,
                          QStringLiteral("--module"), path}, env);
    };
    // An experiment's extra assumption that no write ever happens: the faulty
    // module (it writes at clkb's edges) passes base case and induction, and
    // the vacuity check must refuse the proof.
    const QString faulty = module("always @(posedge clka)", "always @(posedge clkb)");
    QVERIFY(!faulty.isEmpty());
    const IpgenRun run = verify(faulty, vacuous);
    QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String("NOT PROVEN: vacuous"))
                 && run.out.contains(QStringLiteral("(checked%1)").arg(form)),
             describe(run));
    // Without that assumption the same module is refuted.
    const IpgenRun plain = verify(faulty, possible);
    QVERIFY2(plain.exitCode == 1 && plain.out.startsWith(QLatin1String("COUNTEREXAMPLE")),
             describe(plain));
    // The module without the fault is proven, the check in the same form.
    const QString good = module(QByteArray(), QByteArray());
    QVERIFY(!good.isEmpty());
    const IpgenRun proven = verify(good, possible);
    QVERIFY2(proven.exitCode == 0 && proven.out.startsWith(QLatin1String("PROVEN: "))
                 && proven.out.contains(QStringLiteral("vacuity check passed%1%2 (")
                                            .arg(form, hinted ? QStringLiteral(", along the hint's schedule")
                                                              : QString())),
             describe(proven));
}

void tst_Verify::counterexampleJson()
{
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString ipc = handInstance();
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    const QString module = writeHandModule(dir, "assign dout = od;", "assign dout = rd;", -1);
    QVERIFY(!module.isEmpty());
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--json"),
                                   QStringLiteral("--module"), module});
    QVERIFY2(run.exitCode == 1, describe(run));
    const QJsonObject o = QJsonDocument::fromJson(run.outBytes).object();
    QCOMPARE(o.value("status").toString(), QStringLiteral("counterexample"));
    QVERIFY(!o.value("cycles").toArray().isEmpty());
    QVERIFY(o.value("firstDifference").toString().startsWith(QLatin1String("step ")));
    QCOMPARE(o.value("vcd").toString(), QDir::toNativeSeparators(dir + "/vf_verify.vcd"));
    // The generated module of the same instance is proven, as JSON too.
    const IpgenRun good = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--json")});
    QVERIFY2(good.exitCode == 0, describe(good));
    const QJsonObject g = QJsonDocument::fromJson(good.outBytes).object();
    QCOMPARE(g.value("status").toString(), QStringLiteral("proven"));
    const QString method = g.value("method").toString();
    QVERIFY2(method.startsWith(QLatin1String("k-induction (k=2) with the "))
                 && (method.contains(QLatin1String("one-symbolic-address invariant"))
                     || method.contains(QLatin1String("memory-correspondence invariant"))),
             qPrintable(method));
}

// A start that admits no state (here an experiment's assumption that
// excludes every input) would let every check from it pass: it is an error,
// never a proof nor "no input sequence makes the outputs differ".
void tst_Verify::unsatisfiableStart()
{
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const QString ipc = handInstance();
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("IPGEN_VERIFY_ASSUME"), QStringLiteral("1'b0"));
    for (const QByteArray& fault : {QByteArray(), QByteArray("assign dout = rd;")}) {
        const QString module = writeHandModule(dir, fault.isEmpty() ? QByteArray() : "assign dout = od;",
                                               fault, -1);
        QVERIFY(!module.isEmpty());
        const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                        module}, env);
        QVERIFY2(run.exitCode == 1 && run.out.isEmpty()
                     && run.err.contains(QLatin1String("admits no state")),
                 describe(run));
    }
}

void tst_Verify::oneBitAddress_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("pipeline");
    for (const char* method : {"symbolic", "correspondence"})
        for (bool pipeline : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(method),
                                                                pipeline ? "pipeline" : "bypass")))
                << QString::fromLatin1(method) << pipeline;
}

// Two words: the address, one bit, is a Bool to the solver; every form of the
// invariant proves the module, and a fault in it is refuted.
void tst_Verify::oneBitAddress()
{
    QFETCH(QString, method);
    QFETCH(bool, pipeline);
    if (!haveTools(false))
        QSKIP("yosys, yosys-smtbmc or z3 is not installed");
    const SimConfig config = {pipeline ? "v_d2_pipe" : "v_d2_byp", 2, 8, 2, 8, pipeline, false,
                              SimConfig::Init::PortA, true};
    const QString ipc = generated(config, true);
    QVERIFY(!ipc.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("IPGEN_VERIFY_METHOD"), method);
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc}, env);
    QVERIFY2(run.exitCode == 0 && run.out.startsWith(QLatin1String("PROVEN: ")), describe(run));
    // The same module reading the other word.
    const QString dir = QFileInfo(ipc).absolutePath();
    QByteArray module = readFile(ipc.left(ipc.size() - 4) + ".v");
    QVERIFY(module.contains("mem[adb]"));
    module.replace("mem[adb]", "mem[~adb]");
    QVERIFY(writeFile(dir + "/swapped.v", module));
    const IpgenRun swapped = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--module"),
                                        dir + "/swapped.v"}, env);
    QVERIFY2(swapped.exitCode == 1 && swapped.out.startsWith(QLatin1String("COUNTEREXAMPLE: ")),
             describe(swapped));
}

// The time limit stops what the tools started, too: a yosys-smtbmc that
// starts a solver of its own and waits for it, as the real one runs z3.
void tst_Verify::timeLimitStopsTools()
{
    if (QStandardPaths::findExecutable(QStringLiteral("yosys")).isEmpty())
        QSKIP("yosys is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString pids;
    const QString ipc = fakeSolverInstance("vt", env, pids);
    QVERIFY(!ipc.isEmpty());
    const IpgenRun run = runVerify({QStringLiteral("verify"), ipc, QStringLiteral("--timeout"),
                                    QStringLiteral("30")}, env);
    QVERIFY2(run.exitCode == 1 && run.out.startsWith(QLatin1String(
                 "NOT PROVEN: the time limit of 30 s ran out during the check of the proof's start")),
             describe(run));
    // Each form of the proof had its share: two solvers started, none left.
    const QList<QByteArray> started = readFile(pids).trimmed().split('\n');
    QCOMPARE(started.size(), 2);
    for (const QByteArray& pid : started)
        QTRY_VERIFY2_WITH_TIMEOUT(processGone(pid), qPrintable("the solver " + pid + " still runs"),
                                  60000);
}

void tst_Verify::signalStopsTools_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT (Ctrl-C)") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// A stop signal to ipgen stops the solver that its tool started, though the
// tool runs in a process group of its own.
void tst_Verify::signalStopsTools()
{
    QFETCH(int, signal);
    if (QStandardPaths::findExecutable(QStringLiteral("yosys")).isEmpty())
        QSKIP("yosys is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString pids;
    const QString ipc = fakeSolverInstance("vs", env, pids);
    QVERIFY(!ipc.isEmpty());
    QProcess p;
    startIpgen(p, {QStringLiteral("verify"), ipc, QStringLiteral("--timeout"), QStringLiteral("600")},
               QString(), env);
    QTRY_VERIFY_WITH_TIMEOUT(!readFile(pids).trimmed().isEmpty(), 120000);
    QVERIFY(p.processId() > 0); // (kill() with 0 would signal this test's group)
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    const QByteArray solver = readFile(pids).trimmed();
    QTRY_VERIFY2_WITH_TIMEOUT(processGone(solver), qPrintable("the solver " + solver + " still runs"),
                              60000);
}

void tst_Verify::refusals()
{
    const SimConfig config{"vr", 16, 8, 16, 8, false, false, SimConfig::Init::PortA, true, false};
    const QString ipc = generated(config, true);
    QVERIFY(!ipc.isEmpty());
    const QString dir = QFileInfo(ipc).absolutePath();

    // A missing tool is named: a PATH with yosys and yosys-smtbmc but no z3.
    const QString bin = dir + "/bin";
    QVERIFY(QDir().mkpath(bin));
    for (const char* tool : {"yosys", "yosys-smtbmc"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(tool));
        if (!found.isEmpty())
            QVERIFY(QFile::link(found, bin + '/' + QLatin1String(tool)));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin);
    const IpgenRun noZ3 = runIpgen({QStringLiteral("verify"), ipc}, QString(), env);
    QVERIFY2(noZ3.exitCode == 1 && noZ3.out.isEmpty()
                 && noZ3.err.contains(QLatin1String("verify needs z3, which is not installed")),
             describe(noZ3));

    // The init file changed after generation: refused, naming the command.
    const QByteArray mi = readFile(dir + "/vr.mi");
    QVERIFY(writeFile(dir + "/vr.mi", mi + "// changed\n"));
    const IpgenRun stale = runIpgen({QStringLiteral("verify"), ipc});
    QVERIFY2(stale.exitCode == 1 && stale.out.isEmpty()
                 && stale.err.contains(QLatin1String("ipgen regenerate")),
             describe(stale));
    QVERIFY(writeFile(dir + "/vr.mi", mi));

    // An option of the instance file edited, its time kept as it was: the
    // instance's core reads it, and the mod file no longer follows it.
    const QByteArray ipcText = readFile(ipc);
    const QDateTime ipcTime = QFileInfo(ipc).lastModified();
    QByteArray edited = ipcText;
    edited.replace("DEPTH_B=16", "DEPTH_B=8").replace("WIDTH_B=8", "WIDTH_B=16");
    QVERIFY(edited != ipcText);
    QVERIFY(writeFile(ipc, edited));
    {
        QFile same(ipc);
        QVERIFY(same.open(QIODevice::ReadWrite));
        QVERIFY(same.setFileTime(ipcTime, QFileDevice::FileModificationTime));
    }
    const IpgenRun editedIpc = runIpgen({QStringLiteral("verify"), ipc});
    QVERIFY2(editedIpc.exitCode == 1 && editedIpc.out.isEmpty()
                 && editedIpc.err.contains(QLatin1String("vr.mod:"))
                 && editedIpc.err.contains(QLatin1String("ipgen regenerate")),
             describe(editedIpc));
    QVERIFY(writeFile(ipc, ipcText));

    // The instance file changed after generation.
    QFile file(ipc);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                             QFileDevice::FileModificationTime));
    file.close();
    const IpgenRun staleIpc = runIpgen({QStringLiteral("verify"), ipc});
    QVERIFY2(staleIpc.exitCode == 1 && staleIpc.err.contains(QLatin1String("older than its "
                                                                            "instance file"))
                 && staleIpc.err.contains(QLatin1String("ipgen regenerate")),
             describe(staleIpc));

    // No module: refused, naming the command that generates it.
    QVERIFY(QFile::remove(dir + "/vr.v"));
    const IpgenRun missing = runIpgen({QStringLiteral("verify"), ipc});
    QVERIFY2(missing.exitCode == 1 && missing.err.contains(QLatin1String("does not exist")),
             describe(missing));
    QVERIFY(!QFileInfo::exists(dir + "/vr_verify.vcd"));

    // Wrong command lines.
    for (const QStringList& args :
         {QStringList{"verify"}, QStringList{"verify", ipc, "--timeout", "0"},
          QStringList{"verify", ipc, "--timeout", "x"}, QStringList{"verify", ipc, "--lib", "c.v"},
          QStringList{"verify", ipc, ipc}}) {
        const IpgenRun wrong = runIpgen(args);
        QVERIFY2(wrong.exitCode == 2 && wrong.out.isEmpty(), describe(wrong));
    }
}

QTEST_GUILESS_MAIN(tst_Verify)
#include "tst_verify.moc"
