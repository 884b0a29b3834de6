/*
 * Writes the Verilog text of a RAM that is written through port A and read through port B. The
 * memory array is laid out in words of the narrower port, and the wider port reaches several of
 * them per clock through a loop. The lines are gathered in a list and joined at the end. Nothing
 * is checked here: widths must be at least 1, their ratio a power of two, and both ports must hold
 * the same number of bits.
 */
#include "sdpverilog.h"

#include <QStringList>

namespace SdpVerilog {

namespace {

// The smallest n >= 1 with 2^n >= depth.
int addressWidth(qint64 depth)
{
    // Starts at 1 so that a depth of 1 still gets an address bit.
    int n = 1;
    while ((qint64(1) << n) < depth)
        ++n;
    return n;
}

// Starts at 0, so a ratio of 1 needs no extra bits; 8 gives 3.
int log2Exact(qint64 ratio)
{
    int n = 0;
    while ((qint64(1) << n) < ratio)
        ++n;
    return n;
}

} // namespace

QString module(const QString& name, const rsdp::SdpConfig& c)
{
    const bool writeWide = c.widthA > c.widthB;
    const bool readWide = c.widthB > c.widthA;
    const qint64 narrow = writeWide ? c.widthB : c.widthA;
    const qint64 narrowDepth = writeWide ? c.depthB : c.depthA;
    const qint64 ratio = writeWide ? c.widthA / c.widthB : c.widthB / c.widthA;
    const int ratioBits = log2Exact(ratio);
    // Used only when the widths differ, where the ratio is at least 2. A ratio of 4 gives i[1:0].
    const QString sub = QStringLiteral("i[%1:0]").arg(ratioBits - 1);

    QStringList v;
    v << QStringLiteral("module %1 (clka, cea, reseta, ada, din, clkb, ceb, resetb, oce, adb, "
                        "dout);").arg(name)
      << QStringLiteral("  input clka, cea, reseta, clkb, ceb, resetb, oce;")
      << QStringLiteral("  input [%1:0] ada;").arg(addressWidth(c.depthA) - 1)
      << QStringLiteral("  input [%1:0] din;").arg(c.widthA - 1)
      << QStringLiteral("  input [%1:0] adb;").arg(addressWidth(c.depthB) - 1)
      << QStringLiteral("  output [%1:0] dout;").arg(c.widthB - 1)
      << QStringLiteral("  (* ram_style = \"block\" *) reg [%1:0] mem [0:%2];")
             .arg(narrow - 1).arg(narrowDepth - 1)
      << QStringLiteral("  reg [%1:0] rd;").arg(c.widthB - 1)
      << QStringLiteral("  integer i;");
    // Widths 8 and 2 write four words per clock, the lowest two bits of din at the lowest address.
    if (writeWide)
        v << QStringLiteral("  always @(posedge clka)")
          << QStringLiteral("    if (cea)")
          << QStringLiteral("      for (i = 0; i < %1; i = i + 1)").arg(ratio)
          << QStringLiteral("        mem[{ada, %1}] <= din[i*%2 +: %2];").arg(sub).arg(narrow);
    else
        v << QStringLiteral("  always @(posedge clka)")
          << QStringLiteral("    if (cea) mem[ada] <= din;");
    // Reset acts on the clock edge and wins over ceb.
    v << QStringLiteral("  always @(posedge clkb)")
      << QStringLiteral("    if (resetb) rd <= 0;");
    if (readWide)
        v << QStringLiteral("    else if (ceb)")
          << QStringLiteral("      for (i = 0; i < %1; i = i + 1)").arg(ratio)
          << QStringLiteral("        rd[i*%1 +: %1] <= mem[{adb, %2}];").arg(narrow).arg(sub);
    else
        v << QStringLiteral("    else if (ceb) rd <= mem[adb];");
    // Adds one clkb cycle of delay; without this register oce has no effect.
    if (c.pipeline)
        v << QStringLiteral("  reg [%1:0] q;").arg(c.widthB - 1)
          << QStringLiteral("  always @(posedge clkb)")
          << QStringLiteral("    if (resetb) q <= 0;")
          << QStringLiteral("    else if (oce) q <= rd;")
          << QStringLiteral("  assign dout = q;");
    else
        v << QStringLiteral("  assign dout = rd;");
    v << QStringLiteral("endmodule");
    return v.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace SdpVerilog
