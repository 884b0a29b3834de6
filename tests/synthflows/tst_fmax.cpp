// Place and route in nextpnr-ice40 (iCE40 HX8K): the generated module of each
// language reaches the clock frequency of a minimal hand-written RAM of the
// same shape. Each design is synthesised once (synth_ice40) and placed and
// routed with several seeds; the median of the lowest clock's Fmax per seed
// is compared, generated / hand-written, and must be at least 0.95 (the
// spread between seeds of one design is about as large).

#include "flowconfigs.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

using Flows::Config;

// Shapes that fit an HX8K, in pipeline mode: the path that nextpnr times
// runs from the blocks to the output register (in bypass mode the read
// register is the block's own, and no path between registers is left).
// A mixed-width read, a mixed-width write, and a deep memory of sixteen
// blocks behind a read multiplexer.
const Config kShapes[] = {
    {"1/4 1024x8 to 256x32 pipeline", 1024, 8, 256, 32, true, false, false},
    {"4 256x32 to 1024x8 pipeline async", 256, 32, 1024, 8, true, true, false},
    {"4096x16 pipeline", 4096, 16, 4096, 16, true, false, false},
};
constexpr int kSeeds = 5;
constexpr double kLeastRatio = 0.95;

int log2Ceil(int v)
{
    int n = 1;
    while ((1 << n) < v)
        ++n;
    return n;
}

// The minimal RAM of the shape: one array of the narrow width, the wide port
// as a loop over its narrow words, the registers of the read and reset modes.
QByteArray reference(const Config& c, const QString& name)
{
    const bool wideWrite = c.widthA > c.widthB;
    const int narrow = std::min(c.widthA, c.widthB);
    const int ratio = std::max(c.widthA, c.widthB) / narrow;
    const int depth = std::max(c.depthA, c.depthB);
    const int ratioBits = log2Ceil(ratio);
    QString text = QStringLiteral(
        "module %1 (input [%2:0] din, input [%3:0] ada, input clka, cea, reseta, oce,\n"
        "    output [%4:0] dout, input [%5:0] adb, input clkb, ceb, resetb);\n"
        "    reg [%6:0] mem [0:%7];\n    reg [%4:0] q = 0;\n    integer i;\n")
                       .arg(name).arg(c.widthA - 1).arg(log2Ceil(c.depthA) - 1)
                       .arg(c.widthB - 1).arg(log2Ceil(c.depthB) - 1).arg(narrow - 1)
                       .arg(depth - 1);
    // The narrow word i of a wide access at `address`.
    const auto sub = [ratioBits](const char* address) {
        return QStringLiteral("{%1, i[%2:0]}").arg(QLatin1String(address)).arg(ratioBits - 1);
    };
    if (wideWrite && ratio > 1)
        text += QStringLiteral("    always @(posedge clka) if (cea) for (i = 0; i < %1; i = i + 1)"
                               " mem[%2] <= din[i*%3 +: %3];\n")
                    .arg(ratio).arg(sub("ada")).arg(narrow);
    else
        text += QStringLiteral("    always @(posedge clka) if (cea) mem[ada] <= din;\n");
    if (!wideWrite && ratio > 1)
        text += QStringLiteral("    always @(posedge clkb) if (resetb) q <= 0; else if (ceb)"
                               " for (i = 0; i < %1; i = i + 1) q[i*%2 +: %2] <= mem[%3];\n")
                    .arg(ratio).arg(narrow).arg(sub("adb"));
    else
        text += QStringLiteral("    always @(posedge clkb) if (resetb) q <= 0; "
                               "else if (ceb) q <= mem[adb];\n");
    if (c.pipeline)
        text += QStringLiteral("    reg [%1:0] o = 0;\n    always @(posedge clkb) if (resetb) o <= 0;"
                               " else if (oce) o <= q;\n    assign dout = o;\n")
                    .arg(c.widthB - 1);
    else
        text += QStringLiteral("    assign dout = q;\n");
    if (c.async)
        text.replace(QStringLiteral("@(posedge clkb)"),
                     QStringLiteral("@(posedge clkb or posedge resetb)"));
    return (text + QStringLiteral("endmodule\n")).toUtf8();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

class tst_Fmax : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fmax_data();
    void fmax();

private:
    // The median Fmax in MHz of `file` (a Verilog file with module `top`)
    // over the seeds; 0 with `error` set when a tool fails.
    double medianFmax(const QString& dir, const QString& file, const QString& top,
                      QString& error);

    QTemporaryDir m_dir;
    QString m_yosys, m_ghdl, m_nextpnr;
};

