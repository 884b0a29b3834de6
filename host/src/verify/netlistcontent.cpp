/*
 * Finds out what a module's memory holds after power-up by letting Yosys simulate it and comparing
 * the port-B words with the configured initial content. A small Verilog top counts through the
 * addresses, a script simulates it into a VCD trace, and the trace is parsed back into a map from
 * address to word, which is then checked storage word by storage word. The result starts as
 * Unavailable, so a work file that cannot be written, a failed run or a word missing from the
 * trace ends there and not in a verdict.
 */
#include "netlistcontent.h"

#include "miterfiles.h"
#include "powerupcheck.h"
#include "proofrun.h"
#include "verifyconfig.h"

#include <QDir>
#include <QFile>
#include <map>

namespace Host {

namespace {

// The readout: the module reads every port-B word in turn from power-up
// (ceb and oce high); `shown` is the address whose word dout shows once
// `valid` is set.
QString readoutModule(const VerifyConfig& c)
{
    // (Built by concatenation: module names may hold a %.)
    const QString awb = QString::number(addressBits(c.memory.depthB) + 1);
    const bool pipeline = c.memory.pipeline;
    QString v = QStringLiteral("module rsdp_verify_readout (input wire clk);\n");
    // One bit more than the address keeps the counter from wrapping to word 0 in the extra cycles,
    // so a read past the depth is filed under its own number. The keep attributes hold signals
    // that drive nothing, such as shown and valid, through opt_clean -purge and so in the trace.
    v += QStringLiteral("    (* keep *) reg [") + awb + QStringLiteral("-1:0] adb = 0;\n");
    v += QStringLiteral("    (* keep *) reg [") + awb + QStringLiteral("-1:0] shown = 0;\n");
    v += QStringLiteral("    reg [") + awb + QStringLiteral("-1:0] before = 0;\n");
    v += QStringLiteral("    (* keep *) reg valid = 0;\n    reg started = 0;\n");
    v += QStringLiteral("    (* keep *) wire [") + QString::number(c.memory.widthB - 1)
         + QStringLiteral(":0] dout;\n");
    v += QStringLiteral("    always @(posedge clk) begin\n        adb <= adb + 1;\n");
    // The output register delays dout by one more edge, so address and valid are delayed with it:
    // word 0 is read at the first edge and reported after the second. Without the register it is
    // reported after the first.
    if (pipeline)
        v += QStringLiteral("        before <= adb;\n        shown <= before;\n"
                            "        started <= 1;\n        valid <= started;\n");
    else
        v += QStringLiteral("        shown <= adb;\n        valid <= 1;\n");
    // The backslash makes the module name an escaped identifier, which the space before uut ends.
    // Port A is tied off, so nothing is written during the readout.
    v += QStringLiteral("    end\n    \\") + c.moduleName
         + QStringLiteral(" uut (.din(0), .ada(0), .clka(1'b0), .cea(1'b0), .reseta(1'b0),\n"
                          "        .oce(1'b1), .adb(adb), .clkb(clk), .ceb(1'b1), .resetb(1'b0),\n"
                          "        .dout(dout));\nendmodule\n");
    return v;
}

// The words that dout shows in the simulation's trace, by address.
std::map<qint64, QString> shownWords(const QByteArray& vcd, qint64 widthB)
{
    std::map<QString, QString> idOf; // top-level name -> VCD id
    std::map<QString, QString> value; // VCD id -> binary digits
    std::map<qint64, QString> words;
    // Files dout under the address in `shown` once `valid` is 1. An address that is empty or has
    // unknown digits does not parse and is skipped. A VCD vector may drop leading zeros, so with
    // widthB 4 the digits 11 become 0011.
    const auto snapshot = [&]() {
        const QString valid = value[idOf[QStringLiteral("valid")]];
        const QString shown = value[idOf[QStringLiteral("shown")]];
        bool ok = false;
        const qint64 address = shown.toLongLong(&ok, 2);
        if (valid == QLatin1String("1") && ok)
            words[address] = value[idOf[QStringLiteral("dout")]].rightJustified(int(widthB), QLatin1Char('0'));
    };
    bool started = false;
    for (const QByteArray& raw : vcd.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("$var"))) {
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // In a declaration such as $var wire 4 ! dout $end, field 3 is the id and field 4 the
            // name.
            if (f.size() >= 5)
                idOf[f[4]] = f[3];
        } else if (line.startsWith(QLatin1Char('#'))) {
            // A time stamp closes the step before it, since a step's value changes follow its own
            // stamp; the first stamp has nothing to close.
            if (started)
                snapshot();
            started = true;
        } else if (line.startsWith(QLatin1Char('b'))) {
            // A vector change reads b0101 !, digits and then id; a scalar one, handled below,
            // reads 1! with no space.
            const int space = line.indexOf(QLatin1Char(' '));
            if (space > 1)
                value[line.mid(space + 1)] = line.mid(1, space - 1);
        } else if (!line.isEmpty() && QStringLiteral("01xz").contains(line[0])) {
            value[line.mid(1)] = line.left(1);
        }
    }
    // No stamp follows the last step, so it is taken here.
    if (started)
        snapshot();
    return words;
}

} // namespace

