// ipgen testbench through the real binary: for a table of instances, the bench
// written beside the generated module passes in Icarus Verilog and in GHDL
// (VHDL-2008 and VHDL-93), whatever the format of its initialization file;
// against a module with a deliberate fault it prints the mismatch and ends
// with a non-zero status; and every wrong command line and bad instance is
// refused with its reason and no bench written.
#include "ipgenprocess.h"
#include "testfiles.h"
#include "toolrun.h"

#include "initformatwriters.h"
#include "refmodel.h"
#include "simconfigs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <optional>
#include <random>

#include <sys/stat.h>

namespace {

// A mismatch line of the bench.
const QRegularExpression kMismatch(QStringLiteral(
    "^FAIL: phase ([a-z/ -]+) \\(([^)]*)\\), clka cycle \\d+, clkb cycle \\d+, "
    "(at|before|after) [^,]+, address (\\d+|-), expected [0-9a-f]+, got [0-9a-fxz]+; "
    "inputs din [0-9a-fxz]+ ada \\d+ cea [01xz] reseta [01xz] adb \\d+ ceb [01xz] "
    "oce [01xz] resetb [01xz]$"));

// The tool is given as a path, and QFileInfo looks only there: a bare command name would be taken
// against the working directory, not searched for in PATH. A path that is empty or names nothing
// executable gives false, and the tests then skip their rows.
bool found(const char* tool)
{
    return QFileInfo(QString::fromLocal8Bit(tool)).isExecutable();
}

// One simulator together with the language standard it runs. GHDL counts twice because the same
// VHDL files have to pass under both standards.
enum class Sim { Icarus, Ghdl08, Ghdl93 };

// The simulators a bench of the language runs in.
QList<Sim> simulators(bool verilog)
{
    // A Verilog row therefore makes one simulation and a VHDL row two, one after the other in the
    // same directory.
    return verilog ? QList<Sim>{Sim::Icarus} : QList<Sim>{Sim::Ghdl08, Sim::Ghdl93};
}

// Compiles the module and the bench in dir and runs the bench; the result of
// the run (or of the failed compile step).
ToolRun simulate(Sim sim, const QString& name, const QString& dir)
{
    // The order matters: the last step is the one that runs the bench, and everything before it
    // counts as a compile step in the loop below.
    QList<QPair<QString, QStringList>> steps;
    if (sim == Sim::Icarus) {
        steps.append({QStringLiteral(IVERILOG_EXE),
                      {"-g2005", "-o", name + "_tb.vvp", name + ".v", name + "_tb.v"}});
        // With -n, vvp treats $stop as $finish, so a bench that stops cannot leave the test
        // waiting at an interactive prompt.
        steps.append({QStringLiteral(VVP_EXE), {"-n", name + "_tb.vvp"}});
    } else {
        // GHDL keeps a separate work library file for each standard, so the VHDL-2008 and VHDL-93
        // runs can share one directory without reading each other's units.
        const QString std = sim == Sim::Ghdl08 ? QStringLiteral("--std=08")
                                               : QStringLiteral("--std=93");
        // GHDL analyses the files in the order given, so the module's entity is in the work
        // library before the bench that instantiates it is read.
        steps.append({QStringLiteral(GHDL_EXE), {"-a", std, name + ".vhd", name + "_tb.vhd"}});
        steps.append({QStringLiteral(GHDL_EXE), {"--elab-run", std, name + "_tb"}});
    }
    ToolRun run;
    for (int i = 0; i < steps.size(); ++i) {
        run = runTool(steps[i].first, steps[i].second, dir);
        // Only a failure before the last step is turned into a compile failure. The last step's
        // exit code is returned unchanged, because it is the bench's own verdict.
        if (run.exitCode != 0 && i + 1 < steps.size()) {
            // The full command line goes in front of the output, so that the failure message tells
            // which step broke.
            run.all = steps[i].first + ' ' + steps[i].second.join(' ') + ": " + run.all;
            // The value is negative on purpose of the callers: detectsFaults() and
            // coverageShortfall() ask for exitCode > 0, so a patched file that no longer compiles
            // is not mistaken for a bench that found a fault.
            run.exitCode = -2; // compile step failed
            return run;
        }
    }
    return run;
}

// The bench's own lines of a passing run: the coverage line, then "PASS".
bool passed(const ToolRun& run)
{
    // Other lines may come before these two, since a simulator can print messages of its own, but
    // nothing may follow "PASS". Empty lines are dropped first, so a trailing line end does not
    // matter. "FAIL" anywhere in the output overrides a closing "PASS".
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.size() >= 2 && lines.last() == QLatin1String("PASS")
           && lines[lines.size() - 2].startsWith(QLatin1String("coverage: clka "))
           && !run.out.contains(QLatin1String("FAIL"));
}

// Returns bytes because QVERIFY2 takes a const char*, to which QByteArray converts implicitly.
QByteArray describeRun(const ToolRun& run)
{
    // The simulator's output is substituted last, so a percent sign and digit inside it are not
    // taken for a placeholder.
    return QStringLiteral("exit %1\n%2").arg(run.exitCode).arg(run.all).toLocal8Bit();
}

// The instance file of config in the given language, and its initialization
// file when it has one: the content of makeInitFile() as .mi text, or in
// `format` when it is given.
bool writeInstance(const SimConfig& config, bool verilog, const QString& dir,
                   std::optional<InitFormats::Format> format = std::nullopt)
{
    const QByteArray name(config.name);
    // The text is kept open until the end of the function: the keys of an initialization file are
    // appended to it before it is written.
    QByteArray ipc = simInstanceText(config, verilog, "MX40-CS256-C6");
    if (config.init != SimConfig::Init::None) {
        // The generator starts from the same seed on each call, so two calls with the same config
        // yield the same words. initFormats() depends on this when it compares the bench of one
        // format with that of the .mi file.
        std::mt19937_64 random(11);
        const InitFile init = makeInitFile(config, random);
        // The file is written in the shape of the port it is meant for. For a memory of 64 x 8 on
        // port A and 16 x 32 on port B, a port A file has depth 64 and width 8, a port B file
        // depth 16 and width 32.
        const bool portA = config.init == SimConfig::Init::PortA;
        const QByteArray text =
            format ? InitFormats::write(*format, portA ? config.depthA : config.depthB,
                                        portA ? config.widthA : config.widthB, init.words)
                   : init.text;
        // The extension is more than a label: the generator and the bench tell the format of the
        // file by it.
        const QByteArray file =
            name + '.' + (format ? InitFormats::extension(*format).toLatin1() : "mi");
        if (!writeFile(QDir(dir).filePath(QString::fromLatin1(file)), text))
            return false;
        // The name is written without a directory, so it is resolved against the directory of the
        // instance, where the file was just put. Being appended, both keys fall into the last
        // section of the instance text.
        ipc += "MEM_FILE=" + file + "\n";
        // 65 selects port A and 66 port B. It has to agree with the port whose depth and width
        // shaped the file above.
        ipc += QByteArray("DIMENSION_MATCH=")
               + (config.init == SimConfig::Init::PortA ? "65" : "66") + "\n";
    }
    return writeFile(QDir(dir).filePath(QString::fromLatin1(name + ".ipc")), ipc);
}

// A deliberate fault: text of the generated module and what replaces it.
struct Fault {
    // This text must occur in the generated module word for word, and detectsFaults() fails if it
    // does not. A change in the wording or the indentation of the generator's output therefore
    // needs a change here. Every occurrence is replaced.
    const char* verilogText;
    const char* verilogFault;
    // The VHDL pair makes the same fault as the Verilog pair, so that one row of the table serves
    // both languages.
    const char* vhdlText;
    const char* vhdlFault;
};

// With RATIO 4 and WIDTH_A 8, word i = 0 belongs in bits 7..0 of the read data. The fault puts it
// at (4 - 1 - 0) * 8 = 24, that is in bits 31..24, and word 3 in bits 7..0.
const Fault kReversedWords = {
    "read_data[i*WIDTH_A +: WIDTH_A] <=", "read_data[(RATIO-1-i)*WIDTH_A +: WIDTH_A] <=",
    "read_data((i + 1) * WIDTH_A - 1 downto i * WIDTH_A) <=",
    "read_data((RATIO - i) * WIDTH_A - 1 downto (RATIO - 1 - i) * WIDTH_A) <="};
// The same reversal on the write side: with RATIO 4 and WIDTH_B 8, the first narrow word takes din
// bits 31..24 instead of 7..0.
const Fault kWrittenWordsReversed = {
    "<= din[i*WIDTH_B +: WIDTH_B];", "<= din[(RATIO-1-i)*WIDTH_B +: WIDTH_B];",
    "din((i + 1) * WIDTH_B - 1 downto i * WIDTH_B);",
    "din((RATIO - i) * WIDTH_B - 1 downto (RATIO - 1 - i) * WIDTH_B);"};
// The Verilog call stays in place behind a condition that is never true, so the module still
// compiles and still refers to INIT_FILE. The VHDL memory starts as all zeros instead of with the
// file's content.
const Fault kInitIgnored = {"$readmemh(INIT_FILE, mem);", "if (0) $readmemh(INIT_FILE, mem);",
                            "variable mem : mem_t := power_up;",
                            "variable mem : mem_t := (others => (others => '0'));"};
// The output is taken from read_data, ahead of the out_data register, so each word appears a clock
// too early.
const Fault kShortLatency = {"assign dout = out_data;", "assign dout = read_data;",
                             "dout <= out_data;", "dout <= read_data;"};
// The condition is replaced by a constant rather than removed, which keeps the if chain around it
// valid. The VHDL text leaves out the leading keyword and so matches after "if" as well as after
// "elsif".
const Fault kOceIgnored = {"else if (oce)", "else if (1'b1)", "oce = '1' then", "true then"};
// Without resetb in the sensitivity list, the Verilog reset takes effect only at a clock edge. The
// VHDL variant adds the edge to the condition instead. Its text runs over a line end and includes
// the indentation of the next line.
const Fault kResetNotAtOnce = {"always @(posedge clkb or posedge resetb)", "always @(posedge clkb)",
                               "if resetb = '1' then\n            read_data",
                               "if resetb = '1' and rising_edge(clkb) then\n            read_data"};
// The read register now loads on each clock edge outside reset, where it should hold its value
// while ceb is low.
const Fault kReadEnableIgnored = {"else if (ceb)", "else if (1'b1)", "elsif ceb = '1'",
                                  "elsif true"};
// The parenthesis of the Verilog text is left open, so whatever follows cea in the condition is
// kept and only the enable itself is lost.
const Fault kWriteEnableIgnored = {"if (cea", "if (1'b1", "if cea = '1'", "if true"};

} // namespace

