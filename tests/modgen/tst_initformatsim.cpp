// Every initialization file format in a generated module: the same content
// given as .mi, .mem, .memb, Intel HEX, .mif and .coe gives the same Verilog
// and VHDL modules apart from the comment that names the file, and each
// Verilog module, simulated in Icarus, reads back that content and behaves
// as the reference model does; each format's VHDL modules run in GHDL.

#include "hdlfixture.h"
#include "testfiles.h"
#include "initformatwriters.h"
#include "refmodel.h"
#include "simconfigs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

using HdlFixture::describe;
using HdlFixture::run;
using InitFormats::Format;

// Builds the inputs once and then checks them from three sides. The setup step writes each
// configuration's initialization content in each format, generates a Verilog and a VHDL module
// from it, and saves one vector file per configuration with its cycle count. The tests only read
// these results: one compares module text against the .mi variant, the others compile and run the
// modules. Both simulators replay the same vector files, and a run passes only if it reports no
// errors and the recorded number of cycles.
Q_DECLARE_METATYPE(InitFormats::Format)

namespace {



// The module's text without the header line that names the initialization file.
QByteArray withoutInitName(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    // Matches the header wording of both languages. Dropping the lines also hides a wrong file
    // name, so sameModules checks that name separately.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& l) {
                                   return l.contains("Initialization:")
                                          || l.contains("Init file read:");
                               }),
                lines.end());
    return lines.join('\n');
}

// The configurations of the simulation table that have an initialization file.
std::vector<SimConfig> initConfigs()
{
    std::vector<SimConfig> configs;
    for (const SimConfig& config : simConfigs())
        if (config.init != SimConfig::Init::None)
            configs.push_back(config);
    return configs;
}

} // namespace

// Qt Test runs initTestCase first and skips the test functions if it fails, so they can rely on
// the files and m_cycles being complete. A slot ending in _data supplies the rows of the slot it
// is named after.
class TestInitFormatSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameModules_data() { addRows(); }
    void sameModules();
    void verilogSimulation_data() { addRows(); }
    void verilogSimulation();
    void vhdlSimulation_data();
    void vhdlSimulation();

private:
    static void addRows();
    // The trailing slash matters, since callers append file names directly. A directory per format
    // is needed because a configuration's modules have the same file names in each format.
    QString formatDir(Format format) const
    {
        return m_dir.filePath(InitFormats::extension(format)) + QLatin1Char('/');
    }

    QTemporaryDir m_dir;
    QMap<QString, int> m_cycles; // vectors per configuration
};

void TestInitFormatSim::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char* tool : {IVERILOG_EXE, VVP_EXE, GHDL_EXE})
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(tool)).isExecutable(),
                 qPrintable(QStringLiteral("tool not found: %1").arg(tool)));
    for (Format format : InitFormats::allFormats())
        QVERIFY(QDir().mkpath(formatDir(format)));
    int index = 0;
    for (const SimConfig& config : initConfigs()) {
        const QString name = QLatin1String(config.name);
        // A fixed seed per configuration makes runs repeatable. The same generator goes on to
        // makeVectors, so drawing from it in between, or reordering the table, changes the
        // stimulus.
        std::mt19937_64 random(7100 + index++);
        const InitFile init = makeInitFile(config, random);
        // Configurations without an initialization file are already filtered out, so anything
        // other than PortA takes port B's depth and width.
        const bool portA = config.init == SimConfig::Init::PortA;
        const qint64 depth = portA ? config.depthA : config.depthB;
        const qint64 width = portA ? config.widthA : config.widthB;
        for (Format format : InitFormats::allFormats()) {
            const QString file = name + QLatin1Char('.') + InitFormats::extension(format);
            // The .mi text is the reference model's own, with all its variety.
            const QByteArray text = format == Format::Mi
                                        ? init.text
                                        : InitFormats::write(format, depth, width, init.words);
            QVERIFY(writeFile(formatDir(format) + file, text));
            for (bool verilog : {true, false}) {
                const QString failure =
                    HdlFixture::generate(config, verilog, formatDir(format), file);
                QVERIFY2(failure.isEmpty(), qPrintable(file + QLatin1String(": ") + failure));
            }
        }
        int cycles = 0;
        // The vectors lie above the format directories because they depend on the configuration
        // alone.
        QVERIFY(writeFile(m_dir.filePath(name + QLatin1String(".vec")),
                          makeVectors(config, init, random, &cycles)));
        m_cycles[name] = cycles;
    }
    // The map is keyed by name, so duplicate names would count once. The minimum keeps a shrunken
    // table from passing with few or no rows.
    QVERIFY(m_cycles.size() >= 15);
}

// Makes one row per configuration and format pair: 15 configurations in 6 formats would give 90
// rows, each named configuration.extension.
void TestInitFormatSim::addRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Format>("format");
    for (const SimConfig& config : initConfigs())
        for (Format format : InitFormats::allFormats())
            QTest::addRow("%s.%s", config.name, qPrintable(InitFormats::extension(format)))
                << QString::fromLatin1(config.name) << format;
}

