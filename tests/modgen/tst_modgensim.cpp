// The generated modules in simulation: every configuration of the table is
// generated in Verilog and VHDL, simulated in Icarus and GHDL against the
// reference model's vectors, linted by Verilator and analysed by GHDL under
// VHDL-93 and VHDL-2008.

#include "hdlfixture.h"
#include "refmodel.h"
#include "simconfigs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using HdlFixture::describe;
using HdlFixture::run;

namespace {

// The table, and memories of 16384 words and more, so that a module form whose
// cost grows faster than its size shows here as a slow test.
const std::vector<SimConfig>& configs()
{
    using I = SimConfig::Init;
    // Built once and then constant, so the pointers and names that the tests take from it stay
    // valid for the whole run.
    static const std::vector<SimConfig> all = [] {
        std::vector<SimConfig> list = simConfigs();
        // 32768 * 8 = 16384 * 16 = 262144 bits, a width ratio of 2.
        list.push_back({"sdp_large_r2_pipe_async", 32768, 8, 16384, 16, true, true, I::PortA,
                        true, false});
        // A depth of 20000 is not a power of two, so the address range has unused codes at its
        // end. The members left out take their defaults.
        list.push_back({"sdp_large_np2_byp_sync", 20000, 16, 20000, 16, false, false});
        return list;
    }();
    return all;
}

} // namespace

class TestModGenSim : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests and makes the files they share. If it fails, Qt Test skips
    // them.
    void initTestCase();
    void verilogSimulation_data();
    void verilogSimulation();
    void verilatorLint_data();
    void verilatorLint();
    void vhdlAnalysis_data();
    void vhdlAnalysis();
    void vhdlSimulation();

private:
    void addConfigRows();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList vhdlModules() const;

    QTemporaryDir m_dir;
    // Filled by initTestCase; both simulations compare the cycle count they see with it.
    QMap<QString, int> m_cycles; // vectors per configuration
};

void TestModGenSim::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked first, so that a missing tool is named instead of appearing as a failed run for each
    // configuration.
    for (const char* tool : {IVERILOG_EXE, VVP_EXE, GHDL_EXE, VERILATOR_EXE})
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(tool)).isExecutable(),
                 qPrintable(QStringLiteral("tool not found: %1").arg(tool)));
    const QString dir = m_dir.path() + QLatin1Char('/');
    int index = 0;
    for (const SimConfig& config : configs()) {
        const QString name = QLatin1String(config.name);
        // The seed depends on the position in the table: a run can be repeated exactly, but
        // inserting a configuration changes the data of those after it. makeInitFile and
        // makeVectors draw from this one generator, so their order matters too.
        std::mt19937_64 random(20240 + index);
        const InitFile init = makeInitFile(config, random);
        QString initArgument;
        if (config.init != SimConfig::Init::None) {
            QFile mi(path(name + QLatin1String(".mi")));
            // The file closes at the end of this block, so its text is on disk before the
            // generator reads it.
            QVERIFY(mi.open(QIODevice::WriteOnly) && mi.write(init.text) == init.text.size());
            // Alternate relative (taken against -path) and absolute paths.
            initArgument = index % 2 == 0 ? name + QLatin1String(".mi") : mi.fileName();
        }
        for (bool verilog : {true, false}) {
            // Gives a description of the failure, or an empty string on success.
            const QString failure = HdlFixture::generate(config, verilog, dir, initArgument);
            QVERIFY2(failure.isEmpty(), qPrintable(name + QLatin1String(": ") + failure));
        }
        int cycles = 0;
        // The model starts from the same initialization content that the generated module loads,
        // and cycles receives the number of vectors.
        const QByteArray vectors = makeVectors(config, init, random, &cycles);
        QFile file(path(name + QLatin1String(".vec")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(vectors) == vectors.size());
        m_cycles[name] = cycles;
        ++index;
    }
    // Counts the table alone, without the two large memories, so that the table cannot shrink
    // unnoticed.
    QVERIFY(simConfigs().size() >= 25);
}

void TestModGenSim::addConfigRows()
{
    QTest::addColumn<QString>("name");
    // The name is also the stem of the file names and the key of m_cycles, so it must be unique in
    // the table.
    for (const SimConfig& config : configs())
        QTest::newRow(config.name) << QString::fromLatin1(config.name);
}

void TestModGenSim::verilogSimulation_data() { addConfigRows(); }

void TestModGenSim::verilogSimulation()
{
    QFETCH(QString, name);
    const SimConfig* config = nullptr;
    for (const SimConfig& c : configs())
        if (name == QLatin1String(c.name))
            config = &c;
    QVERIFY(config);
    // The compilation has to leave name.vvp in the temporary directory, where the next command
    // looks for it.
    const QStringList compile = HdlFixture::icarusBenchArguments(*config, name);
    const HdlFixture::Run built = run(QStringLiteral(IVERILOG_EXE), compile, m_dir.path());
    QVERIFY2(built.exitCode == 0,
             qPrintable(describe(QStringLiteral(IVERILOG_EXE), compile, built)));
    const QStringList simulate = {name + QLatin1String(".vvp"),
                                  QStringLiteral("+vectors=%1.vec").arg(name)};
    const HdlFixture::Run ran = run(QStringLiteral(VVP_EXE), simulate, m_dir.path());
    // The cycle count is part of the expected text, because a bench that stopped early would also
    // report no errors.
    const QString expected = QStringLiteral("RESULT errors=0 cycles=%1").arg(m_cycles[name]);
    QVERIFY2(ran.exitCode == 0 && ran.output.contains(expected),
             qPrintable(QStringLiteral("expected \"%1\"\n").arg(expected)
                        + describe(QStringLiteral(VVP_EXE), simulate, ran)));
}