// Qt Test carries the columns of a data table in QVariant, which needs these declarations for
// addColumn() and QFETCH. They stand outside the unnamed namespace because the macro specialises a
// template of Qt's own.
Q_DECLARE_METATYPE(SimConfig)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(InitFormats::Format)

class tst_Testbench : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() first and then the slots in the order of declaration. A slot
    // ending in _data fills the table for the slot of the same name without that ending, which
    // then runs once per row.
    void initTestCase();
    void passes_data();
    void passes();
    void initFormats_data();
    void initFormats();
    void detectsFaults_data();
    void detectsFaults();
    void options();
    void refused_data();
    void refused();
    void keptWithoutForce();
    void coverageShortfall();
    void staleInitFile();
    void modFileLineEnds();
    void secondCore();

private:
    // A fresh directory with the instance generated for config; empty on failure
    // (after a failed check).
    QString generated(const SimConfig& config, bool verilog,
                      std::optional<InitFormats::Format> format = std::nullopt);
    // Icarus needs both of its programs, the compiler and the vvp runtime; GHDL does both jobs
    // with one.
    bool haveSimulator(bool verilog) const
    {
        return verilog ? found(IVERILOG_EXE) && found(VVP_EXE) : found(GHDL_EXE);
    }

    // Holds the directories of all cases. Qt removes it with its content when the test object is
    // destroyed, so nothing in it outlives the run.
    QTemporaryDir m_tmp;
    // Number of the last case directory. It only counts up, so rows that use the same instance
    // name never share files.
    int m_dirs = 0;
};

void tst_Testbench::initTestCase()
{
    // A failure here ends the whole run, since Qt Test does not go on after a failed
    // initTestCase().
    QVERIFY(m_tmp.isValid());
}

