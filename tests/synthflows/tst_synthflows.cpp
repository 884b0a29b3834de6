// Both languages' modules in Yosys's synthesis flows of three FPGA families:
// synth_ice40, synth_ecp5 and synth_xilinx, the VHDL module through GHDL's
// synthesis (ghdl --synth --out=verilog, under --std=08 and --std=93c).
//
// Every configuration of the table, per family and language:
// - block RAM is inferred and no memory is left unmapped; no LUT RAM cell
//   takes any part of it;
// - the VHDL module maps onto the same block cells as the Verilog module;
// - ghdl --synth warns of nothing but the ram_style attribute that GHDL 2.0
//   drops (a comment that it read as a directive would warn);
// - the block count lies within what the family's primitive needs for the
//   capacity and the widths (Family::leastBlocks and mostBlocks below);
// - flip-flops stay below a memory's worth: the read and the output
//   register, 2 * WB, and a few of the flow's own, where storage in
//   flip-flops would take depth * width;
// - the logic around the blocks is small: per family a bound that grows with
//   the width of the read port and the number of blocks, not with the depth
//   (Family::logicBound).
// The family is the test function's argument (ice40, ecp5, xilinx), so that
// the suite runs the three side by side.

#include "flowconfigs.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

using Flows::Config;

struct BlockCell {
    const char* name;
    int units; // how many of the family's smallest blocks it counts as
};

// One FPGA family: its Yosys flow and its block RAM primitive.
struct Family {
    const char* name;
    const char* synth; // the Yosys synthesis command
    std::vector<BlockCell> blocks;
    int unitBits;            // data bits of the smallest block, parity bits included
    std::vector<int> widths; // the widths that both ports of the smallest block offer
    int unitDepthBits;       // address bits of the smallest block at width 1 (or its narrowest)
    QStringList lutRams;     // LUT RAM cells, which must not appear
    QStringList flipFlopPrefixes;
    QStringList logicCells;  // LUTs, carry and wide-multiplexer cells
    // The bound on the logic cells around the blocks, from the read width,
    // the number of blocks and whether the reset is asynchronous.
    std::function<int(const Config&, int blocks)> logicBound;
};

int log2Ceil(std::int64_t v)
{
    int n = 0;
    while ((std::int64_t(1) << n) < v)
        ++n;
    return n;
}

// At least one block per unitBits of data: no block holds more.
int leastBlocks(const Family& f, const Config& c)
{
    const std::int64_t bits = std::int64_t(c.depthA) * c.widthA;
    return int((bits + f.unitBits - 1) / f.unitBits);
}

// At most what tiling the storage (the narrower port's words) takes, for the
// best narrow width w of a block: blocks of width w hold unitDepth(w) words,
// so the storage stacks in ceil(depth / unitDepth(w)) rows of
// ceil(width / w) columns. The wide port is w * RATIO wide on each block,
// which the block offers up to its widest width that both its ports reach
// (one width step per doubling); beyond that, each further doubling of RATIO
// takes twice the columns. Parity widths 9, 18, 36 take the place of 8, 16,
// 32 (a width of 8 uses a block at width 9).
int mostBlocks(const Family& f, const Config& c)
{
    const bool wideWrite = c.widthA > c.widthB;
    const std::int64_t narrowDepth = wideWrite ? c.depthB : c.depthA;
    const int narrowWidth = std::min(c.widthA, c.widthB);
    const int ratioBits = log2Ceil(std::max(c.widthA, c.widthB) / narrowWidth);
    const int last = int(f.widths.size()) - 1;
    std::int64_t best = std::int64_t(1) << 40;
    for (int k = 0; k <= last; ++k) {
        const int w = f.widths[std::size_t(k)];
        const std::int64_t depth = std::int64_t(1) << (f.unitDepthBits - k);
        const std::int64_t rows = (narrowDepth + depth - 1) / depth;
        const std::int64_t columns = (narrowWidth + w - 1) / w;
        const std::int64_t wideColumns = std::int64_t(1) << std::max(0, k + ratioBits - last);
        best = std::min(best, rows * columns * wideColumns);
    }
    return int(best);
}