void TestInitFormatSim::sameModules()
{
    QFETCH(QString, name);
    QFETCH(Format, format);
    for (const char* suffix : {".v", ".vhd"}) {
        const QByteArray reference = readFile(formatDir(Format::Mi) + name + QLatin1String(suffix));
        const QByteArray module = readFile(formatDir(format) + name + QLatin1String(suffix));
        // Two unreadable files would both come back empty and compare as equal.
        QVERIFY(!reference.isEmpty() && !module.isEmpty());
        // For the .mi row the comparison below is of a file with itself, so this name check and
        // the one above are what that row tests.
        QVERIFY(module.contains(name.toLatin1() + '.' + InitFormats::extension(format).toLatin1()));
        QCOMPARE(withoutInitName(module), withoutInitName(reference));
    }
}

void TestInitFormatSim::verilogSimulation()
{
    QFETCH(QString, name);
    QFETCH(Format, format);
    const SimConfig* config = nullptr;
    for (const SimConfig& c : simConfigs())
        if (name == QLatin1String(c.name))
            config = &c;
    QVERIFY(config);
    const QString dir = formatDir(format);
    const QStringList compile = HdlFixture::icarusBenchArguments(*config, name);
    const HdlFixture::Run built = run(QStringLiteral(IVERILOG_EXE), compile, dir);
    QVERIFY2(built.exitCode == 0,
             qPrintable(describe(QStringLiteral(IVERILOG_EXE), compile, built)));
    const QStringList simulate = {name + QLatin1String(".vvp"),
                                  QStringLiteral("+vectors=%1").arg(m_dir.filePath(name + ".vec"))};
    const HdlFixture::Run ran = run(QStringLiteral(VVP_EXE), simulate, dir);
    // The cycle count proves that the bench consumed the whole vector file. With 500 vectors the
    // output must hold "RESULT errors=0 cycles=500", so a bench that stopped early fails even with
    // exit code 0.
    const QString expected = QStringLiteral("RESULT errors=0 cycles=%1").arg(m_cycles[name]);
    QVERIFY2(ran.exitCode == 0 && ran.output.contains(expected),
             qPrintable(QStringLiteral("expected \"%1\"\n").arg(expected)
                        + describe(QStringLiteral(VVP_EXE), simulate, ran)));
}

void TestInitFormatSim::vhdlSimulation_data()
{
    QTest::addColumn<Format>("format");
    for (Format format : InitFormats::allFormats())
        QTest::newRow(qPrintable(InitFormats::extension(format))) << format;
}

// All configurations of one format in one elaboration: a generated top
// level instantiates each module beside a driver that reads its vectors.
void TestInitFormatSim::vhdlSimulation()
{
    QFETCH(Format, format);
    const QString dir = formatDir(format);
    const std::vector<SimConfig> configs = initConfigs();
    const QString top = HdlFixture::vhdlTopLevel(configs, [&](const SimConfig& config) {
        return m_dir.filePath(QLatin1String(config.name) + QLatin1String(".vec"));
    });
    QStringList modules;
    for (const SimConfig& config : configs)
        modules << QLatin1String(config.name) + QLatin1String(".vhd");
    QVERIFY(writeFile(dir + QLatin1String("tb_all.vhd"), top.toUtf8()));
    // GHDL keeps its library files here and does not create the directory itself.
    QVERIFY(QDir(dir).mkpath(QStringLiteral("work")));
    // Analysis and elaboration must share these options, or the second command would not find the
    // units the first one stored.
    const QStringList common = {QStringLiteral("--std=08"), QStringLiteral("--workdir=work")};
    // Order counts: VHDL units must be analysed before those that use them, so the helper sources
    // and modules come before the top level.
    const QStringList analyse =
        QStringList{QStringLiteral("-a")} + common
        + QStringList{QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/vector_text.vhd"),
                      QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/rsdp_tb_driver.vhd")}
        + modules + QStringList{QStringLiteral("tb_all.vhd")};
    const HdlFixture::Run analysed = run(QStringLiteral(GHDL_EXE), analyse, dir);
    QVERIFY2(analysed.exitCode == 0,
             qPrintable(describe(QStringLiteral(GHDL_EXE), analyse, analysed)));
    const QStringList simulate =
        QStringList{QStringLiteral("--elab-run")} + common + QStringList{QStringLiteral("tb_all")};
    const HdlFixture::Run ran = run(QStringLiteral(GHDL_EXE), simulate, dir);
    QVERIFY2(ran.exitCode == 0, qPrintable(describe(QStringLiteral(GHDL_EXE), simulate, ran)));
    // Gathers each configuration without its own success line, so one run names all the failures
    // instead of stopping at the first.
    QStringList failures;
    for (const SimConfig& config : initConfigs()) {
        const QString name = QLatin1String(config.name);
        if (!ran.output.contains(
                QStringLiteral("%1 RESULT errors=0 cycles=%2").arg(name).arg(m_cycles[name])))
            failures << name;
    }
    QVERIFY2(failures.isEmpty(),
             qPrintable(QStringLiteral("failed in GHDL: %1\n%2")
                            .arg(failures.join(QLatin1String(", ")), ran.output.left(4000))));
}

// Supplies a main without a GUI application, so no display is needed. The moc include follows
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestInitFormatSim)
#include "tst_initformatsim.moc"