// Goes through the steps a user would take: write the instance file, generate the module from it,
// then ask for the bench. Problems are reported with qWarning and an empty string, because QVERIFY
// returns without a value and cannot be used in a function that returns one. Callers must check
// the result with isEmpty() before they use the path.
QString tst_Testbench::generated(const SimConfig& config, bool verilog,
                                 std::optional<InitFormats::Format> format)
{
    // The counter goes up before it is used, so the first directory is case1.
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("case%1").arg(++m_dirs));
    if (!QDir().mkpath(dir) || !writeInstance(config, verilog, dir, format)) {
        qWarning("cannot write the instance in %s", qPrintable(dir));
        return QString();
    }
    const QString ipc = QDir(dir).filePath(QLatin1String(config.name) + QStringLiteral(".ipc"));
    // This writes the module and the mod file that the testbench command later compares with the
    // instance file.
    const IpgenRun regenerate = runIpgen({QStringLiteral("regenerate"), ipc, "--force"});
    if (regenerate.exitCode != 0 || regenerate.crashed) {
        qWarning("regenerate failed: %s", describe(regenerate).constData());
        return QString();
    }
    const QString benchPath = QDir(dir).filePath(QLatin1String(config.name)
                                                 + (verilog ? "_tb.v" : "_tb.vhd"));
    // The bench is an extra output: generating the instance does not write it.
    if (QFileInfo::exists(benchPath) || regenerate.out.contains(QLatin1String("_tb."))) {
        qWarning("regenerate wrote a test bench: %s", describe(regenerate).constData());
        return QString();
    }
    // No --force is given: the check above has made sure that no bench exists yet, so the command
    // has nothing to replace.
    const IpgenRun bench = runIpgen({QStringLiteral("testbench"), ipc});
    // Nothing but the bench is written, and it says so.
    if (bench.exitCode != 0 || bench.crashed
        || bench.outLines() != QStringList{QStringLiteral("wrote: ") + benchPath}
        || !bench.err.isEmpty() || !QFileInfo(benchPath).isFile()) {
        // The output of ipgen is logged here because the caller sees only the empty string.
        qWarning("testbench failed: %s", describe(bench).constData());
        return QString();
    }
    return dir;
}

void tst_Testbench::passes_data()
{
    // The columns must be added in the order in which the rows stream their values, here config
    // and then verilog.
    QTest::addColumn<SimConfig>("config");
    QTest::addColumn<bool>("verilog");
    std::vector<SimConfig> table = simConfigs();
    // 2^14 words with an initialization file of as many words.
    table.push_back({"tb_big_r4_pipe_async", 16384, 16, 4096, 64, true, true,
                     SimConfig::Init::PortA, true, false});
    // Both ports have to describe the same storage: 4096 * 64 and 16384 * 16 are both 262144 bits.
    // This instance is the mirror of the one above, with the wide port writing and the file loaded
    // through port B.
    table.push_back({"tb_big_w4_byp_sync", 4096, 64, 16384, 16, false, false,
                     SimConfig::Init::PortB, false, true});
    for (const SimConfig& config : table) {
        // Each config gives two rows, one per language, so a missing simulator skips only the rows
        // of its own language.
        QTest::newRow(qPrintable(QStringLiteral("%1 Verilog").arg(config.name))) << config << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 VHDL").arg(config.name))) << config << false;
    }
}

void tst_Testbench::passes()
{
    QFETCH(SimConfig, config);
    QFETCH(bool, verilog);
    if (!haveSimulator(verilog))
        QSKIP(verilog ? "Icarus Verilog (iverilog, vvp) not found" : "GHDL not found");
    // Generation is repeated for each row in a directory of its own, so no row sees what another
    // has compiled.
    const QString dir = generated(config, verilog);
    QVERIFY(!dir.isEmpty());
    const QString name = QLatin1String(config.name);
    const QList<Sim> sims = simulators(verilog);
    for (Sim sim : sims) {
        const ToolRun run = simulate(sim, name, dir);
        // The exit code and the printed lines are checked separately: a bench that ends early with
        // status 0 but without its coverage line and "PASS" must not count as passed.
        QVERIFY2(run.exitCode == 0, describeRun(run));
        QVERIFY2(passed(run), describeRun(run));
    }
}

void tst_Testbench::initFormats_data()
{
    // The bench reads the initialization file as the generator does, in the
    // format its extension names: the same content as .mem, .memb, Intel HEX,
    // .mif and .coe gives the bench of the .mi file, and it passes.
    QTest::addColumn<SimConfig>("config");
    QTest::addColumn<bool>("verilog");
    QTest::addColumn<InitFormats::Format>("format");
    using F = InitFormats::Format;
    using I = SimConfig::Init;
    // 64 words of 8 bits on port A against 16 words of 32 bits on port B, 512 bits either way,
    // with the file in port A's shape.
    const SimConfig wideRead{"tb_fmt_r4", 64, 8, 16, 32, true, false, I::PortA, true, true};
    // 16 * 12 = 64 * 3 = 192 bits. The file holds port B's words of 3 bits, which fill no whole
    // hex digit or byte, so the formats are also tried on a width that does not match their own
    // units.
    const SimConfig wideWrite{"tb_fmt_w4", 16, 12, 64, 3, false, true, I::PortB, false, false};
    // A .coe vector has no address jumps: it holds the words between as
    // zeros, which the bench then lists too. Words from address 0 on keep the
    // comparison with the .mi bench exact.
    const SimConfig wideReadDense{"tb_fmt_r4", 64, 8, 16, 32, true, false, I::PortA, true, false};
    // Every format except .memb is tried on both ports, and the two ports of a format use
    // different languages. That covers the combinations without a row for each one.
    const struct {
        const char* name;
        F format;
        SimConfig config;
        bool verilog;
    } rows[] = {
        {".mem, port A, Verilog", F::Mem, wideRead, true},
        {".mem, port B, VHDL", F::Mem, wideWrite, false},
        {".memb, port B, Verilog", F::Memb, wideWrite, true},
        {"Intel HEX, port A, VHDL", F::IntelHex, wideRead, false},
        {"Intel HEX, port B, Verilog", F::IntelHex, wideWrite, true},
        {".mif, port A, Verilog", F::Mif, wideRead, true},
        {".mif, port B, VHDL", F::Mif, wideWrite, false},
        {".coe, port A, VHDL", F::Coe, wideReadDense, false},
        {".coe, port B, Verilog", F::Coe, wideWrite, true},
    };
    // The values must follow the order of the columns above: config, verilog, format.
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.config << row.verilog << row.format;
}