const Family kFamilies[] = {
    // iCE40: SB_RAM40_4K, 4 Kbit, 256x16 ... 2048x2, no output register,
    // no read reset: sync reset and clock enable of the read register sit in
    // LUTs (one per read bit each, 2 * WB), an async reset keeps the read
    // register in flip-flops; stacked blocks add a multiplexer of their read
    // words (WB per block) and a write-enable decoder (one LUT per block).
    {"ice40", "synth_ice40", {{"SB_RAM40_4K", 1}}, 4096, {2, 4, 8, 16}, 11,
     {}, {"SB_DFF"}, {"SB_LUT4", "SB_CARRY"},
     [](const Config& c, int blocks) { return 2 * c.widthB + (c.widthB + 1) * blocks + 16; }},
    // ECP5: DP16KD (18 Kbit, 16384x1 ... 1024x18) and PDPW16KD (512x36
    // write); the block has clock enables and both resets, so the logic is
    // the multiplexer of stacked blocks' read words (WB per block) and the
    // write enables, with PFU multiplexers and carries counted as cells.
    {"ecp5", "synth_ecp5", {{"DP16KD", 1}, {"PDPW16KD", 1}}, 18432, {1, 2, 4, 9, 18}, 14,
     {"TRELLIS_DPR16X4"}, {"TRELLIS_FF"}, {"LUT4", "PFUMX", "L6MUX21", "CCU2C"},
     [](const Config& c, int blocks) { return 2 * c.widthB + (c.widthB + 1) * blocks + 16; }},
    // Xilinx 7-series: RAMB18E1 (18 Kbit, 16384x1 ... 512x36 in simple dual
    // port) and RAMB36E1, which counts as two; the block has clock enables
    // and a sync read reset; an async reset and stacked blocks cost LUTs as
    // above (LUT6 and MUXF7/F8 take wider multiplexers in fewer cells).
    {"xilinx", "synth_xilinx", {{"RAMB18E1", 1}, {"RAMB36E1", 2}}, 18432,
     {1, 2, 4, 9, 18, 36}, 14,
     {"RAM32M", "RAM64M", "RAM32X1D", "RAM64X1D", "RAM128X1D", "RAM256X1D", "RAM32X1S",
      "RAM64X1S", "RAM128X1S", "RAM256X1S", "RAM16X1D", "SRL16E", "SRLC32E"},
     {"FD"}, {"LUT1", "LUT2", "LUT3", "LUT4", "LUT5", "LUT6", "MUXF7", "MUXF8", "CARRY4"},
     [](const Config& c, int blocks) { return 2 * c.widthB + (c.widthB + 1) * blocks + 16; }},
};

// What one flow made of one module.
struct Mapped {
    int blockUnits = 0;
    QString blockCells; // e.g. "RAMB18E1 x1"
    int memories = 0;
    int lutRams = 0;
    int flipFlops = 0;
    int logic = 0;
};

Mapped summarise(const Family& f, const QHash<QString, int>& cells)
{
    Mapped m;
    m.memories = cells.value(QStringLiteral("memories"));
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString& type = it.key();
        if (type.startsWith(QLatin1Char('$')) && type.contains(QLatin1String("mem")))
            m.memories += it.value();
        for (const BlockCell& b : f.blocks) {
            if (type == QLatin1String(b.name)) {
                m.blockUnits += b.units * it.value();
                m.blockCells += QStringLiteral("%1 x%2 ").arg(type).arg(it.value());
            }
        }
        if (f.lutRams.contains(type))
            m.lutRams += it.value();
        for (const QString& prefix : f.flipFlopPrefixes)
            if (type.startsWith(prefix))
                m.flipFlops += it.value();
        if (f.logicCells.contains(type))
            m.logic += it.value();
    }
    return m;
}

} // namespace

class tst_SynthFlows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void flow_data();
    void flow();

private:
    // Synthesises every configuration in one language: all modules in one
    // file, one Yosys run (the flow's libraries are read once).
    void synthesise(bool vhdl);

    const Family* m_family = nullptr;
    QString m_yosys, m_ghdl;
    QTemporaryDir m_dir;
    QString m_failure[2];                          // per language: why nothing was mapped
    QHash<QString, QHash<QString, int>> m_stat[2]; // per language: cells per module
};

QString topOf(int index) { return QStringLiteral("flow%1").arg(index); }

