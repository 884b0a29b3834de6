#include "miterfiles.h"

#include "referencemodel.h"
#include "verifyconfig.h"

namespace Host {

const char kMiterModule[] = "rsdp_verify_miter";
const char kViewModule[] = "rsdp_verify_view";
const char kReadRegisterWire[] = "rsdp_read_register";

QString yosysQuoted(const QString& path)
{
    QString q = path;
    // Backslashes are doubled first: in the other order, the backslash put before a quote would
    // itself be doubled and the quote would end the string early. For example, a\b"c becomes
    // a\\b\"c.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString miterVerilog(const VerifyConfig& c, const QString& moduleName, bool withModule, bool view,
                     const QString& mask)
{
    const qint64 wa = c.memory.widthA;
    const qint64 wb = c.memory.widthB;
    const int awa = addressBits(c.memory.depthA);
    const int awb = addressBits(c.memory.depthB);
    QString v;
    v += QStringLiteral("module %1 (\n"
                        "    input wire [%2:0] din, input wire [%3:0] ada,\n"
                        "    input wire clka, input wire cea, input wire reseta, input wire oce,\n"
                        "    input wire [%4:0] adb, input wire clkb, input wire ceb,\n"
                        "    input wire resetb\n);\n")
             .arg(QLatin1String(kMiterModule)).arg(wa - 1).arg(awa - 1).arg(awb - 1);
    if (withModule)
        v += QStringLiteral("    wire [%1:0] dout_module;\n").arg(wb - 1);
    v += QStringLiteral("    wire [%1:0] dout_reference;\n").arg(wb - 1);
    const QString ports = QStringLiteral(
        ".din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta), .oce(oce), "
        ".adb(adb), .clkb(clkb), .ceb(ceb), .resetb(resetb)");
    if (withModule)
        v += QStringLiteral("    \\%1 uut (%2, .dout(dout_module));\n").arg(moduleName, ports);
    v += QStringLiteral("    %1 ref (%2, .dout(dout_reference));\n\n")
             .arg(QLatin1String(kReferenceModule), ports);

    // The clocks at the step before: an edge is a change between two steps.
    v += QStringLiteral("    reg clka_before = 1'b1;\n    reg clkb_before = 1'b1;\n"
                        "    always @($global_clock) begin\n"
                        "        clka_before <= clka;\n        clkb_before <= clkb;\n    end\n"
                        "    wire write_edge = clka && !clka_before;\n"
                        "    wire read_edge = clkb && !clkb_before;\n"
                        "    wire writes = write_edge && cea && ada < %1;\n"
                        "    wire reads = read_edge && ceb && !resetb;\n")
             .arg(c.memory.depthA);
    // The storage words that the write and the read touch overlap when their
    // wide-word numbers are the same.
    const int shift = c.ratioBits();
    QString overlap;
    if (wa == wb)
        overlap = QStringLiteral("ada == adb");
    else if (wa > wb)
        overlap = QStringLiteral("(adb >> %1) == ada").arg(shift);
    else
        overlap = QStringLiteral("(ada >> %1) == adb").arg(shift);
    // The vacuity probe: the first word written, whether a later write
    // overwrote it, and whether dout shows it, read after it was written.
    const QString readsProbe = wa == wb ? QStringLiteral("adb == probe_addr")
                               : wa > wb ? QStringLiteral("(adb >> %1) == probe_addr").arg(shift)
                                         : QStringLiteral("adb == (probe_addr >> %1)").arg(shift);
    QString lane;
    if (wa == wb)
        lane = QStringLiteral("dout_reference == probe_data");
    else if (wa > wb)
        lane = QStringLiteral("dout_reference == probe_data[out_lane[%1:0] * %2 +: %2]")
                   .arg(shift - 1).arg(wb);
    else
        lane = QStringLiteral("dout_reference[probe_addr[%1:0] * %2 +: %2] == probe_data")
                   .arg(shift - 1).arg(wa);
    v += QStringLiteral(
             "    reg probe_valid = 1'b0;\n    reg probe_overwritten = 1'b0;\n"
             "    reg [%1:0] probe_addr = 0;\n    reg [%2:0] probe_data = 0;\n"
             "    reg read_probe = 1'b0;\n    reg out_probe = 1'b0;\n"
             "    reg [%3:0] read_lane = 0;\n    reg [%3:0] out_lane = 0;\n"
             "    always @($global_clock) begin\n"
             "        if (writes && !probe_valid) begin\n"
             "            probe_valid <= 1'b1;\n            probe_addr <= ada;\n"
             "            probe_data <= din;\n        end\n"
             "        if (writes && probe_valid && ada == probe_addr)\n"
             "            probe_overwritten <= 1'b1;\n"
             "        if (read_edge && resetb) read_probe <= 1'b0;\n"
             "        else if (reads) begin\n"
             "            read_probe <= probe_valid && !probe_overwritten && %4;\n"
             "            read_lane <= adb;\n        end\n"
             "        if (read_edge && resetb) out_probe <= 1'b0;\n"
             "        else if (read_edge && oce) begin\n"
             "            out_probe <= read_probe;\n            out_lane <= read_lane;\n"
             "        end\n    end\n")
             .arg(awa - 1).arg(wa - 1).arg(awb - 1).arg(readsProbe);
    // One symbolic storage word: `sym` is any narrow address below the depth,
    // fixed for the run. read_sym says that the read register holds the word
    // at sym in its lane (or the reset value), out_sym the same of the output
    // register; the assertion compares that lane of dout whenever it shows
    // such a word. As sym ranges over every address, this covers every lane
    // of every read (see docs/verify.md).
    const int awn = addressBits(c.narrowDepth());
    const QString resetEdge = c.asyncReset ? QStringLiteral("posedge clkb or posedge resetb")
                                           : QStringLiteral("posedge clkb");
    const QString touches = wb > wa ? QStringLiteral("adb == (sym >> %1)").arg(shift)
                                    : QStringLiteral("adb == sym");
    v += QStringLiteral(
             "    (* anyconst *) wire [%1:0] sym;\n"
             "    reg read_sym = 1'b1;\n    reg out_sym = 1'b1;\n"
             "    always @(%2)\n"
             "        if (resetb) read_sym <= 1'b1;\n"
             "        else if (ceb) read_sym <= %3;\n"
             "    always @(%2)\n"
             "        if (resetb) out_sym <= 1'b1;\n"
             "        else if (oce) out_sym <= read_sym;\n")
             .arg(awn - 1).arg(resetEdge, touches);
    if (withModule && view) {
        // The port-B word that holds sym, and sym's lane in it.
        const qint64 n = c.narrowWidth();
        const QString address = wb > wa ? QStringLiteral("sym >> %1").arg(shift) : QStringLiteral("sym");
        const QString word = wb > wa ? QStringLiteral("view_dout[sym[%1:0] * %2 +: %2]").arg(shift - 1).arg(wa)
                                     : QStringLiteral("view_dout");
        v += QStringLiteral(
                 "    wire [%1:0] view_address = %2;\n"
                 "    wire [%3:0] view_dout;\n"
                 "    (* keep *) wire [%4:0] view_word = %5%7;\n"
                 "    %6 view (.din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta),\n"
                 "        .oce(1'b1), .adb(view_address), .clkb(1'b0), .ceb(1'b1), .resetb(1'b0),\n"
                 "        .dout(view_dout));\n")
                 .arg(awb - 1).arg(address).arg(wb - 1).arg(n - 1)
                 .arg(word, QLatin1String(kViewModule),
                      mask.isEmpty() ? QString() : QStringLiteral(" & %1'b%2").arg(n).arg(mask));
    }
    const QString symShown = c.memory.pipeline ? QStringLiteral("out_sym") : QStringLiteral("read_sym");
    QString symSame = wb > wa
        ? QStringLiteral("dout_module[sym[%1:0] * %2 +: %2] == dout_reference[sym[%1:0] * %2 +: %2]")
              .arg(shift - 1).arg(wa)
        : QStringLiteral("dout_module == dout_reference");
    if (withModule && view && !mask.isEmpty()) {
        const QString bits = QStringLiteral("%1'b%2").arg(c.narrowWidth()).arg(mask);
        symSame = wb > wa
            ? QStringLiteral("((dout_module[sym[%1:0] * %2 +: %2] ^ dout_reference[sym[%1:0] * %2 +: %2]) "
                             "& %3) == 0").arg(shift - 1).arg(wa).arg(bits)
            : QStringLiteral("((dout_module ^ dout_reference) & %1) == 0").arg(bits);
    }
    // The run that the vacuity check looks for: the module's word as the
    // documented one, on the bits that the assertion compares (an
    // obligation's other bits read cells it leaves out).
    QString allSame = QStringLiteral("dout_module == dout_reference");
    if (withModule && view && !mask.isEmpty())
        allSame = QStringLiteral("((dout_module ^ dout_reference) & %1'b%2) == 0")
                      .arg(wb).arg(mask.repeated(int(wb / c.narrowWidth())));
    const QString symDepth = c.narrowDepth() < (qint64(1) << awn)
        ? QStringLiteral("        assume(sym < %1);\n").arg(c.narrowDepth())
        : QString();

    const QString shown = c.memory.pipeline ? QStringLiteral("out_probe") : QStringLiteral("read_probe");
    if (!c.memory.pipeline)
        lane.replace(QStringLiteral("out_lane"), QStringLiteral("read_lane"));
    // IPGEN_VERIFY_ASSUME: an expression over the inputs that an experiment
    // assumes besides; the vacuity check still has to pass.
    const QString more = qEnvironmentVariable("IPGEN_VERIFY_ASSUME");
    const QString extra = more.isEmpty() ? QString()
                                         : QStringLiteral("        assume(%1);\n").arg(more);
    v += QStringLiteral(
             "    // Undefined: a read at or beyond depth B, and a read of a word in the\n"
             "    // step in which it is written.\n"
             "    always @* begin\n"
             "        assume(!(reads && adb >= %1));\n"
             "        assume(!(reads && writes && %2));\n"
             "%5%6"
             "%7"
             "        cover(%3 && !resetb && probe_data != 0 && %4%8);\n"
             "    end\nendmodule\n")
             .arg(c.memory.depthB)
             .arg(overlap, shown, lane, extra, symDepth,
                  withModule ? QStringLiteral("        assert(!%1 || %2);\n").arg(symShown, symSame)
                             : QString(),
                  withModule ? QStringLiteral("\n              && %1").arg(allSame) : QString());
    return v;
}

QString edgeTechmap()
{
    // Each clock gets a one-bit $ff holding its level in the step before. It starts at the active
    // level, so the first step never counts as an edge: a rising-edge clock of 0, 0, 1, 1 has
    // before = 1, 0, 0, 1 and is active in the third step only. Between edges a register reloads
    // its own value. The $adff output shows the reset value in the very step of the reset, ahead
    // of its state. For memories only the write enables are gated by the edge; the read ports pass
    // through unchanged, so read registers must be separate cells by then.
    return QStringLiteral(R"(// Clocked elements as elements of the solver's step (see miterfiles.h).
(* techmap_celltype = "$dff" *)
module _rsdp_verify_dff (CLK, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    input CLK;
    input [WIDTH-1:0] D;
    output [WIDTH-1:0] Q;
    (* init = CLK_POLARITY *) wire before;
    \$ff #(.WIDTH(1)) clock_before (.D(CLK), .Q(before));
    wire active = CLK_POLARITY ? (CLK & ~before) : (~CLK & before);
    \$ff #(.WIDTH(WIDTH)) _TECHMAP_REPLACE_ (.D(active ? D : Q), .Q(Q));
endmodule

(* techmap_celltype = "$adff" *)
module _rsdp_verify_adff (CLK, ARST, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    parameter ARST_POLARITY = 1'b1;
    parameter ARST_VALUE = 0;
    input CLK, ARST;
    input [WIDTH-1:0] D;
    output [WIDTH-1:0] Q;
    (* init = CLK_POLARITY *) wire before;
    \$ff #(.WIDTH(1)) clock_before (.D(CLK), .Q(before));
    wire active = CLK_POLARITY ? (CLK & ~before) : (~CLK & before);
    wire reset = ARST == ARST_POLARITY;
    wire [WIDTH-1:0] value = ARST_VALUE;
    wire [WIDTH-1:0] state;
    \$ff #(.WIDTH(WIDTH)) _TECHMAP_REPLACE_ (.D(reset ? value : active ? D : state), .Q(state));
    assign Q = reset ? value : state;
endmodule

(* techmap_celltype = "$aldff" *)
module _rsdp_verify_aldff (CLK, ALOAD, AD, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    parameter ALOAD_POLARITY = 1'b1;
    input CLK, ALOAD;
    input [WIDTH-1:0] AD, D;
    output [WIDTH-1:0] Q;
    (* init = CLK_POLARITY *) wire before;
    \$ff #(.WIDTH(1)) clock_before (.D(CLK), .Q(before));
    wire active = CLK_POLARITY ? (CLK & ~before) : (~CLK & before);
    wire load = ALOAD == ALOAD_POLARITY;
    wire [WIDTH-1:0] state;
    \$ff #(.WIDTH(WIDTH)) _TECHMAP_REPLACE_ (.D(load ? AD : active ? D : state), .Q(state));
    assign Q = load ? AD : state;
endmodule

(* techmap_celltype = "$mem_v2" *)
module _rsdp_verify_mem (RD_CLK, RD_EN, RD_ARST, RD_SRST, RD_ADDR, RD_DATA,
                         WR_CLK, WR_EN, WR_ADDR, WR_DATA);
    parameter MEMID = "";
    parameter signed SIZE = 4;
    parameter signed OFFSET = 0;
    parameter signed ABITS = 2;
    parameter signed WIDTH = 4;
    parameter signed INIT = 1'bx;
    parameter signed RD_PORTS = 1;
    parameter RD_CLK_ENABLE = 1'b1;
    parameter RD_CLK_POLARITY = 1'b1;
    parameter RD_TRANSPARENCY_MASK = 1'b0;
    parameter RD_COLLISION_X_MASK = 1'b0;
    parameter RD_WIDE_CONTINUATION = 1'b0;
    parameter RD_CE_OVER_SRST = 1'b0;
    parameter RD_ARST_VALUE = 1'b0;
    parameter RD_SRST_VALUE = 1'b0;
    parameter RD_INIT_VALUE = 1'b0;
    parameter signed WR_PORTS = 1;
    parameter WR_CLK_ENABLE = 1'b1;
    parameter WR_CLK_POLARITY = 1'b1;
    parameter WR_PRIORITY_MASK = 1'b0;
    parameter WR_WIDE_CONTINUATION = 1'b0;
    input [RD_PORTS-1:0] RD_CLK, RD_EN, RD_ARST, RD_SRST;
    input [RD_PORTS*ABITS-1:0] RD_ADDR;
    output [RD_PORTS*WIDTH-1:0] RD_DATA;
    input [WR_PORTS-1:0] WR_CLK;
    input [WR_PORTS*WIDTH-1:0] WR_EN;
    input [WR_PORTS*ABITS-1:0] WR_ADDR;
    input [WR_PORTS*WIDTH-1:0] WR_DATA;
    wire [WR_PORTS*WIDTH-1:0] enabled;
    genvar i;
    generate for (i = 0; i < WR_PORTS; i = i + 1) begin : port
        (* init = WR_CLK_POLARITY[i] *) wire before;
        \$ff #(.WIDTH(1)) clock_before (.D(WR_CLK[i]), .Q(before));
        wire active = !WR_CLK_ENABLE[i] ? 1'b1
                    : WR_CLK_POLARITY[i] ? (WR_CLK[i] & ~before) : (~WR_CLK[i] & before);
        assign enabled[i*WIDTH +: WIDTH] = WR_EN[i*WIDTH +: WIDTH] & {WIDTH{active}};
    end endgenerate
    \$mem_v2 #(.MEMID(MEMID), .SIZE(SIZE), .OFFSET(OFFSET), .ABITS(ABITS), .WIDTH(WIDTH),
        .INIT(INIT), .RD_PORTS(RD_PORTS), .RD_CLK_ENABLE(RD_CLK_ENABLE),
        .RD_CLK_POLARITY(RD_CLK_POLARITY), .RD_TRANSPARENCY_MASK(RD_TRANSPARENCY_MASK),
        .RD_COLLISION_X_MASK(RD_COLLISION_X_MASK), .RD_WIDE_CONTINUATION(RD_WIDE_CONTINUATION),
        .RD_CE_OVER_SRST(RD_CE_OVER_SRST), .RD_ARST_VALUE(RD_ARST_VALUE),
        .RD_SRST_VALUE(RD_SRST_VALUE), .RD_INIT_VALUE(RD_INIT_VALUE), .WR_PORTS(WR_PORTS),
        .WR_CLK_ENABLE(WR_CLK_ENABLE), .WR_CLK_POLARITY(WR_CLK_POLARITY),
        .WR_PRIORITY_MASK(WR_PRIORITY_MASK), .WR_WIDE_CONTINUATION(WR_WIDE_CONTINUATION))
        _TECHMAP_REPLACE_ (.RD_CLK(RD_CLK), .RD_EN(RD_EN), .RD_ARST(RD_ARST),
        .RD_SRST(RD_SRST), .RD_ADDR(RD_ADDR), .RD_DATA(RD_DATA), .WR_CLK(WR_CLK),
        .WR_EN(enabled), .WR_ADDR(WR_ADDR), .WR_DATA(WR_DATA));
endmodule
)");
}

QString viewTechmap()
{
    // The clock is dropped and data passes straight through, while an $adff still gives its reset
    // value when ARST is active. Memories have no rule here, because yosysScript points the view's
    // read ports at the memory of uut.
    return QStringLiteral(R"(// Registers as wires from data to output (see miterfiles.h).
(* techmap_celltype = "$dff" *)
module _rsdp_view_dff (CLK, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    input CLK;
    input [WIDTH-1:0] D;
    output [WIDTH-1:0] Q;
    assign Q = D;
endmodule

(* techmap_celltype = "$adff" *)
module _rsdp_view_adff (CLK, ARST, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    parameter ARST_POLARITY = 1'b1;
    parameter ARST_VALUE = 0;
    input CLK, ARST;
    input [WIDTH-1:0] D;
    output [WIDTH-1:0] Q;
    assign Q = ARST == ARST_POLARITY ? ARST_VALUE : D;
endmodule

(* techmap_celltype = "$aldff" *)
module _rsdp_view_aldff (CLK, ALOAD, AD, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    parameter ALOAD_POLARITY = 1'b1;
    input CLK, ALOAD;
    input [WIDTH-1:0] AD, D;
    output [WIDTH-1:0] Q;
    assign Q = ALOAD == ALOAD_POLARITY ? AD : D;
endmodule
)");
}

QString unknownResetTechmap()
{
    return QStringLiteral(R"(// An asynchronous reset to a value with unknown bits loads that value
// through a port, where setundef can make the bits free (see miterfiles.h).
(* techmap_celltype = "$adff" *)
module _rsdp_verify_unknown_reset (CLK, ARST, D, Q);
    parameter WIDTH = 1;
    parameter CLK_POLARITY = 1'b1;
    parameter ARST_POLARITY = 1'b1;
    parameter ARST_VALUE = 0;
    input CLK, ARST;
    input [WIDTH-1:0] D;
    output [WIDTH-1:0] Q;
    wire _TECHMAP_FAIL_ = (^ARST_VALUE) !== 1'bx;
    \$aldff #(.WIDTH(WIDTH), .CLK_POLARITY(CLK_POLARITY), .ALOAD_POLARITY(ARST_POLARITY))
        _TECHMAP_REPLACE_ (.CLK(CLK), .ALOAD(ARST), .AD(ARST_VALUE), .D(D), .Q(Q));
endmodule
)");
}

QString moduleReadScript(const MiterScriptFiles& f)
{
    QString s = QStringLiteral("read_verilog -DSYNTHESIS %1\n").arg(yosysQuoted(f.moduleFile));
    // Cells left out of an obligation: their outputs are undriven, which
    // setundef makes free values below.
    // (In one command: a selection is read in time that grows with the cells.)
    if (!f.deleteCells.isEmpty()) {
        s += QStringLiteral("delete");
        for (const QString& cell : f.deleteCells)
            s += QStringLiteral(" \\%1/\\%2").arg(f.moduleName, cell);
        s += QLatin1Char('\n');
    }
    // Cell libraries hold models of every cell of a family, some of them
    // large: only those that the module instantiates are elaborated.
    if (!f.libFile.isEmpty())
        s += QStringLiteral("read_verilog -defer -DSYNTHESIS %1\n").arg(yosysQuoted(f.libFile));
    // The cells as the module instantiates them, with their parameters.
    if (!f.moduleJson.isEmpty() && !f.libFile.isEmpty())
        s += QStringLiteral("proc\nwrite_json %1\n").arg(yosysQuoted(f.moduleJson));
    // The module flattened, its cells' models inlined.
    s += QStringLiteral("hierarchy -simcheck -top \\%1\nproc\nflatten\nopt_clean\n").arg(f.moduleName);
    // Cells kept without their memories: what they read is undriven, which
    // setundef makes free values below.
    for (const QString& cell : f.stubCells)
        s += QStringLiteral("delete \\%1/r:MEMID=\\%2.* \\%1/m:%2.*\n").arg(f.moduleName, cell);
    // A high-impedance value (z) has no counterpart in the solver, which
    // would read it as 0: a module that can drive one is refused (the
    // runner names it from this assertion).
    s += QStringLiteral("tribuf \\%1\nselect -assert-none \\%1/t:$tribuf\n").arg(f.moduleName);
    return s;
}

QString yosysScript(const MiterScriptFiles& f)
{
    QString s;
    if (!f.moduleFile.isEmpty()) {
        s += moduleReadScript(f);
        // The read register found by what it does (readregister.h), under
        // a name of its own for the invariants.
        if (!f.readRegister.isEmpty())
            s += QStringLiteral("add -wire %1 %2 \\%3\ncd \\%3\nconnect -set %1 %4\ncd ..\n"
                                "setattr -set keep 1 \\%3/w:%1\n")
                     .arg(QLatin1String(kReadRegisterWire)).arg(f.readRegisterWidth)
                     .arg(f.moduleName, f.readRegister);
        if (!f.viewTechmap.isEmpty()) {
            // The view: a copy with its registers made wires. Their power-up
            // values (init attributes) go: on a wire they would constrain
            // the storage's content through the read path.
            s += QStringLiteral("dffunmap\ncopy \\%1 %2\n"
                                "techmap -map %3 %2/t:$dff %2/t:$adff %2/t:$aldff\n"
                                "setattr -unset init %2/w:*\n"
                                "select -assert-none %2/t:$*dff* %2/t:$*DFF* %2/t:$*latch* "
                                "%2/t:$*LATCH* %2/t:$sr %2/t:$_SR_*\n")
                     .arg(f.moduleName, QLatin1String(kViewModule), yosysQuoted(f.viewTechmap));
        }
        // Unknown values (x) in the module under proof are free values of the
        // solver at every step, so that an x that reaches dout differs from
        // any documented word. The storage's initial content (collected into
        // the memories' INIT, which setundef leaves alone) is not among them:
        // its x bits are the documented zero (powerup.smtc).
        s += QStringLiteral("memory_collect \\%1\ntechmap -map %2 \\%1/t:$adff\n"
                            "setundef -anyseq -undriven \\%1\nmemory_unpack \\%1\n")
                 .arg(f.moduleName, yosysQuoted(f.unknownResetTechmap));
    }
    s += QStringLiteral("read_verilog -formal %1\n").arg(yosysQuoted(f.reference));
    s += QStringLiteral("read_verilog -formal %1\n").arg(yosysQuoted(f.miter));
    s += QStringLiteral("hierarchy -simcheck -top %1\n").arg(QLatin1String(kMiterModule));
    s += QStringLiteral("proc\nflatten\n");
    // The view reads the module's memories, and has none of its own.
    for (const QString& memory : f.viewMemories)
        s += QStringLiteral("setparam -set MEMID \"\\uut.%1\" t:$memrd* r:MEMID=\\view.%1 %i\n"
                            "delete t:$memwr* t:$meminit* %u r:MEMID=\\view.%1 %i\n"
                            "delete m:\\view.%1\n")
                 .arg(memory);
    // An obligation's miter loses what its assertion and invariants do not
    // read (the other bits' read path, whatever names it has); the read
    // register's candidates stay.
    const bool slice = (!f.deleteCells.isEmpty() || !f.stubCells.isEmpty()) && !f.viewTechmap.isEmpty();
    for (const QString& wire : f.keepWires)
        s += QStringLiteral("setattr -set keep 1 w:uut.%1\n").arg(wire);
    if (slice)
        s += QStringLiteral("setattr -set keep 1 w:sym w:read_sym w:out_sym w:ref.read_reg\n");
    // (In an obligation, bit by bit: the bits that its mask drops go with
    // the cells that only they read.)
    s += QStringLiteral("opt_expr%2\nwreduce\nopt_clean%1\nmemory -nomap -nordff\n"
                        "opt_clean%1\ndffunmap\n")
             .arg(slice ? QStringLiteral(" -purge") : QString(), slice ? QStringLiteral(" -fine") : QString());
    s += QStringLiteral("techmap -max_iter 1 -map %1 t:$dff t:$adff t:$aldff t:$mem_v2 r:WR_PORTS>0 %i %u\n")
             .arg(yosysQuoted(f.techmap));
    // Clocked elements that the edge map does not model stop the proof here.
    s += QStringLiteral("select -assert-none t:$*dff* t:$*DFF* t:$*latch* t:$*LATCH* t:$sr "
                        "t:$_SR_*\nopt_clean\n");
    s += QStringLiteral("write_smt2 -wires %1\n").arg(yosysQuoted(f.smt2));
    s += QStringLiteral("write_json %1\n").arg(yosysQuoted(f.json));
    // The same miter with the memories' power-up content left free, for the
    // checks that assume it (see docs/verify.md).
    s += QStringLiteral("setparam -set INIT 1'x t:$mem_v2\nwrite_smt2 -wires %1\n")
             .arg(yosysQuoted(f.freeSmt2));
    return s;
}

} // namespace Host