void tst_Testbench::initFormats()
{
    QFETCH(SimConfig, config);
    QFETCH(bool, verilog);
    QFETCH(InitFormats::Format, format);
    if (!haveSimulator(verilog))
        QSKIP(verilog ? "Icarus Verilog (iverilog, vvp) not found" : "GHDL not found");
    // The two calls use the same config, so the instances have the same name and the same words.
    // They differ only in the format of the initialization file and in the directory.
    const QString dir = generated(config, verilog, format);
    QVERIFY(!dir.isEmpty());
    const QString miDir = generated(config, verilog);
    QVERIFY(!miDir.isEmpty());
    const QString name = QLatin1String(config.name);
    const QString bench = name + (verilog ? "_tb.v" : "_tb.vhd");
    const QByteArray text = readFile(QDir(dir).filePath(bench));
    // Two empty texts would compare equal below, so an empty bench has to be ruled out first.
    QVERIFY(!text.isEmpty());
    // The comparison is byte for byte. It also means that the bench must not mention the name or
    // the extension of the file it was made from.
    QVERIFY2(text == readFile(QDir(miDir).filePath(bench)),
             "the bench differs from that of the same content in a .mi file");
    const QList<Sim> sims = simulators(verilog);
    for (Sim sim : sims) {
        // Only the instance with the format under test is simulated; the .mi instance serves for
        // the comparison alone.
        const ToolRun run = simulate(sim, name, dir);
        QVERIFY2(run.exitCode == 0, describeRun(run));
        QVERIFY2(passed(run), describeRun(run));
    }
}

void tst_Testbench::detectsFaults_data()
{
    QTest::addColumn<SimConfig>("config");
    QTest::addColumn<bool>("verilog");
    QTest::addColumn<Fault>("fault");
    using I = SimConfig::Init;
    // RATIO is 32 / 8 = 4 here, so reversing the words changes the data. With equal widths RATIO
    // would be 1 and the patched index the same as the original. The initialization file is there
    // for the row that ignores it.
    const SimConfig wideRead{"tb_fault_r4", 64, 8, 16, 32, true, false, I::PortA, true, false};
    // The mirrored case, again with a ratio of 4 but with the wide port writing. Fields left out
    // at the end take the defaults of SimConfig, so no initialization file is asked for.
    const SimConfig wideWrite{"tb_fault_w4", 16, 32, 64, 8, false, true};
    // Pipeline read mode, so that the module has the out_data register and the oce enable that two
    // of the faults patch.
    const SimConfig pipeAsync{"tb_fault_async", 32, 8, 32, 8, true, true};
    const SimConfig bypass{"tb_fault_bypass", 48, 5, 48, 5, false, false};
    // The reset has to be asynchronous here, since the text that the fault replaces, an always
    // block sensitive to posedge resetb, belongs to that form of the module.
    const SimConfig bypassAsync{"tb_fault_byp_async", 32, 8, 32, 8, false, true};
    // Each fault is paired with a config whose module contains the text to patch; moving a fault
    // to another config can make the row fail before it reaches a simulator.
    const struct {
        const char* name;
        SimConfig config;
        Fault fault;
    } rows[] = {
        {"port B words reversed", wideRead, kReversedWords},
        {"port A words reversed", wideWrite, kWrittenWordsReversed},
        {"initialization file ignored", wideRead, kInitIgnored},
        {"pipeline latency one short", pipeAsync, kShortLatency},
        {"oce ignored", pipeAsync, kOceIgnored},
        {"async reset waits for the clock", bypassAsync, kResetNotAtOnce},
        {"ceb ignored", bypass, kReadEnableIgnored},
        {"cea ignored", bypass, kWriteEnableIgnored},
    };
    // Eight faults in two languages make 16 rows.
    for (const auto& row : rows) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Verilog").arg(row.name)))
            << row.config << true << row.fault;
        QTest::newRow(qPrintable(QStringLiteral("%1, VHDL").arg(row.name)))
            << row.config << false << row.fault;
    }
}

void tst_Testbench::detectsFaults()
{
    QFETCH(SimConfig, config);
    QFETCH(bool, verilog);
    QFETCH(Fault, fault);
    if (!haveSimulator(verilog))
        QSKIP(verilog ? "Icarus Verilog (iverilog, vvp) not found" : "GHDL not found");
    // The bench is written before the module is patched, so it checks against the behaviour of the
    // intact module.
    const QString dir = generated(config, verilog);
    QVERIFY(!dir.isEmpty());
    const QString name = QLatin1String(config.name);
    const QString module = QDir(dir).filePath(name + (verilog ? ".v" : ".vhd"));
    QByteArray text = readFile(module);
    // The column picks the pair of the row's language; the other pair is not looked at.
    const QByteArray from = verilog ? fault.verilogText : fault.vhdlText;
    const QByteArray to = verilog ? fault.verilogFault : fault.vhdlFault;
    // Without this check a text that no longer matches would leave the module intact, and the
    // failure would then look like a bench that misses faults.
    QVERIFY2(text.contains(from), "the generated module does not hold the text to patch: " + from);
    text.replace(from, to);
    QVERIFY(writeFile(module, text));

    const QRegularExpression mismatch(kMismatch);
    const QList<Sim> sims = simulators(verilog);
    for (Sim sim : sims) {
        const ToolRun run = simulate(sim, name, dir);
        // Status 0 would mean that the fault went unnoticed, and -2 that the patched module did
        // not compile. Neither counts as detection.
        QVERIFY2(run.exitCode > 0, describeRun(run));
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The mismatch has to be the very first line printed, with all of its fields in the form
        // of kMismatch, so that a user finds the phase, the address and the inputs at once.
        QVERIFY2(!lines.isEmpty() && mismatch.match(lines.first()).hasMatch(), describeRun(run));
        // Exactly one line with "FAIL" shows that the bench stops at the first mismatch instead of
        // repeating it for later cycles.
        QVERIFY2(lines.filter(QStringLiteral("FAIL")).size() == 1, describeRun(run));
        QVERIFY2(!lines.contains(QStringLiteral("PASS")), describeRun(run));
        // Icarus must print nothing beside the mismatch line. For GHDL the number of lines is left
        // open.
        if (sim == Sim::Icarus)
            QCOMPARE(lines.size(), 1);
    }
}