// The top module "flows": one instance of each configuration's module, every
// port of which is a port of the top, so that synthesis keeps all of it.
QString wrapper()
{
    QString ports, body;
    int index = 0;
    for (const Config& c : Flows::kFlowConfigs) {
        const QString top = topOf(index);
        const QString p = QStringLiteral("f%1_").arg(index++);
        const int awa = std::max(1, log2Ceil(c.depthA));
        const int awb = std::max(1, log2Ceil(c.depthB));
        ports += QStringLiteral("    input [%1:0] %2din, input [%3:0] %2ada, input %2clka, %2cea, "
                                "%2reseta, %2oce,\n    output [%4:0] %2dout, input [%5:0] %2adb, "
                                "input %2clkb, %2ceb, %2resetb,\n")
                     .arg(c.widthA - 1).arg(p).arg(awa - 1).arg(c.widthB - 1).arg(awb - 1);
        body += QStringLiteral("    %1 u%1 (.din(%2din), .ada(%2ada), .clka(%2clka), .cea(%2cea), "
                               ".reseta(%2reseta), .oce(%2oce), .dout(%2dout), .adb(%2adb), "
                               ".clkb(%2clkb), .ceb(%2ceb), .resetb(%2resetb));\n")
                    .arg(top, p);
    }
    ports.chop(2);
    return QStringLiteral("module flows (\n%1\n);\n%2endmodule\n").arg(ports, body);
}

void tst_SynthFlows::initTestCase()
{
    const QString name = qEnvironmentVariable("RSDP_FLOW_FAMILY");
    for (const Family& f : kFamilies)
        if (name == QLatin1String(f.name))
            m_family = &f;
    QVERIFY2(m_family, "RSDP_FLOW_FAMILY names none of ice40, ecp5, xilinx");
    m_yosys = QStandardPaths::findExecutable(QStringLiteral("yosys"));
    m_ghdl = QStandardPaths::findExecutable(QStringLiteral("ghdl"));
    QVERIFY(m_dir.isValid());
    if (m_yosys.isEmpty())
        return;
    synthesise(false);
    if (!m_ghdl.isEmpty())
        synthesise(true);
}

void tst_SynthFlows::synthesise(bool vhdl)
{
    QString& failure = m_failure[vhdl ? 1 : 0];
    const QString dir = m_dir.filePath(vhdl ? QStringLiteral("vhdl") : QStringLiteral("verilog"));
    QDir().mkpath(dir);
    QString all;
    int index = 0;
    for (const Config& c : Flows::kFlowConfigs) {
        const QString top = topOf(index++);
        const QString file = Flows::writeModule(c, vhdl, top, dir, failure);
        if (file.isEmpty())
            return;
        if (!vhdl) {
            all += Flows::readText(QDir(dir).filePath(file));
            continue;
        }
        // Both standards synthesise; Yosys reads the VHDL-2008 result.
        for (const char* standard : {"93c", "08"}) {
            const QString out = top + QStringLiteral("_%1.v").arg(QLatin1String(standard));
            const Flows::Run s = Flows::runBounded(
                dir, m_ghdl,
                {"--synth", QStringLiteral("--std=%1").arg(QLatin1String(standard)),
                 "--out=verilog", file, "-e", top},
                300, 4000, out);
            if (!s.ok()) {
                failure = QStringLiteral("ghdl --synth --std=%1 %2:\n%3")
                              .arg(QLatin1String(standard), file, s.output.right(3000));
                return;
            }
            // GHDL warns of nothing but the ram_style attribute, which GHDL 2.0
            // drops: no comment of the module reads to it as a directive.
            static const QRegularExpression attribute(
                QStringLiteral("^\\S+:\\d+:\\d+:warning: unhandled attribute \"ram_style\"$"));
            for (const QString& line : s.output.split(QLatin1Char('\n'))) {
                if (line.contains(QLatin1String("warning")) && !attribute.match(line).hasMatch()) {
                    failure = QStringLiteral("ghdl --synth --std=%1 %2 warns:\n%3")
                                  .arg(QLatin1String(standard), file, line);
                    return;
                }
            }
            // GHDL finds one RAM: the storage, not one per storage word of the wide port,
            // and the one that synthesis is meant to read (written and read in processes
            // of one clock each), not the simulation's process on both clocks.
            if (s.output.count(QStringLiteral("found RAM")) != 1
                || !s.output.contains(QStringLiteral("found RAM \"synthesis_storage.mem\""))) {
                failure = QStringLiteral("ghdl --synth %1: not one RAM found:\n%2")
                              .arg(file, s.output.right(3000));
                return;
            }
        }
        all += Flows::readText(QDir(dir).filePath(top + QStringLiteral("_08.v")));
    }
    all += wrapper();
    Flows::writeText(QDir(dir).filePath(QStringLiteral("all.v")), all.toUtf8());
    // GHDL's output drops the VHDL module's ram_style attribute (GHDL 2.0
    // has no use for it), so the memories get it back in Yosys, as the
    // documentation tells VHDL users to do.
    // Each module keeps its own hierarchy, so that `stat` counts its cells.
    const QString script =
        QStringLiteral("read_verilog -DSYNTHESIS all.v; %1setattr -mod -set keep_hierarchy 1 "
                       "flow*; %2 -top flows; tee -q -o stat.txt stat")
            .arg(vhdl ? QStringLiteral("setattr -set ram_style \"block\" m:*; ") : QString(),
                 QLatin1String(m_family->synth));
    const Flows::Run y = Flows::runBounded(dir, m_yosys, {"-q", "-p", script}, 600, 6000);
    if (!y.ok()) {
        failure = QStringLiteral("yosys %1:\n%2").arg(script, y.output.right(3000));
        return;
    }
    m_stat[vhdl ? 1 : 0] = Flows::parseStat(Flows::readText(dir + "/stat.txt"));
}