void TestModGenSim::verilatorLint_data() { addConfigRows(); }

void TestModGenSim::verilatorLint()
{
    QFETCH(QString, name);
    const QStringList arguments = {QStringLiteral("--lint-only"), QStringLiteral("-Wall"),
                                   name + QLatin1String(".v")};
    const HdlFixture::Run lint = run(QStringLiteral(VERILATOR_EXE), arguments, m_dir.path());
    // Any output counts as a failure, so a warning is enough to fail a module.
    QVERIFY2(lint.exitCode == 0 && lint.output.trimmed().isEmpty(),
             qPrintable(describe(QStringLiteral(VERILATOR_EXE), arguments, lint)));
}

QStringList TestModGenSim::vhdlModules() const
{
    QStringList files;
    for (const SimConfig& config : configs())
        files << QLatin1String(config.name) + QLatin1String(".vhd");
    return files;
}

void TestModGenSim::vhdlAnalysis_data()
{
    QTest::addColumn<QString>("standard");
    QTest::newRow("VHDL-93") << QStringLiteral("93c");
    QTest::newRow("VHDL-2008") << QStringLiteral("08");
}

void TestModGenSim::vhdlAnalysis()
{
    QFETCH(QString, standard);
    // A work directory for each standard keeps the two analysis libraries apart.
    const QString work = QLatin1String("analysis") + standard;
    QVERIFY(QDir(m_dir.path()).mkpath(work));
    const QStringList arguments =
        QStringList{QStringLiteral("-a"), QLatin1String("--std=") + standard,
                    QLatin1String("--workdir=") + work}
        + vhdlModules();
    const HdlFixture::Run analysis = run(QStringLiteral(GHDL_EXE), arguments, m_dir.path());
    // GHDL can warn and still exit with 0, hence the second condition.
    QVERIFY2(analysis.exitCode == 0 && analysis.output.trimmed().isEmpty(),
             qPrintable(describe(QStringLiteral(GHDL_EXE), arguments, analysis)));
}

// All configurations in one elaboration: a generated top level instantiates
// each module beside a driver that reads its vectors.
void TestModGenSim::vhdlSimulation()
{
    const QString top = HdlFixture::vhdlTopLevel(configs(), [&](const SimConfig& config) {
        return path(QLatin1String(config.name) + QLatin1String(".vec"));
    });
    QFile file(path(QStringLiteral("tb_all.vhd")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(top.toUtf8()) > 0);
    // Closed by hand because the object lives until the end of the function, and GHDL must find
    // the complete text before that.
    file.close();

    const QString work = QStringLiteral("simulation08");
    QVERIFY(QDir(m_dir.path()).mkpath(work));
    // Shared by both commands: the elaboration finds the analysed units just if the standard and
    // work directory are the same.
    const QStringList common = {QStringLiteral("--std=08"), QLatin1String("--workdir=") + work};
    // GHDL analyses the files in the order given, and a unit must be known before another uses it.
    // The top level therefore comes last, after the driver and the modules it instantiates.
    const QStringList analyse =
        QStringList{QStringLiteral("-a")} + common
        + QStringList{QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/vector_text.vhd"),
                      QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/rsdp_tb_driver.vhd")}
        + vhdlModules() + QStringList{QStringLiteral("tb_all.vhd")};
    const HdlFixture::Run analysed = run(QStringLiteral(GHDL_EXE), analyse, m_dir.path());
    QVERIFY2(analysed.exitCode == 0,
             qPrintable(describe(QStringLiteral(GHDL_EXE), analyse, analysed)));
    const QStringList simulate =
        QStringList{QStringLiteral("--elab-run")} + common + QStringList{QStringLiteral("tb_all")};
    const HdlFixture::Run ran = run(QStringLiteral(GHDL_EXE), simulate, m_dir.path());
    QVERIFY2(ran.exitCode == 0, qPrintable(describe(QStringLiteral(GHDL_EXE), simulate, ran)));

    // Collected rather than checked one by one, so that a single costly run reports every
    // configuration that failed.
    QStringList failures;
    for (const SimConfig& config : configs()) {
        const QString name = QLatin1String(config.name);
        const QString expected =
            QStringLiteral("%1 RESULT errors=0 cycles=%2").arg(name).arg(m_cycles[name]);
        if (!ran.output.contains(expected)) {
            // The multiline option lets ^ and $ match at each line of the output. These lines
            // serve the warning; the verdict was already made by the search above.
            const QRegularExpression lines(QStringLiteral("^.*%1 (RESULT|MISMATCH).*$")
                                               .arg(QRegularExpression::escape(name)),
                                           QRegularExpression::MultilineOption);
            QStringList seen;
            for (auto it = lines.globalMatch(ran.output); it.hasNext();)
                seen << it.next().captured(0);
            qWarning().noquote() << QStringLiteral("expected \"%1\", got:\n  %2")
                                        .arg(expected, seen.isEmpty()
                                                           ? QStringLiteral("nothing")
                                                           : seen.join(QLatin1String("\n  ")));
            failures << name;
        }
    }
    QVERIFY2(failures.isEmpty(),
             qPrintable(QStringLiteral("%1 configurations failed in GHDL: %2")
                            .arg(failures.size())
                            .arg(failures.join(QLatin1String(", ")))));
}

QTEST_GUILESS_MAIN(TestModGenSim)
#include "tst_modgensim.moc"
