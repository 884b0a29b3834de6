#include "referencemodel.h"

#include "verifyconfig.h"

namespace Host {

const char kReferenceModule[] = "rsdp_verify_ref";

QString referenceModelVerilog(const VerifyConfig& c)
{
    const qint64 wa = c.memory.widthA;
    const qint64 wb = c.memory.widthB;
    const qint64 da = c.memory.depthA;
    const qint64 db = c.memory.depthB;
    const qint64 n = c.narrowWidth();
    const qint64 depth = c.narrowDepth();
    const qint64 ra = wa / n; // storage words per port A word
    const qint64 rb = wb / n; // storage words per port B word
    const int awa = addressBits(da);
    const int awb = addressBits(db);

    QString v;
    v += QStringLiteral(
             "// The documented rSDP RAM: port A %1 x %2 (write), port B %3 x %4 (read),\n"
             "// %5, %6 reset.\n")
             .arg(da).arg(wa).arg(db).arg(wb)
             .arg(c.memory.pipeline ? QStringLiteral("pipeline") : QStringLiteral("bypass"))
             .arg(c.asyncReset ? QStringLiteral("async") : QStringLiteral("sync"));
    v += QStringLiteral("module %1 (\n").arg(QLatin1String(kReferenceModule));
    v += QStringLiteral("    input wire [%1:0] din,\n    input wire [%2:0] ada,\n"
                        "    input wire clka, input wire cea, input wire reseta,\n"
                        "    input wire oce,\n    output wire [%3:0] dout,\n"
                        "    input wire [%4:0] adb,\n"
                        "    input wire clkb, input wire ceb, input wire resetb\n);\n")
             .arg(wa - 1).arg(awa - 1).arg(wb - 1).arg(awb - 1);
    v += QStringLiteral("    // Storage: word k is narrow word k; wide word j holds words j*R .. j*R+R-1,\n"
                        "    // the lowest-numbered in the least significant bits.\n"
                        "    reg [%1:0] mem [0:%2];\n"
                        "    reg [%3:0] read_reg = 0;\n"
                        "    reg [%3:0] out_reg = 0;\n"
                        "\n")
             .arg(n - 1).arg(depth - 1).arg(wb - 1);

    // Write: at a rising clka edge with cea high, din is stored at ada; at or
    // beyond depth A nothing changes.
    // Narrow word j*R+i of wide word j: with R a power of two, j followed by
    // the bits of i.
    const auto narrowIndex = [](const QString& wide, qint64 ratio, qint64 i) {
        int bits = 0;
        while ((qint64(1) << bits) < ratio)
            ++bits;
        return bits == 0 ? wide : QStringLiteral("{%1, %2'd%3}").arg(wide).arg(bits).arg(i);
    };
    v += QStringLiteral("    always @(posedge clka)\n        if (cea && ada < %1) begin\n").arg(da);
    for (qint64 i = 0; i < ra; ++i)
        v += QStringLiteral("            mem[%1] <= din[%2:%3];\n")
                 .arg(narrowIndex(QStringLiteral("ada"), ra, i)).arg((i + 1) * n - 1).arg(i * n);
    v += QStringLiteral("        end\n\n");

    // Read: at a rising clkb edge with ceb high, the word at adb is loaded;
    // resetb clears the registers (sync: at the edge; async: at once).
    const QString edge = c.asyncReset ? QStringLiteral("posedge clkb or posedge resetb")
                                      : QStringLiteral("posedge clkb");
    v += QStringLiteral("    wire [%1:0] word_at_adb;\n").arg(wb - 1);
    for (qint64 i = 0; i < rb; ++i) {
        v += QStringLiteral("    assign word_at_adb[%1:%2] = mem[%3];\n")
                 .arg((i + 1) * n - 1).arg(i * n).arg(narrowIndex(QStringLiteral("adb"), rb, i));
    }
    v += QLatin1Char('\n');
    v += QStringLiteral("    always @(%1)\n        if (resetb) begin\n"
                        "            read_reg <= 0;\n"
                        "        end else if (ceb) begin\n"
                        "            read_reg <= word_at_adb;\n        end\n\n")
             .arg(edge);
    if (c.memory.pipeline) {
        v += QStringLiteral("    always @(%1)\n        if (resetb) begin\n"
                            "            out_reg <= 0;\n"
                            "        end else if (oce) begin\n"
                            "            out_reg <= read_reg;\n        end\n"
                            "    assign dout = out_reg;\n")
                 .arg(edge);
    } else {
        v += QStringLiteral("    assign dout = read_reg;\n");
    }
    v += QStringLiteral("endmodule\n");
    return v;
}

} // namespace Host