void tst_SynthFlows::flow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("vhdl");
    int i = 0;
    for (const Config& c : Flows::kFlowConfigs) {
        QTest::newRow(qPrintable(QStringLiteral("%1 Verilog").arg(c.name))) << i << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 VHDL").arg(c.name))) << i << true;
        ++i;
    }
}

void tst_SynthFlows::flow()
{
    QFETCH(int, index);
    QFETCH(bool, vhdl);
    const Config& c = Flows::kFlowConfigs[index];
    const Family& f = *m_family;
    if (m_yosys.isEmpty())
        QSKIP("yosys is not installed (tools/setup.sh installs it)");
    if (vhdl && m_ghdl.isEmpty())
        QSKIP("ghdl is not installed (tools/setup.sh installs it)");
    const int language = vhdl ? 1 : 0;
    QVERIFY2(m_failure[language].isEmpty(), qPrintable(m_failure[language]));
    QVERIFY2(m_stat[language].contains(topOf(index)), "no statistics of this module");
    const Mapped m = summarise(f, m_stat[language].value(topOf(index)));

    const int least = leastBlocks(f, c);
    const int most = mostBlocks(f, c);
    const int flipFlopBound = 2 * c.widthB + 8;
    const int logicBound = f.logicBound(c, m.blockUnits);
    const QString counts = QStringLiteral("%1: %2(%3 units; rule %4..%5), %6 FF (bound %7), "
                                          "%8 logic cells (bound %9), %10 LUT RAM, %11 memories")
                               .arg(QLatin1String(f.name), m.blockCells)
                               .arg(m.blockUnits).arg(least).arg(most)
                               .arg(m.flipFlops).arg(flipFlopBound)
                               .arg(m.logic).arg(logicBound)
                               .arg(m.lutRams).arg(m.memories);
    qInfo("%s", qPrintable(counts));
    QVERIFY2(m.memories == 0 && m.lutRams == 0, qPrintable(counts));
    QVERIFY2(m.blockUnits >= least && m.blockUnits <= most, qPrintable(counts));
    QVERIFY2(m.flipFlops <= flipFlopBound, qPrintable(counts));
    QVERIFY2(m.logic <= logicBound, qPrintable(counts));
    // The same blocks as the Verilog module of the same configuration.
    if (vhdl) {
        QVERIFY2(m_failure[0].isEmpty(), qPrintable(m_failure[0]));
        QCOMPARE(m.blockCells, summarise(f, m_stat[0].value(topOf(index))).blockCells);
    }
}

QTEST_GUILESS_MAIN(tst_SynthFlows)
#include "tst_synthflows.moc"
