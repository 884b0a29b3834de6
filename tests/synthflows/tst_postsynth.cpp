// Synthesis keeps the behaviour: a few configurations per language go
// through Yosys's synth_ice40 (the VHDL module through GHDL's synthesis
// first), and the netlist, with Yosys's iCE40 cell models (cells_sim.v), runs
// in Icarus on the same random two-clock vectors as the module itself
// (Icarus for the Verilog module, GHDL for the VHDL module). The vectors
// carry the reference model's dout for every cycle (tests/modgen/refmodel),
// leaving out what the module's behaviour leaves undefined; the bench checks
// dout twice per cycle, so the netlist and the module agree at every cycle.

#include "flowmodule.h"

#include "hdlfixture.h"
#include "refmodel.h"
#include "simconfigs.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using I = SimConfig::Init;

// Mixed widths both ways, depths that are not powers of two (with writes
// beyond them), both reset and read modes, power-up content for either port.
const std::vector<SimConfig> kConfigs = {
    {"ps_r4_np2_pipe_sync", 1000, 8, 250, 32, true, false, I::PortA, true, false},
    {"ps_w4_byp_async", 512, 32, 2048, 8, false, true},
    {"ps_r32_pipe_async", 64, 1, 2, 32, true, true, I::PortB, false, true},
    {"ps_eq9_np2_byp_sync", 600, 9, 600, 9, false, false, I::PortA, false, false},
};

const char* const kCellModels = "/usr/share/yosys/ice40/cells_sim.v";

} // namespace

class tst_PostSynth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void netlist_data();
    void netlist();
    void vhdlModule();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_yosys, m_ghdl, m_iverilog, m_vvp, m_models;
    QMap<QString, int> m_cycles;
};

void tst_PostSynth::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_yosys = QStandardPaths::findExecutable(QStringLiteral("yosys"));
    m_ghdl = QStandardPaths::findExecutable(QStringLiteral("ghdl"));
    m_iverilog = QStandardPaths::findExecutable(QStringLiteral("iverilog"));
    m_vvp = QStandardPaths::findExecutable(QStringLiteral("vvp"));
    const Flows::Run datdir =
        m_yosys.isEmpty() ? Flows::Run()
                          : Flows::runBounded(m_dir.path(), QStringLiteral("yosys-config"),
                                              {QStringLiteral("--datdir")}, 60, 1000);
    m_models = datdir.ok() ? datdir.output.trimmed() + QStringLiteral("/ice40/cells_sim.v")
                           : QString::fromLatin1(kCellModels);
    const QString dir = m_dir.path() + QLatin1Char('/');
    int index = 0;
    for (const SimConfig& config : kConfigs) {
        const QString name = QLatin1String(config.name);
        std::mt19937_64 random(777 + index++);
        const InitFile init = makeInitFile(config, random);
        QString initArgument;
        if (config.init != I::None) {
            QVERIFY(Flows::writeText(path(name + ".mi"), init.text));
            initArgument = name + QLatin1String(".mi");
        }
        for (bool verilog : {true, false}) {
            const QString failure = HdlFixture::generate(config, verilog, dir, initArgument);
            QVERIFY2(failure.isEmpty(), qPrintable(name + QLatin1String(": ") + failure));
        }
        int cycles = 0;
        QVERIFY(Flows::writeText(path(name + ".vec"), makeVectors(config, init, random, &cycles)));
        m_cycles[name] = cycles;
    }
}

void tst_PostSynth::netlist_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("vhdl");
    for (int i = 0; i < int(kConfigs.size()); ++i) {
        QTest::newRow(qPrintable(QStringLiteral("%1 Verilog").arg(kConfigs[i].name))) << i << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 VHDL").arg(kConfigs[i].name))) << i << true;
    }
}