void tst_Testbench::options()
{
    // --cycles and --seed reach the bench as the defaults of its parameters;
    // without them, the defaults are 5000 cycles and seed 1.
    const SimConfig config{"tb_options", 32, 8, 32, 8, true, false};
    const QString dir = generated(config, true);
    QVERIFY(!dir.isEmpty());
    const QString ipc = QDir(dir).filePath(QStringLiteral("tb_options.ipc"));
    const QString bench = QDir(dir).filePath(QStringLiteral("tb_options_tb.v"));
    // --force is needed because generated() has already written a bench with the defaults. The
    // seed is the largest that the option takes, the upper end of the range quoted in
    // refused_data().
    const IpgenRun run =
        runIpgen({"testbench", ipc, "--cycles", "321", "--seed", "2147483647", "--force"});
    QVERIFY2(run.exitCode == 0, describe(run));
    const QByteArray text = readFile(bench);
    QVERIFY(text.contains("parameter CYCLES = 321;"));
    QVERIFY(text.contains("parameter SEED = 2147483647;"));
    // Leaving out --cycles must bring back 5000, not the 321 of the run before: the options of one
    // run are not carried over to the next.
    const IpgenRun again = runIpgen({"testbench", ipc, "--seed", "5", "--force"});
    QVERIFY2(again.exitCode == 0, describe(again));
    QVERIFY(readFile(bench).contains("parameter SEED = 5;"));
    QVERIFY(readFile(bench).contains("parameter CYCLES = 5000;"));
}

void tst_Testbench::refused_data()
{
    // What to do to a good Verilog instance "inst", steps separated by ";":
    // "rm FILE", "mkdir DIR", "fifo FILE", "spoil FILE" (a line of text in place of its content),
    // "mod LINE" (a line added to the mod file), "cut FILE" (its last line removed) or "KEY=VALUE" in the .ipc (no value: no key).
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args"); // after "testbench"; "IPC" is the instance file
    // Wrong command lines end with 2; a problem with the instance or its files ends with 1.
    QTest::addColumn<int>("exitCode");
    // Only a part of the output has to match, so an entry may stop where the rest of the wording
    // does not matter.
    QTest::addColumn<QString>("message");  // on standard error; "IPC" and "DIR" replaced

    // Shared by the two --cycles rows, which add the rejected value to it.
    const QString rule = QStringLiteral("--cycles: expected a whole number from 1 to 1000000000");
    QTest::newRow("no file") << "" << QStringList() << 2
                             << "'testbench' needs the instance file (FILE.ipc)";
    QTest::newRow("two files") << "" << QStringList{"IPC", "IPC"} << 2
                               << "'testbench' takes one instance file";
    QTest::newRow("cycles 0") << "" << QStringList{"IPC", "--cycles", "0"} << 2
                              << rule + ", got '0'";
    QTest::newRow("cycles not a number") << "" << QStringList{"IPC", "--cycles", "1e3"} << 2
                                         << rule + ", got '1e3'";
    QTest::newRow("seed negative")
        << "" << QStringList{"IPC", "--seed", "-1"} << 2
        << "--seed: expected a whole number from 0 to 2147483647, got '-1'";
    QTest::newRow("option of another command") << "" << QStringList{"IPC", "--all-devices"} << 2
                                               << "--all-devices belongs to 'estimate' only";
    QTest::newRow("no such file") << "" << QStringList{"DIR/none.ipc"} << 1
                                  << "DIR/none.ipc: no such file";
    // The instance's core reads the instance file in its dialog and says what
    // it makes of it.
    QTest::newRow("wrong version")
        << "version=2.0" << QStringList{"IPC"} << 1
        << "IPC: no test bench: the IP core RAM_SDP refused the instance file: Error: This "
           "version of specified IP Config file is incompatible";
    QTest::newRow("another core") << "type=FIFO" << QStringList{"IPC"} << 1
                                  << "IPC: type 'FIFO' names no loaded IP core (loaded: RAM_SDP)";
    // The message names both the bad text and the value that the dialog would silently use in its
    // place.
    QTest::newRow("bad depth") << "Config/DEPTH_A=12x" << QStringList{"IPC"} << 1
                               << "IPC: DEPTH_A=12x: not a whole decimal number; the dialog "
                                  "would read 2";
    // Nothing after the equals sign makes refused() remove the key from the file altogether.
    QTest::newRow("missing width") << "Config/WIDTH_B=" << QStringList{"IPC"} << 1
                                   << "IPC: WIDTH_B: missing; the dialog would read 1";
    QTest::newRow("bad language") << "Config/LANG=2" << QStringList{"IPC"} << 1
                                  << "IPC: LANG=2: not an item index (0..1)";
    // Port A would hold 20 * 8 = 160 bits and port B 16 * 8 = 128, so the products do not agree.
    QTest::newRow("uneven ports")
        << "Config/DEPTH_A=20" << QStringList{"IPC"} << 1
        << "IPC: the dialog of its IP core would not generate the module from it: Error: The "
           "product (Address Depth * Data Width)";
    QTest::newRow("no module") << "rm inst.v" << QStringList{"IPC"} << 1
                               << "IPC: the module DIR/inst.v does not exist; generate it first";
    // The instance file edited after the module was generated: the mod file
    // is not the one the dialog would write now; the first line that differs.
    const QString again = QStringLiteral("; generate it again (ipgen regenerate IPC --force)");
    QTest::newRow("module of another configuration")
        << "Config/READ=1" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:11: the module was generated with -read_mode bypass, but IPC asks for "
           "pipeline" + again;
    QTest::newRow("depths changed")
        << "Config/DEPTH_A=32;Config/DEPTH_B=32" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:7: the module was generated with -depth_0 16, but IPC asks for 32" + again;
    QTest::newRow("reset mode changed")
        << "Config/RESET_MODE=false" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:12: the module was generated with -reset_mode sync, but IPC asks for "
           "async" + again;
    QTest::newRow("language changed")
        << "Config/LANG=1" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:6: the module was generated with -file_type verilog, but IPC asks for "
           "vhdl" + again;
    // The key has no "Config/" in front, since the module name stands outside that section of the
    // instance file.
    QTest::newRow("module renamed")
        << "module=other" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:2: the module was generated with -mod_name inst, but IPC asks for "
           "other" + again;
    QTest::newRow("initialization file added")
        << "Config/MEM_FILE=bad.mi;Config/DIMENSION_MATCH=65" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:13: the mod file holds \"-revision true\", but IPC asks for "
           "\"-init_file bad.mi\"" + again;
    QTest::newRow("mod file line added")
        << "mod -extra 1" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:13: the mod file holds \"-extra 1\", but IPC asks for "
           "\"-revision true\"" + again;
    QTest::newRow("mod file cut short")
        << "cut inst.mod" << QStringList{"IPC"} << 1
        << "DIR/inst.mod:13: the mod file ends, but IPC asks for \"-revision true\"" + again;
    QTest::newRow("mod file spoilt") << "spoil inst.mod" << QStringList{"IPC"} << 1
                                     << "DIR/inst.mod:1: ";
    // Refused before it is opened: opening a FIFO would wait for a writer.
    QTest::newRow("mod file a FIFO") << "rm inst.mod;fifo inst.mod" << QStringList{"IPC"} << 1
                                     << "DIR/inst.mod: cannot read the mod file: it is a FIFO";
    // The configuration comes from the mod file, the generator's input.
    QTest::newRow("no mod file")
        << "rm inst.mod" << QStringList{"IPC"} << 1
        << "DIR/inst.mod: the mod file, from which the module is generated, does not exist; "
           "generate the module again (ipgen regenerate IPC --force)";
    // The steps change the mod file and the instance file in the same way, so that the two agree
    // and the command gets as far as the initialization file itself. Both %1 are filled by a
    // single arg() call.
    const QString initLines = QStringLiteral(
        "mod -init_file %1;mod -init_match port_A;Config/MEM_FILE=%1;Config/DIMENSION_MATCH=65");
    QTest::newRow("no init file")
        << initLines.arg("gone.mi") << QStringList{"IPC"} << 1
        << "Error: Memory Initialization File (MEM_FILE) \"gone.mi\": DIR/gone.mi does not "
           "exist; a relative path is taken against the output directory DIR.";
    // The second line of bad.mi holds an "x" among its binary digits, hence the 2 after the file
    // name.
    QTest::newRow("bad init file") << initLines.arg("bad.mi") << QStringList{"IPC"} << 1
                                   << "DIR/bad.mi:2: ";
    // Here the two files name different initialization files, so the comparison of the mod file is
    // what refuses the instance.
    QTest::newRow("init file of another name")
        << "mod -init_file other.mi;mod -init_match port_A;Config/MEM_FILE=bad.mi;"
           "Config/DIMENSION_MATCH=65"
        << QStringList{"IPC"} << 1
        << "DIR/inst.mod:13: the module was generated with -init_file other.mi, but IPC asks for "
           "bad.mi" + again;
    // refused() has removed the bench before the setup steps run, so a directory can take its
    // name. --force rules out the refusal for an existing bench as the reason.
    QTest::newRow("bench cannot be written") << "mkdir inst_tb.v" << QStringList{"IPC", "--force"}
                                             << 1
                                             << "DIR/inst_tb.v: cannot write the file: it is a "
                                                "directory";
}