NetlistContent readNetlistContent(const VerifyConfig& c, const QString& yosys,
                                  const QString& moduleFile, const QString& libFile,
                                  const QString& workDir, const ProofClock& clock)
{
    NetlistContent out;
    const QDir dir(workDir);
    const QString readout = dir.filePath(QStringLiteral("readout.v"));
    const QString script = dir.filePath(QStringLiteral("readout.ys"));
    const QString vcdPath = dir.filePath(QStringLiteral("readout.vcd"));
    // In pipeline mode the last word shows after depthB + 1 edges (with 4 words, the fifth), so
    // this count leaves a margin.
    const qint64 cycles = c.memory.depthB + 3;
    QString ys = QStringLiteral("read_verilog -DSYNTHESIS %1\n").arg(yosysQuoted(moduleFile));
    // Deferred, so that a cell model is elaborated only when the module uses it.
    if (!libFile.isEmpty())
        ys += QStringLiteral("read_verilog -defer -DSYNTHESIS %1\n").arg(yosysQuoted(libFile));
    ys += QStringLiteral("read_verilog %1\nhierarchy -simcheck -top rsdp_verify_readout\n"
                         "proc\nflatten\nopt_clean -purge\n"
                         // The storage's bits without an initial value are the
                         // documented zero, other unknown values 0 as in the view.
                         "memory_collect\nsetundef -zero -params\n"
                         "sim -clock clk -n %2 -vcd %3\n")
              .arg(yosysQuoted(readout)).arg(cycles).arg(yosysQuoted(vcdPath));
    if (!writeWorkFile(readout, readoutModule(c)) || !writeWorkFile(script, ys))
        return out;
    const ToolRun run = runTool(yosys, {QStringLiteral("-q"), QStringLiteral("-s"), script}, workDir, clock);
    QFile vcd(vcdPath);
    if (run.exitCode != 0 || !vcd.open(QIODevice::ReadOnly))
        return out;
    const std::map<qint64, QString> shown = shownWords(vcd.readAll(), c.memory.widthB);

    // The documented port-B words: ratio storage words each, the lowest
    // numbered in the least significant bits, when port B is the wider;
    // else the storage words themselves.
    const qint64 wa = c.memory.widthA;
    const qint64 wb = c.memory.widthB;
    const qint64 n = c.narrowWidth();
    const qint64 lanes = wb > wa ? c.ratio() : 1;
    std::vector<QString> storage(std::size_t(c.narrowDepth()), QString(int(n), QLatin1Char('0')));
    // Words outside the storage are dropped; addresses not listed keep their zeros.
    for (const auto& word : c.initWords)
        if (word.first >= 0 && word.first < c.narrowDepth())
            storage[std::size_t(word.first)] = bitsOfHex(word.second, n);
    for (qint64 b = 0; b < c.memory.depthB; ++b) {
        const auto it = shown.find(b);
        if (it == shown.end())
            return out; // the trace lacks a word: no comparison
        for (qint64 k = 0; k < lanes; ++k) {
            const qint64 address = b * lanes + k;
            if (address >= c.narrowDepth())
                break;
            // The digits start at the most significant bit, so lane k begins k + 1 widths from the
            // end: with wb 32 and n 8, lane 0 starts at digit 24 and lane 3 at digit 0. Lane 1 of
            // port-B word 2 is then storage word 9.
            const QString got = it->second.mid(int(wb - (k + 1) * n), int(n));
            const QString& expected = storage[std::size_t(address)];
            if (got != expected) {
                // The first mismatch ends the search, so the lowest port-B word and its lowest
                // differing lane are reported.
                out.result = NetlistContent::Result::Differs;
                out.narrowAddress = address;
                out.difference = QStringLiteral("port-B word %1 reads as %2 after power-up (Yosys's "
                                                "simulation of the module), the documented RAM "
                                                "gives %3 in storage word %4")
                                     .arg(b).arg(hexOfBits(it->second), hexOfBits(expected)).arg(address);
                return out;
            }
        }
    }
    out.result = NetlistContent::Result::Same;
    return out;
}

} // namespace Host