void tst_PostSynth::netlist()
{
    QFETCH(int, index);
    QFETCH(bool, vhdl);
    const SimConfig& config = kConfigs[std::size_t(index)];
    const QString name = QLatin1String(config.name);
    if (m_yosys.isEmpty() || m_iverilog.isEmpty() || m_vvp.isEmpty())
        QSKIP("yosys or Icarus Verilog is not installed (tools/setup.sh installs them)");
    if (vhdl && m_ghdl.isEmpty())
        QSKIP("ghdl is not installed (tools/setup.sh installs it)");
    if (!QFileInfo::exists(m_models))
        QSKIP(qPrintable(QStringLiteral("no iCE40 cell models at %1").arg(m_models)));

    QString source = name + QLatin1String(".v");
    QString prefix;
    if (vhdl) {
        source = name + QLatin1String("_ghdl.v");
        const Flows::Run g = Flows::runBounded(
            m_dir.path(), m_ghdl,
            {"--synth", "--std=08", "--out=verilog", name + ".vhd", "-e", name}, 300, 4000,
            source);
        QVERIFY2(g.ok(), qPrintable(g.output));
        prefix = QStringLiteral("setattr -set ram_style \"block\" m:*; ");
    }
    const QString netlist = name + (vhdl ? QLatin1String("_vhd_ice40.v") : QLatin1String("_ice40.v"));
    const QString script = QStringLiteral("read_verilog -DSYNTHESIS %1; %2synth_ice40 -top %3; "
                                          "tee -q -o %3_stat.txt stat; write_verilog -noattr %4")
                               .arg(source, prefix, name, netlist);
    const Flows::Run y = Flows::runBounded(m_dir.path(), m_yosys, {"-q", "-p", script}, 300, 4000);
    QVERIFY2(y.ok(), qPrintable(y.output.right(3000)));
    // The netlist holds the memory in blocks, so that the blocks' model is what runs.
    const QHash<QString, int> cells =
        Flows::parseStat(Flows::readText(path(name + "_stat.txt"))).value(name);
    QVERIFY2(cells.value(QStringLiteral("SB_RAM40_4K")) > 0, "no SB_RAM40_4K in the netlist");

    // A memory without power-up content leaves the blocks' INIT parameters
    // undefined; the bitstream tools (nextpnr, icepack) write zeros for them,
    // which is the power-up content that the netlist is simulated with.
    QStringList lines = Flows::readText(path(netlist)).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.trimmed().startsWith(QLatin1String(".INIT_")))
            line.replace(QLatin1Char('x'), QLatin1Char('0'));
    const QString text = lines.join(QLatin1Char('\n'));
    QVERIFY(Flows::writeText(path(netlist), text.toUtf8()));

    QStringList compile = HdlFixture::icarusBenchArguments(config, name);
    compile.last() = netlist;
    // Port defaults in the cell models are SystemVerilog; without them the models are Verilog-2005.
    compile << QStringLiteral("-DNO_ICE40_DEFAULT_ASSIGNMENTS") << m_models;
    compile.replace(compile.indexOf(name + QLatin1String(".vvp")), netlist + QLatin1String(".vvp"));
    const Flows::Run built = Flows::runBounded(m_dir.path(), m_iverilog, compile, 300, 4000);
    QVERIFY2(built.ok(), qPrintable(built.output.right(3000)));
    const Flows::Run ran = Flows::runBounded(
        m_dir.path(), m_vvp, {netlist + ".vvp", QStringLiteral("+vectors=%1.vec").arg(name)}, 300,
        4000);
    const QString expected = QStringLiteral("RESULT errors=0 cycles=%1").arg(m_cycles[name]);
    QVERIFY2(ran.ok() && ran.output.contains(expected),
             qPrintable(QStringLiteral("expected \"%1\"\n%2").arg(expected, ran.output.right(3000))));

    // The module itself on the same vectors: Icarus for Verilog here, GHDL
    // for VHDL in vhdlModule().
    if (!vhdl) {
        const QStringList rtl = HdlFixture::icarusBenchArguments(config, name);
        QVERIFY(Flows::runBounded(m_dir.path(), m_iverilog, rtl, 300, 4000).ok());
        const Flows::Run r = Flows::runBounded(
            m_dir.path(), m_vvp, {name + ".vvp", QStringLiteral("+vectors=%1.vec").arg(name)},
            300, 4000);
        QVERIFY2(r.ok() && r.output.contains(expected), qPrintable(r.output.right(3000)));
    }
}

void tst_PostSynth::vhdlModule()
{
    if (m_ghdl.isEmpty())
        QSKIP("ghdl is not installed (tools/setup.sh installs it)");
    const QString top = HdlFixture::vhdlTopLevel(kConfigs, [&](const SimConfig& config) {
        return path(QLatin1String(config.name) + QLatin1String(".vec"));
    });
    QVERIFY(Flows::writeText(path(QStringLiteral("tb_all.vhd")), top.toUtf8()));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work08")));
    QStringList analyse = {"-a", "--std=08", "--workdir=work08",
                           QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/vector_text.vhd"),
                           QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/rsdp_tb_driver.vhd")};
    for (const SimConfig& config : kConfigs)
        analyse << QLatin1String(config.name) + QLatin1String(".vhd");
    analyse << QStringLiteral("tb_all.vhd");
    const Flows::Run a = Flows::runBounded(m_dir.path(), m_ghdl, analyse, 300, 4000);
    QVERIFY2(a.ok(), qPrintable(a.output.right(3000)));
    const Flows::Run r = Flows::runBounded(m_dir.path(), m_ghdl,
                                           {"--elab-run", "--std=08", "--workdir=work08", "tb_all"},
                                           300, 4000);
    QVERIFY2(r.ok(), qPrintable(r.output.right(3000)));
    for (const SimConfig& config : kConfigs) {
        const QString name = QLatin1String(config.name);
        const QString expected =
            QStringLiteral("%1 RESULT errors=0 cycles=%2").arg(name).arg(m_cycles[name]);
        QVERIFY2(r.output.contains(expected), qPrintable(r.output.right(3000)));
    }
}

QTEST_GUILESS_MAIN(tst_PostSynth)
#include "tst_postsynth.moc"