// Starts each row from a complete, valid instance, spoils it as the setup says, and then expects
// the exit code, the message and no bench. Since the instance is good at first, the refusal can be
// traced to the setup or the arguments.
void tst_Testbench::refused()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const SimConfig config{"inst", 16, 8, 16, 8, false, false};
    const QString dir = generated(config, true);
    QVERIFY(!dir.isEmpty());
    const QString ipc = QDir(dir).filePath(QStringLiteral("inst.ipc"));
    const QString bench = QDir(dir).filePath(QStringLiteral("inst_tb.v"));
    // generated() has written a bench; it must be gone for the checks at the end to show that the
    // refused command wrote none.
    QVERIFY(QFile::remove(bench));
    // Written for every row but without effect unless a setup step names it, because this config
    // has no initialization file.
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral("bad.mi")), "0101\n01x1\n"));
    // The steps run from left to right, which "rm inst.mod;fifo inst.mod" relies on: the FIFO can
    // only be made once the name is free.
    for (const QString& step : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("rm "))) {
            QVERIFY(QFile::remove(QDir(dir).filePath(step.mid(3))));
        } else if (step.startsWith(QLatin1String("spoil "))) {
            QVERIFY(writeFile(QDir(dir).filePath(step.mid(6)), "not a mod file\n"));
        } else if (step.startsWith(QLatin1String("mod "))) {
            // A line of the mod file, before its last ("-revision").
            const QString mod = QDir(dir).filePath(QStringLiteral("inst.mod"));
            QByteArray text = readFile(mod);
            const int last = text.lastIndexOf("-revision");
            // A mod file without the word gives -1, and the step fails instead of inserting at a
            // wrong place.
            QVERIFY(last > 0);
            text.insert(last, step.mid(4).toUtf8() + '\n');
            QVERIFY(writeFile(mod, text));
        } else if (step.startsWith(QLatin1String("cut "))) {
            const QString path = QDir(dir).filePath(step.mid(4));
            QByteArray text = readFile(path);
            // The final line end is taken off first, so that the search below finds the one before
            // the last line. From "a\nb\n" this leaves "a\nb", and the part up to and including
            // the remaining line end is "a\n".
            text.chop(1);
            QVERIFY(text.lastIndexOf('\n') > 0);
            QVERIFY(writeFile(path, text.left(text.lastIndexOf('\n') + 1)));
        } else if (step.startsWith(QLatin1String("mkdir "))) {
            QVERIFY(QDir(dir).mkdir(step.mid(6)));
        } else if (step.startsWith(QLatin1String("fifo "))) {
            QVERIFY(::mkfifo(QFile::encodeName(QDir(dir).filePath(step.mid(5))).constData(), 0600)
                    == 0);
        } else {
            QSettings settings(ipc, QSettings::IniFormat);
            const QString key = step.section(QLatin1Char('='), 0, 0);
            // Everything after the first equals sign belongs to the value, further equals signs
            // included.
            const QString value = step.section(QLatin1Char('='), 1);
            if (value.isEmpty())
                settings.remove(key);
            else
                settings.setValue(key, value);
            // Writes the file now, so that ipgen reads the changed instance and an error shows in
            // status().
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
    }
    // The paths are known only now, because each row has its own directory; the table uses
    // placeholders for that reason.
    for (QString& a : args)
        a.replace(QLatin1String("IPC"), ipc).replace(QLatin1String("DIR"), dir);
    // The replacement is case-sensitive, so the word "directory" in a message is left as it is.
    message.replace(QLatin1String("IPC"), ipc).replace(QLatin1String("DIR"), dir);

    const IpgenRun run = runIpgen(QStringList{QStringLiteral("testbench")} + args);
    QVERIFY2(!run.crashed && run.exitCode == exitCode, describe(run));
    QVERIFY2(run.err.contains(message), describe(run));
    // A refused command must not claim to have written something either.
    QVERIFY2(!run.out.contains(QLatin1String("wrote:")), describe(run));
    // Asks for a regular file, not for mere existence, because one row has a directory under this
    // name.
    QVERIFY(!QFileInfo(bench).isFile());
    // No temporary file is left behind either.
    const QStringList left = QDir(dir).entryList({QStringLiteral("inst_tb*")}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

void tst_Testbench::keptWithoutForce()
{
    // An existing bench is kept without --force and replaced with it; --json
    // gives one document with the file written, or the reason.
    const SimConfig config{"tb_keep", 16, 8, 16, 8, false, false};
    const QString dir = generated(config, true);
    QVERIFY(!dir.isEmpty());
    const QString ipc = QDir(dir).filePath(QStringLiteral("tb_keep.ipc"));
    const QString bench = QDir(dir).filePath(QStringLiteral("tb_keep_tb.v"));
    // A content that ipgen would never write shows whether the file was touched.
    QVERIFY(writeFile(bench, "mine\n"));
    const IpgenRun kept = runIpgen({"testbench", ipc, "--seed", "9", "--json"});
    QVERIFY2(kept.exitCode == 1 && !kept.crashed, describe(kept));
    QCOMPARE(readFile(bench), QByteArray("mine\n"));
    QVERIFY2(kept.err.contains(bench
                               + ": the test bench exists; not written (--force replaces it)"),
             describe(kept));
    // The whole of standard output is parsed as one document: any other text beside it would make
    // the parse fail and leave an empty object, and the comparisons below would fail.
    const QJsonObject failed = QJsonDocument::fromJson(kept.outBytes).object();
    QCOMPARE(failed.value("command").toString(), QStringLiteral("testbench"));
    QCOMPARE(failed.value("status").toString(), QStringLiteral("failed"));

    const IpgenRun replaced = runIpgen({"testbench", ipc, "--seed", "9", "--force", "--json"});
    QVERIFY2(replaced.exitCode == 0, describe(replaced));
    QVERIFY(readFile(bench).contains("parameter SEED = 9;"));
    const QJsonObject done = QJsonDocument::fromJson(replaced.outBytes).object();
    QCOMPARE(done.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(done.value("seed").toInt(), 9);
    QVERIFY2(done.value("written").toArray().contains(bench), replaced.outBytes);

    // The same bench again is up to date: kept, its file untouched, and a
    // success; another seed is a different bench and is refused.
    const QByteArray written = readFile(bench);
    QVERIFY(QFile::setPermissions(bench, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFileInfo before(bench);
    // Same seed and no --force, yet status 0: an identical bench is not an error, unlike the
    // foreign content above.
    const IpgenRun same = runIpgen({"testbench", ipc, "--seed", "9"});
    QVERIFY2(same.exitCode == 0 && !same.crashed, describe(same));
    QVERIFY2(same.err.contains(bench + ": the test bench is up to date; not written"),
             describe(same));
    QVERIFY2(!same.out.contains(QLatin1String("wrote:")), describe(same));
    QCOMPARE(readFile(bench), written);
    const QFileInfo after(bench);
    QCOMPARE(after.lastModified(), before.lastModified());
    QCOMPARE(after.permissions(), before.permissions());
    // With seed 10 the text would differ, so the existing file is protected again and the status
    // is 1.
    const IpgenRun other = runIpgen({"testbench", ipc, "--seed", "10"});
    QCOMPARE(other.exitCode, 1);
    QVERIFY2(other.err.contains(bench
                                + ": the test bench exists; not written (--force replaces it)"),
             describe(other));
    QCOMPARE(readFile(bench), written);
}

void tst_Testbench::coverageShortfall()
{
    // A bench whose stimulus never resets (its text patched here) reports
    // that and fails, though every comparison agreed.
    const SimConfig config{"tb_short", 16, 8, 16, 8, true, true};
    // A missing simulator ends the whole test, as the languages are not separate rows here; VHDL
    // is reached only after Verilog has passed.
    for (const bool verilog : {true, false}) {
        if (!haveSimulator(verilog))
            QSKIP("Icarus Verilog or GHDL not found");
        const QString dir = generated(config, verilog);
        QVERIFY(!dir.isEmpty());
        const QString bench = QDir(dir).filePath(verilog ? "tb_short_tb.v" : "tb_short_tb.vhd");
        QByteArray text = readFile(bench);
        // The bench drives resetb in two places, and both must be tied to 0: a single one left
        // alone would still produce resets and satisfy the coverage check.
        const QList<QPair<QByteArray, QByteArray>> patches =
            verilog ? QList<QPair<QByteArray, QByteArray>>{
                          {"resetb = op_b == 5 || op_b == 9 || op_b == 10;", "resetb = 1'b0;"},
                          {"resetb = v == 0;", "resetb = 1'b0;"}}
                    : QList<QPair<QByteArray, QByteArray>>{
                          {"v_resetb := bit_of(op_b = 5 or op_b = 9 or op_b = 10);",
                           "v_resetb := '0';"},
                          {"v_resetb := bit_of(v = 0);", "v_resetb := '0';"}};
        for (const auto& [from, to] : patches) {
            // Exactly one occurrence is asked for, so a change in the bench's wording fails here
            // and does not leave a reset active unnoticed.
            QVERIFY2(text.count(from) == 1, from);
            text.replace(from, to);
        }
        QVERIFY(writeFile(bench, text));
        for (Sim sim : simulators(verilog)) {
            const ToolRun run = simulate(sim, QStringLiteral("tb_short"), dir);
            // The positive status again separates the bench's own failure from a patched bench
            // that does not compile, which gives -2.
            QVERIFY2(run.exitCode > 0, describeRun(run));
            QVERIFY2(run.out.contains(QLatin1String(", 0 resets, ")), describeRun(run));
            // Splitting into lines asks for the message as a whole line, without anything before
            // or after it.
            QVERIFY2(run.out.split('\n').contains(QStringLiteral("FAIL: coverage: no reset")),
                     describeRun(run));
            QVERIFY2(!run.out.contains(QLatin1String("PASS")), describeRun(run));
        }
    }
}

void tst_Testbench::staleInitFile()
{
    // The module records the initialization file it was generated from; a bench
    // for a file changed since is refused, naming both files and the command.
    using I = SimConfig::Init;
    const SimConfig config{"tb_stale", 16, 8, 16, 8, false, false, I::PortA, false, false};
    for (const bool verilog : {true, false}) {
        const QString dir = generated(config, verilog);
        QVERIFY(!dir.isEmpty());
        const QString ipc = QDir(dir).filePath(QStringLiteral("tb_stale.ipc"));
        const QString init = QDir(dir).filePath(QStringLiteral("tb_stale.mi"));
        const QString module = QDir(dir).filePath(verilog ? "tb_stale.v" : "tb_stale.vhd");
        // This record in the module is what the later comparison with the file depends on.
        QVERIFY(readFile(module).contains("Init file read:"));
        QByteArray text = readFile(init);
        QVERIFY(!text.isEmpty());
        // Changes one digit and keeps the length: words ending in "0110" would end in "0100".
        // Should there be no 1 at all, the first character is overwritten; the line end added
        // below makes the file differ in that case too.
        text.replace(text.lastIndexOf('1') >= 0 ? text.lastIndexOf('1') : 0, 1, "0");
        QVERIFY(writeFile(init, text + "\n"));
        const QString bench = QDir(dir).filePath(verilog ? "tb_stale_tb.v" : "tb_stale_tb.vhd");
        const QByteArray before = readFile(bench);
        // --force takes away the existing bench as a reason, so the refusal must come from the
        // changed initialization file.
        const IpgenRun run = runIpgen({"testbench", ipc, "--force"});
        QVERIFY2(run.exitCode == 1, describe(run));
        QVERIFY2(run.err.contains(init + ": the initialization file changed after the module "
                                  + module + " was generated from it"),
                 describe(run));
        QVERIFY2(run.err.contains("generate it again (ipgen regenerate " + ipc + " --force)"),
                 describe(run));
        // The refusal has to come before the bench is opened for writing, or --force would have
        // cost the user the old one.
        QCOMPARE(readFile(bench), before);
        // Generated again, the module matches the file and the bench is written.
        QVERIFY(runIpgen({"regenerate", ipc, "--force"}).exitCode == 0);
        // The same command with the same changed file now succeeds, which shows that the refusal
        // was about the module being older, not about the content of the file.
        const IpgenRun again = runIpgen({"testbench", ipc, "--force"});
        QVERIFY2(again.exitCode == 0, describe(again));
    }
}

void tst_Testbench::modFileLineEnds()
{
    // A mod file that an editor saved with "\r\n" line ends still agrees with
    // the instance: the bench is written, the same as before.
    const SimConfig config{"tb_crlf", 16, 8, 16, 8, true, false};
    const QString dir = generated(config, true);
    QVERIFY(!dir.isEmpty());
    const QString ipc = QDir(dir).filePath(QStringLiteral("tb_crlf.ipc"));
    const QString mod = QDir(dir).filePath(QStringLiteral("tb_crlf.mod"));
    const QString bench = QDir(dir).filePath(QStringLiteral("tb_crlf_tb.v"));
    const QByteArray before = readFile(bench);
    // With the old bench gone, the comparison below can only succeed with a file that this run
    // wrote.
    QVERIFY(QFile::remove(bench));
    QByteArray text = readFile(mod);
    // No carriage return may be there beforehand, or the replacement would turn "\r\n" into
    // "\r\r\n".
    QVERIFY(text.endsWith('\n') && !text.contains('\r'));
    QVERIFY(writeFile(mod, text.replace("\n", "\r\n")));
    const IpgenRun run = runIpgen({"testbench", ipc});
    // An empty standard error means that the line ends do not even cause a warning.
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), describe(run));
    QCOMPARE(readFile(bench), before);
}

void tst_Testbench::secondCore()
{
    // Another core's instance: its own dialog decides what its mod file must
    // be. This core's module comes from the same generator, so a current mod
    // file gives a bench that passes against it; one of another configuration
    // is refused, naming the line.
    const QString plugins = QStringLiteral(REGFILE_PLUGIN_DIR);
    // Fails instead of skipping: the plugin directory is part of the build, not a tool that may be
    // absent.
    QVERIFY2(QFileInfo(plugins).isDir(), qPrintable(plugins));
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkpath(dir));
    // One command makes the instance and its module, so the bench can be asked for without a
    // regenerate step.
    const IpgenRun created = runIpgen({"create", "--dir", dir, "--device", "MX40-CS256-C6",
                                       "--name", "r", "--set", "WORDS=32", "--set", "BITS=16",
                                       "--set", "OUTPUT=1", "--plugins", plugins});
    QVERIFY2(created.exitCode == 0, describe(created));
    const QString ipc = QDir(dir).filePath(QStringLiteral("r.ipc"));
    const QString bench = QDir(dir).filePath(QStringLiteral("r_tb.v"));
    // The plugin directory has to be given on each call; without it the type of the instance would
    // name no loaded core.
    const IpgenRun run = runIpgen({"testbench", ipc, "--plugins", plugins});
    QVERIFY2(!run.crashed && run.exitCode == 0, describe(run));
    QCOMPARE(run.outLines(), QStringList{QStringLiteral("wrote: ") + bench});
    // Only the simulation depends on Icarus. The checks of the stale mod file below run without
    // it, so there is no skip.
    if (haveSimulator(true)) {
        const ToolRun sim = simulate(Sim::Icarus, QStringLiteral("r"), dir);
        QVERIFY2(sim.exitCode == 0 && passed(sim), describeRun(sim));
    }

    QSettings settings(ipc, QSettings::IniFormat);
    // Only the instance file changes, from 16 bits to 8; the mod file and the module still have
    // the width of 16 they were made with.
    settings.setValue(QStringLiteral("Config/BITS"), QStringLiteral("8"));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
    const QByteArray before = readFile(bench);
    const IpgenRun stale = runIpgen({"testbench", ipc, "--force", "--plugins", plugins});
    QVERIFY2(!stale.crashed && stale.exitCode == 1, describe(stale));
    const QString mod = QDir(dir).filePath(QStringLiteral("r.mod"));
    QVERIFY2(stale.err.contains(mod + ":9: the module was generated with -width_0 16, but "
                                + ipc + " asks for 8; generate it again (ipgen regenerate "
                                + ipc + " --force)"),
             describe(stale));
    // The bench for 16 bits must survive the refused run although --force was given.
    QCOMPARE(readFile(bench), before);
}

// Provides a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Testbench)
#include "tst_testbench.moc"