void tst_Fmax::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_yosys = QStandardPaths::findExecutable(QStringLiteral("yosys"));
    m_ghdl = QStandardPaths::findExecutable(QStringLiteral("ghdl"));
    m_nextpnr = QStandardPaths::findExecutable(QStringLiteral("nextpnr-ice40"));
}

double tst_Fmax::medianFmax(const QString& dir, const QString& file, const QString& top,
                            QString& error)
{
    const QString script = QStringLiteral("read_verilog -DSYNTHESIS %1; setattr -set ram_style "
                                          "\"block\" m:*; synth_ice40 -top %2 -json %2.json")
                               .arg(file, top);
    const Flows::Run y = Flows::runBounded(dir, m_yosys, {"-q", "-p", script}, 300, 4000);
    if (!y.ok()) {
        error = y.output.right(3000);
        return 0;
    }
    static const QRegularExpression line(
        QStringLiteral("Max frequency for clock '[^']*': ([0-9.]+) MHz"));
    std::vector<double> perSeed;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const Flows::Run p = Flows::runBounded(
            dir, m_nextpnr,
            {"--hx8k", "--package", "ct256", "--pcf-allow-unconstrained", "--json",
             top + ".json", "--seed", QString::number(seed)},
            300, 4000);
        if (!p.ok()) {
            error = p.output.right(3000);
            return 0;
        }
        double lowest = 0;
        for (auto it = line.globalMatch(p.output); it.hasNext();) {
            const double mhz = it.next().captured(1).toDouble();
            lowest = lowest == 0 ? mhz : std::min(lowest, mhz);
        }
        if (lowest == 0) {
            error = QStringLiteral("nextpnr reported no clock frequency:\n") + p.output.right(3000);
            return 0;
        }
        perSeed.push_back(lowest);
    }
    return median(perSeed);
}

void tst_Fmax::fmax_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("vhdl");
    for (int i = 0; i < int(sizeof(kShapes) / sizeof(kShapes[0])); ++i) {
        QTest::newRow(qPrintable(QStringLiteral("%1 Verilog").arg(kShapes[i].name))) << i << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 VHDL").arg(kShapes[i].name))) << i << true;
    }
}

void tst_Fmax::fmax()
{
    QFETCH(int, index);
    QFETCH(bool, vhdl);
    if (m_yosys.isEmpty() || m_nextpnr.isEmpty())
        QSKIP("yosys or nextpnr-ice40 is not installed (tools/setup.sh installs them)");
    if (vhdl && m_ghdl.isEmpty())
        QSKIP("ghdl is not installed (tools/setup.sh installs it)");
    const Config& c = kShapes[index];
    const QString dir = m_dir.filePath(QStringLiteral("%1_%2").arg(index).arg(vhdl ? "vhd" : "v"));
    QVERIFY(QDir().mkpath(dir));
    const QString top = QStringLiteral("gen%1").arg(index);
    QString error;
    QString file = Flows::writeModule(c, vhdl, top, dir, error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    if (vhdl) {
        const Flows::Run g = Flows::runBounded(
            dir, m_ghdl, {"--synth", "--std=08", "--out=verilog", file, "-e", top}, 300, 4000,
            top + QStringLiteral("_ghdl.v"));
        QVERIFY2(g.ok(), qPrintable(g.output));
        file = top + QStringLiteral("_ghdl.v");
    }
    const QString ref = QStringLiteral("ref%1").arg(index);
    QVERIFY(Flows::writeText(QDir(dir).filePath(ref + ".v"), reference(c, ref)));

    const double generated = medianFmax(dir, file, top, error);
    QVERIFY2(generated > 0, qPrintable(error));
    const double handWritten = medianFmax(dir, ref + ".v", ref, error);
    QVERIFY2(handWritten > 0, qPrintable(error));
    const double ratio = generated / handWritten;
    const QString report = QStringLiteral("median Fmax over %1 seeds: generated %2 MHz, "
                                          "hand-written %3 MHz, ratio %4")
                               .arg(kSeeds).arg(generated, 0, 'f', 1)
                               .arg(handWritten, 0, 'f', 1).arg(ratio, 0, 'f', 3);
    qInfo("%s", qPrintable(report));
    QVERIFY2(ratio >= kLeastRatio, qPrintable(report));
}

QTEST_GUILESS_MAIN(tst_Fmax)
#include "tst_fmax.moc"
