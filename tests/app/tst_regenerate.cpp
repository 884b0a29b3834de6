// ipgen regenerate: the bundled examples regenerated in both languages, and
// every way it can fail, each with its message and exit status.
#include "ipgenprocess.h"
#include "testfiles.h"
#include "toolrun.h"

#include "refmodel.h"
#include "simconfigs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <sched.h>

namespace {

// The four lines are compared as part of one list in examples(), ahead of the "wrote: " lines, so
// both their text and their order count.
const QStringList kUsage = {QStringLiteral("rSDP Usage: 1"), QStringLiteral("DFF Usage: 0"),
                            QStringLiteral("LUT Usage: 0"), QStringLiteral("MUX Usage: 0")};

// Checks the module file generated for config in dir with the generator's test
// bench: the reference model's vectors, Icarus Verilog for Verilog, GHDL for
// VHDL. Empty when every cycle matched, else what went wrong.
QString simulate(const SimConfig& config, bool verilog, const QString& dir)
{
    const QString name = QLatin1String(config.name);
    // The fixed seed makes the engine give the same sequence in every run, so a mismatch found
    // once can be reproduced.
    std::mt19937_64 random(7);
    // makeVectors() sets this count, and it becomes part of the expected result line below, so a
    // bench that reports another number of cycles does not pass on errors=0 alone.
    int cycles = 0;
    const QByteArray vectors = makeVectors(config, InitFile(), random, &cycles);
    if (!writeFile(QDir(dir).filePath(name + ".vec"), vectors))
        return QStringLiteral("cannot write the vectors");
    // The bench sources stay in the source tree and are named by full path. The generated module,
    // the vectors and the simulator's output have bare names, which resolve in dir, where the
    // steps run.
    const QString bench = QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/");
    const int awa = addressBits(config.depthA), awb = addressBits(config.depthB);
    // The steps run in the order they are appended, and each needs what the one before it left in
    // dir: the compiled sim.vvp here, the analysed work library for GHDL.
    QList<QPair<QString, QStringList>> steps;
    QString expected;
    if (verilog) {
        // One bench serves any configuration: -D sets the macro DUT to the name of the module
        // under test, and -P overrides the parameters of the top module tb_rsdp. For 1024 x 8 in
        // and 256 x 32 out that is WA=8, WB=32, AWA=10 and AWB=8.
        steps.append({QStringLiteral(IVERILOG_EXE),
                      {"-g2005", "-DDUT=" + name, QStringLiteral("-Ptb_rsdp.WA=%1").arg(config.widthA),
                       QStringLiteral("-Ptb_rsdp.WB=%1").arg(config.widthB),
                       QStringLiteral("-Ptb_rsdp.AWA=%1").arg(awa),
                       QStringLiteral("-Ptb_rsdp.AWB=%1").arg(awb), "-o", "sim.vvp",
                       bench + "tb_rsdp.v", name + ".v"}});
        steps.append({QStringLiteral(VVP_EXE), {"sim.vvp", "+vectors=" + name + ".vec"}});
        expected = QStringLiteral("RESULT errors=0 cycles=%1").arg(cycles);
    } else {
        // The same association list is used for both the module and the driver. It can be shared
        // because the signals of the test bench carry the same names as the ports on both sides.
        const QString ports = QStringLiteral(
            "din => din, ada => ada, clka => clka, cea => cea, reseta => reseta, oce => oce, "
            "dout => dout, adb => adb, clkb => clkb, ceb => ceb, resetb => resetb");
        // GHDL gets a top level written for this one configuration. Each arg() call fills the
        // lowest-numbered markers still left, so the order of the calls matters: first the four
        // upper bounds (7, 9, 31 and 7 for 1024 x 8 / 256 x 32), then the name and the port list
        // as %5 and %6, then the generics %7 to %10.
        const QString top = QStringLiteral(
            "library ieee;\nuse ieee.std_logic_1164.all;\n"
            "entity tb is\nend entity tb;\n"
            "architecture sim of tb is\n"
            "    signal din : std_logic_vector(%1 downto 0);\n"
            "    signal ada : std_logic_vector(%2 downto 0);\n"
            "    signal dout : std_logic_vector(%3 downto 0);\n"
            "    signal adb : std_logic_vector(%4 downto 0);\n"
            "    signal clka, cea, reseta, oce, clkb, ceb, resetb : std_logic;\n"
            "begin\n"
            "    dut : entity work.%5 port map (%6);\n"
            "    drv : entity work.rsdp_tb_driver\n"
            "        generic map (NAME => \"%5\", VECTORS => \"%5.vec\",\n"
            "                     WA => %7, WB => %8, AWA => %9, AWB => %10)\n"
            "        port map (%6);\n"
            "end architecture sim;\n")
            .arg(config.widthA - 1).arg(awa - 1).arg(config.widthB - 1).arg(awb - 1)
            .arg(name, ports)
            .arg(config.widthA).arg(config.widthB).arg(awa).arg(awb);
        if (!writeFile(QDir(dir).filePath("tb.vhd"), top.toUtf8()))
            return QStringLiteral("cannot write the top level");
        // The order of the files is the order of analysis. tb.vhd comes last because it
        // instantiates the module and the driver as entities of work, which must already be in the
        // library. Both GHDL steps need the same --std, since the library belongs to one revision
        // of the language.
        steps.append({QStringLiteral(GHDL_EXE),
                      {"-a", "--std=08", bench + "vector_text.vhd", bench + "rsdp_tb_driver.vhd",
                       name + ".vhd", "tb.vhd"}});
        steps.append({QStringLiteral(GHDL_EXE), {"--elab-run", "--std=08", "tb"}});
        // The VHDL result line starts with the name, which the driver receives through its NAME
        // generic; the Verilog line has no such prefix.
        expected = QStringLiteral("%1 RESULT errors=0 cycles=%2").arg(name).arg(cycles);
    }
    // Declared outside the loop so that, once it ends, run still holds the output of the last
    // step, the simulation itself. The result line is looked for there.
    ToolRun run;
    for (const auto& step : steps) {
        run = runTool(step.first, step.second, dir);
        // A failed step ends the check at once, because a later step would work on missing output.
        // The text returned holds the full command, so it can be run again by hand.
        if (run.exitCode != 0)
            return QStringLiteral("%1 %2: exit %3\n%4")
                .arg(step.first, step.second.join(' ')).arg(run.exitCode).arg(run.all);
    }
    // An exit status of 0 says only that the simulator ran to its end. The verdict is the result
    // line, which must be there with no errors and the expected number of cycles.
    if (!run.all.contains(expected))
        return QStringLiteral("expected \"%1\", got:\n%2").arg(expected, run.all);
    return QString();
}

} // namespace

// QtTest runs initTestCase() first and then the slots in the order declared here, each once per
// row of its _data function. The tests drive a child ipgen and judge it by its exit status, its
// two output streams and the files it leaves.
class tst_Regenerate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void examples_data();
    void examples();
    void addsToProject();
    void languageSwitchInProject();
    void sideBySide();
    void writesDataFile();
    void failures_data();
    void failures();
    void retarget_data();
    void retarget();
    void createForce();
    void defaultJobsFollowAffinity_data();
    void defaultJobsFollowAffinity();

private:
    // A fresh directory holding the typical example, edited by `edit`
    // (key=value lines; a key in [Config] as "Config/KEY"); the .ipc path.
    QString editedExample(const QString& name, const QMap<QString, QVariant>& edit);

    // Lives as long as the test object. failures_data() builds its instance files here before
    // failures() runs on any row, so the directory must outlast a single test function.
    QTemporaryDir m_tmp;
    // Counts the directories made by editedExample(), so that two cases never share one.
    // failures_data() also uses it to number its instance names.
    int m_dirs = 0;
};

// A failure here makes QtTest skip the test functions, so a missing simulator is reported once by
// its path and not as a failed simulation later on.
void tst_Regenerate::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    for (const char* tool : {IVERILOG_EXE, VVP_EXE, GHDL_EXE})
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(tool)).isExecutable(),
                 qPrintable(QStringLiteral("tool not found: %1").arg(tool)));
}

// The name is replaced throughout the example's text first, so that the file name and the keys
// inside agree; the edits are applied after that and may break the agreement on purpose. An empty
// result means failure, which callers must check before using the path.
QString tst_Regenerate::editedExample(const QString& name, const QMap<QString, QVariant>& edit)
{
    // The counter is raised before use, so the first directory is case1. A directory of its own
    // lets failures() compare the whole listing before and after a run.
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("case%1").arg(++m_dirs));
    if (!QDir().mkpath(dir))
        return QString();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".ipc"));
    QByteArray text = readFile(QStringLiteral(RSDP_SOURCE_DIR "/examples/rsdp_typical/rsdp_typical.ipc"));
    text.replace("rsdp_typical", name.toUtf8());
    if (!writeFile(path, text))
        return QString();
    // For QSettings a key without a group, such as "version" or "target_device", belongs to the
    // [General] section, while "Config/DEPTH_A" is DEPTH_A in [Config].
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = edit.begin(); it != edit.end(); ++it) {
        // A null value means removal. Given the name of a group, remove() drops every key in it,
        // which is how the "no Config group" row empties [Config] with a single entry.
        if (it.value().isNull())
            settings.remove(it.key());
        else
            settings.setValue(it.key(), it.value());
    }
    // Writes the edits to disk now, as a child process is about to read the file; only then does
    // status() tell whether the writing worked.
    settings.sync();
    return settings.status() == QSettings::NoError ? path : QString();
}

void tst_Regenerate::examples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    // The extension does two jobs in examples(): it gives the names of the module and template
    // files, and it chooses the simulator.
    QTest::newRow("Verilog") << "rsdp_typical" << "v";
    QTest::newRow("VHDL") << "rsdp_typical_vhdl" << "vhd";
}

void tst_Regenerate::examples()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QTemporaryDir dir;
    const QString ipc = copyExample(name, dir.path());
    QVERIFY(!ipc.isEmpty());
    // Read before the run, because the run overwrites this very file and the bytes are compared
    // afterwards.
    const QByteArray original = readFile(ipc);

    const IpgenRun run = runIpgen({QStringLiteral("regenerate"), ipc, QStringLiteral("--force")});
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));

    const QString base = QDir(dir.path()).filePath(name);
    const QString module = base + QLatin1Char('.') + ext;
    const QString second = base + QStringLiteral("_tmp.") + ext;
    // The usage lines as the labels show them, then the files written, sorted.
    QStringList expected = kUsage;
    // The whole of standard output is compared as a list, so an extra file, a missing one or a
    // change of order fails the test. The full paths rest on ipgen naming files under the
    // directory it was given.
    for (const QString& f : QStringList{base + ".ipc", base + ".mod", module, second,
                                        base + ".f", base + ".core", base + ".html"})
        expected << QStringLiteral("wrote: ") + f;
    // Nothing else: no editor is opened on the command line, and no project
    // was asked for, so neither is mentioned.
    QCOMPARE(run.outLines(), expected);
    QVERIFY2(!run.err.contains(QLatin1String("not added to a project")), describe(run));

    // The overwrite question was asked and answered yes; nothing else was.
    QVERIFY2(run.err.contains(QStringLiteral("Overwrite: This file already exists:\n%1").arg(ipc)),
             describe(run));
    // With --force the question is still printed, together with the answer taken for the user;
    // without it the answer is No, as the row "existing file without --force" in failures_data()
    // expects.
    QVERIFY2(run.err.contains(QLatin1String("[Yes]")), describe(run));
    QVERIFY2(!run.err.contains(QLatin1String("error:")), describe(run));

    // The bundled file is exactly what the dialog writes back.
    QCOMPARE(readFile(ipc), original);
    // The instantiation template is not simulated, so here it is only checked to have some
    // content.
    QVERIFY(QFileInfo(second).size() > 0);

    // The module does what the example asks for: 1024 x 8 in, 256 x 32 out,
    // Pipeline, synchronous reset.
    const QByteArray moduleName = name.toLatin1();
    // constData() points into moduleName, which is therefore a named local that lives until
    // simulate() has returned; a temporary would leave the pointer dangling.
    const SimConfig config{moduleName.constData(), 1024, 8, 256, 32, true, false};
    const QString failure = simulate(config, ext == QLatin1String("v"), dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_Regenerate::addsToProject()
{
    QTemporaryDir dir;
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir.path());
    const QString project = QDir(dir.path()).filePath(QStringLiteral("design.ipproj"));
    // The project starts with an empty list, so whatever it holds afterwards was put there by the
    // run.
    QVERIFY(writeFile(project, "{\"name\": \"design\", \"files\": []}"));

    const IpgenRun run = runIpgen({QStringLiteral("regenerate"), ipc, QStringLiteral("--force"),
                                   QStringLiteral("--project"), project});
    QVERIFY2(run.exitCode == 0, describe(run));
    const QJsonObject root = QJsonDocument::fromJson(readFile(project)).object();
    // Exactly one entry, named relative to the project file and not by full path. The template
    // rsdp_typical_tmp.v is written too but must not be listed.
    QCOMPARE(root.value(QStringLiteral("files")).toArray(),
             QJsonArray{QStringLiteral("rsdp_typical.v")});
}

// An instance regenerated in the other language: the project lists the new
// module in place of the old one, which would define the same module again,
// and keeps the files it lists besides.
void tst_Regenerate::languageSwitchInProject()
{
    QTemporaryDir dir;
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir.path());
    const QString project = QDir(dir.path()).filePath(QStringLiteral("design.ipproj"));
    // top.v is only an entry and does not exist on disk. It has to survive each run and keep its
    // place at the front.
    QVERIFY(writeFile(project, "{\"name\": \"design\", \"files\": [\"top.v\"]}"));
    // The list ends in --set without a value, so it is not a complete command line until a step
    // appends its LANG=... setting.
    const QStringList base = {QStringLiteral("regenerate"), ipc, QStringLiteral("--force"),
                              QStringLiteral("--project"), project, QStringLiteral("--set")};
    // The first step puts the Verilog module in the project, the second replaces it with the VHDL
    // one and the third goes back. By then files of both languages have been generated, and still
    // only the current module may be listed.
    const struct {
        const char* lang;
        const char* module;
    } steps[] = {{"LANG=0", "rsdp_typical.v"}, {"LANG=1", "rsdp_typical.vhd"},
                 {"LANG=0", "rsdp_typical.v"}};
    for (const auto& step : steps) {
        const IpgenRun run = runIpgen(base + QStringList{QLatin1String(step.lang)});
        QVERIFY2(run.exitCode == 0, describe(run));
        const QJsonObject root = QJsonDocument::fromJson(readFile(project)).object();
        QCOMPARE(root.value(QStringLiteral("files")).toArray(),
                 (QJsonArray{QStringLiteral("top.v"), QLatin1String(step.module)}));
    }
}

// Two instances regenerated at the same time in one directory: each run lists
// the files it wrote, and none of the other's.
void tst_Regenerate::sideBySide()
{
    // Only the first instance comes from editedExample(). A second call would make another
    // directory, and the two runs have to share one, so right.ipc is derived from the text of
    // left.ipc.
    const QString first = editedExample(QStringLiteral("left"), {});
    QVERIFY(!first.isEmpty());
    const QString dir = QFileInfo(first).absolutePath();
    const QString second = QDir(dir).filePath(QStringLiteral("right.ipc"));
    QByteArray text = readFile(first);
    text.replace("left", "right");
    QVERIFY(writeFile(second, text));

    // Both children are started before either is waited for, so that their runs can overlap.
    // Calling finishIpgen(a) before starting b would turn this into two runs in sequence and test
    // nothing about sharing.
    QProcess a, b;
    startIpgen(a, {QStringLiteral("regenerate"), first, QStringLiteral("--force")});
    startIpgen(b, {QStringLiteral("regenerate"), second, QStringLiteral("--force")});
    const IpgenRun runs[] = {finishIpgen(a), finishIpgen(b)};
    const char* names[] = {"left", "right"};
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(runs[i].exitCode == 0 && !runs[i].crashed, describe(runs[i]));
        QStringList expected;
        for (const char* ext : {".ipc", ".mod", ".v", "_tmp.v", ".f", ".core", ".html"})
            expected << QDir(dir).filePath(QLatin1String(names[i]) + QLatin1String(ext));
        // Both lists are sorted because only the set of files matters here; the order in which
        // they are reported is checked in examples(). A file of the other instance would show up
        // as an extra line.
        QStringList wrote = runs[i].linesStartingWith(QStringLiteral("wrote: "));
        wrote.sort();
        expected.sort();
        QCOMPARE(wrote, expected);
    }
}

// A Verilog instance with an initialization file: the data file is written
// and listed with the others, asked about when it exists, and neither opened
// nor added to the project.
void tst_Regenerate::writesDataFile()
{
    // The two keys go together: a MEM_FILE without DIMENSION_MATCH is refused, as the row "memory
    // file without its port" in failures_data() shows.
    const QString ipc = editedExample(
        QStringLiteral("boot"), {{"Config/MEM_FILE", "boot.mi"}, {"Config/DIMENSION_MATCH", 65}});
    QVERIFY(!ipc.isEmpty());
    const QString base = QFileInfo(ipc).absolutePath() + QStringLiteral("/boot");
    // Two words are enough for a memory of 1024; the file need not fill it.
    QVERIFY(writeFile(base + ".mi", "#format=hex\n3a\nff\n"));
    const QString module = base + ".v", second = base + "_tmp.v", data = base + ".v.memh";
    // Turns a JSON array into a list that QCOMPARE can print. A missing key gives an empty list,
    // which then fails the comparison instead of passing unnoticed.
    const auto strings = [](const QJsonValue& v) { return v.toVariant().toStringList(); };
    // The first run finds only the .ipc file and asks in the singular. The second finds what the
    // first wrote and must ask about the data file as well, while the report has to be the same
    // both times.
    for (int run = 0; run < 2; ++run) {
        const IpgenRun r = runIpgen({QStringLiteral("regenerate"), ipc, QStringLiteral("--force"),
                                     QStringLiteral("--json")});
        QVERIFY2(r.exitCode == 0 && !r.crashed, describe(r));
        const QJsonObject doc = QJsonDocument::fromJson(r.outBytes).object();
        QCOMPARE(strings(doc.value(QStringLiteral("written"))),
                 (QStringList{base + ".ipc", base + ".mod", module, second, data, base + ".f",
                              base + ".core", base + ".html"}));
        // The files the core asked the editors for: the module and the template.
        QCOMPARE(strings(doc.value(QStringLiteral("opened"))), (QStringList{module, second}));
        // Eight files are written but only seven are named in the second question: the .mod file
        // is not asked about. The order also differs from that of "written", with the module and
        // the template ahead of the .ipc file.
        const QString question = run == 0
            ? QStringLiteral("This file already exists:\n%1\n").arg(ipc)
            : QStringLiteral("These files already exist:\n%1\n%2\n%3\n%4\n%5\n%6\n%7\n")
                  .arg(module, second, ipc, data, base + ".f", base + ".core", base + ".html");
        QVERIFY2(r.err.contains(question), describe(r));
    }
    // The header gives the full depth and width of port A, 1024 words of 8 bits, although boot.mi
    // supplies just two words.
    QVERIFY(readFile(data).startsWith("// Power-up content of boot: 1024 words of 8 bits"));
    QVERIFY(readFile(module).contains("$readmemh(INIT_FILE, mem);"));
}

// Each row names an instance file, the extra arguments and what standard error must hold. When the
// last message ends in a newline, failures() takes the messages as the complete text of standard
// error; otherwise they are fragments that must occur in it. No row here expects a written file,
// so the check for an unchanged directory applies to each.
void tst_Regenerate::failures_data()
{
    QTest::addColumn<QString>("ipc");
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<QStringList>("messages");   // on standard error, in this order
    QTest::addColumn<QStringList>("written");    // file names, on standard output

    using Map = QMap<QString, QVariant>;
    // Never created. Its directory is m_tmp itself, so the listing compared in failures() is that
    // of the case directories.
    const QString missing = QDir(m_tmp.path()).filePath(QStringLiteral("none.ipc"));
    QTest::newRow("missing file") << missing << QStringList{QStringLiteral("--force")}
                                  << QStringList{missing + ": no such file"} << QStringList();

    const QString v2 = editedExample(QStringLiteral("old"), Map{{"version", "2.0"}});
    QTest::newRow("wrong version")
        << v2 << QStringList{QStringLiteral("--force")}
        << QStringList{"Error: This version of specified IP Config file is incompatible with "
                       "current IP Core Generator.\n",
                       "error: " + v2 + ": not regenerated: the IP core RAM_SDP refused the "
                                        "instance file\n"}
        << QStringList();

    // Values the dialog would not take as written: each is named with what
    // the dialog would make of it, and nothing is written.
    const struct {
        const char* row;
        Map edit;
        // Only the middle of each message; the loop below adds the path and the newline. The value
        // read instead is not a fixed default per key: LANG=5 is read as 1 but a missing LANG as
        // 0. The depth 2147483648 is one more than the largest 32-bit int.
        QStringList problems;
    } unreadable[] = {
        {"hexadecimal depth", Map{{"Config/DEPTH_A", "0x400"}},
         {"DEPTH_A=0x400: not a whole decimal number; the dialog would read 2"}},
        {"depth in exponent form", Map{{"Config/DEPTH_B", "1e3"}},
         {"DEPTH_B=1e3: not a whole decimal number; the dialog would read 2"}},
        {"negative depth", Map{{"Config/DEPTH_A", "-1024"}},
         {"DEPTH_A=-1024: outside 2..2147483647; the dialog would read 2"}},
        {"depth beyond int", Map{{"Config/DEPTH_A", "2147483648"}},
         {"DEPTH_A=2147483648: outside 2..2147483647; the dialog would read 2"}},
        {"width 0", Map{{"Config/WIDTH_B", "0"}},
         {"WIDTH_B=0: outside 1..2147483647; the dialog would read 1"}},
        {"read mode by name", Map{{"Config/READ", "pipeline"}},
         {"READ=pipeline: not a whole decimal number; the dialog would read 0"}},
        {"read mode beyond the items", Map{{"Config/READ", "2"}},
         {"READ=2: not an item index (0..1); the dialog would read 0"}},
        {"language beyond the items", Map{{"Config/LANG", "5"}},
         {"LANG=5: not an item index (0..1); the dialog would read 1"}},
        {"reset mode by name", Map{{"Config/RESET_MODE", "async"}},
         {"RESET_MODE=async: neither true nor false; the dialog would read true"}},
        {"memory file without its port",
         Map{{"Config/MEM_FILE", "m.mi"}},
         {"DIMENSION_MATCH: missing; the dialog would read 65"}},
        {"port C", Map{{"Config/MEM_FILE", "m.mi"}, {"Config/DIMENSION_MATCH", "67"}},
         {"DIMENSION_MATCH=67: neither 65 nor 66; the dialog would read 65"}},
        {"no Config group", Map{{"Config", QVariant()}},
         {"LANG: missing; the dialog would read 0", "DEPTH_A: missing; the dialog would read 2",
          "WIDTH_A: missing; the dialog would read 1", "DEPTH_B: missing; the dialog would read 2",
          "WIDTH_B: missing; the dialog would read 1", "READ: missing; the dialog would read 0",
          "RESET_MODE: missing; the dialog would read true"}},
        {"two at once", Map{{"Config/DEPTH_A", "1 024"}, {"Config/RESET_MODE", "yes"}},
         {"DEPTH_A=1 024: not a whole decimal number; the dialog would read 2",
          "RESET_MODE=yes: neither true nor false; the dialog would read true"}},
    };
    for (const auto& u : unreadable) {
        // The name is built before the call raises m_dirs, so its number is one behind that of the
        // directory: hand4.ipc lies in case5.
        const QString ipc = editedExample(QStringLiteral("hand%1").arg(m_dirs), u.edit);
        QStringList messages;
        for (const QString& p : u.problems)
            messages << "error: " + ipc + ": " + p + "\n";
        // The closing message counts the problems, so it also checks that none was left out: 2 for
        // "two at once", 7 when the whole [Config] group is gone. Its final newline makes
        // failures() compare standard error in full.
        messages << QStringLiteral("error: %1: not regenerated: the dialog would not take %2 of "
                                   "its options as written; correct them and run again\n")
                        .arg(ipc)
                        .arg(u.problems.size());
        QTest::newRow(u.row) << ipc << QStringList{QStringLiteral("--force")} << messages
                             << QStringList();
    }

    // With depth 1000 port A holds 1000 * 8 = 8000 bits, while port B still holds 256 * 32 = 8192.
    // The example's own 1024 * 8 = 8192 matches.
    const QString product = editedExample(QStringLiteral("uneven"), Map{{"Config/DEPTH_A", 1000}});
    const QString productError = QStringLiteral(
        "Error: The product (Address Depth * Data Width) of the port A and port B must be equal.");
    // Once when the instance is opened, once more on OK.
    QTest::newRow("parameter error")
        << product << QStringList{QStringLiteral("--force")}
        << QStringList{productError,
                       "error: " + product + ": not regenerated: the dialog did not accept the "
                                             "configuration (see the messages above); nothing "
                                             "was changed"}
        << QStringList();

    // No edits are needed: the .ipc file is itself one of the files a run would overwrite, so its
    // presence alone raises the question.
    const QString exists = editedExample(QStringLiteral("kept"), Map());
    QTest::newRow("existing file without --force")
        << exists << QStringList()
        << QStringList{"Overwrite: This file already exists:\n" + exists + "\n\nOverwrite it? [No]",
                       "error: " + exists + ": not regenerated: the instance's files exist; "
                                            "--force overwrites them"}
        << QStringList();

    const QString badInit = editedExample(
        QStringLiteral("badinit"),
        Map{{"Config/MEM_FILE", "badinit.mi"}, {"Config/DIMENSION_MATCH", 65}});
    // The x in the second line is not a valid digit, which is why the expected message points at
    // badinit.mi:2. The options themselves are valid, so the run gets past the checks of the rows
    // above.
    writeFile(QFileInfo(badInit).absolutePath() + "/badinit.mi", "0101\n01x1\n");
    // The configuration file and the mod file, written before the generator
    // ran, are put back.
    QTest::newRow("generator failure")
        << badInit << QStringList{QStringLiteral("--force")}
        << QStringList{"error: " + QFileInfo(badInit).absolutePath() + "/badinit.mi:2: ",
                       "error: " + badInit + ": not regenerated: the dialog did not accept",
                       "nothing was changed"}
        << QStringList();

    // A copied file whose "file" key still names the original would rewrite the original.
    const QString copied = editedExample(QStringLiteral("copy"), Map{{"file", "orig"}});
    // editedExample() first renames everything to "copy" and then applies the edit, so only the
    // "file" key still says orig. As failures() compares the directory listing, an orig.ipc
    // written by mistake would be noticed.
    QTest::newRow("copied instance file")
        << copied << QStringList{QStringLiteral("--force")}
        << QStringList{"error: " + copied + ": its \"file\" key names the instance \"orig\", "
                       "but the file is copy.ipc: regenerating it would write orig.ipc and orig's "
                       "module files instead of copy's. Rename the file to orig.ipc, or set "
                       "file=copy in it, and run again"}
        << QStringList();

    // Only the type is changed. The message must name both the unknown type and the cores that are
    // loaded.
    const QString foreign = editedExample(QStringLiteral("fifo"), Map{{"type", "FIFO"}});
    QTest::newRow("instance of an unknown core")
        << foreign << QStringList{QStringLiteral("--force")}
        << QStringList{"error: " + foreign + ": type 'FIFO' names no loaded IP core (loaded: RAM_SDP)"}
        << QStringList();

    const QString other = editedExample(QStringLiteral("other"), Map());
    // The instance file is valid here and the option alone is wrong, so the message names the core
    // asked for and not the file.
    QTest::newRow("instance of another core than --core")
        << other << QStringList{QStringLiteral("--core"), QStringLiteral("FIFO")}
        << QStringList{"error: no IP core 'FIFO' is loaded (loaded: RAM_SDP)"} << QStringList();
}

// Runs one refused request and checks three things: exit status 1, the messages in their order and
// once each, and a directory left as it was found.
void tst_Regenerate::failures()
{
    QFETCH(QString, ipc);
    QFETCH(QStringList, extraArgs);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, written);
    QVERIFY(!ipc.isEmpty());
    const QByteArray before = readFile(ipc);
    const QDir dir = QFileInfo(ipc).absoluteDir();
    // Taken before the run, directories included, so that a leftover temporary file or folder
    // shows up as a difference.
    const QStringList entriesBefore = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    const IpgenRun run = runIpgen(QStringList{QStringLiteral("regenerate"), ipc} + extraArgs);
    QVERIFY2(!run.crashed && run.exitCode == 1, describe(run));
    // Each search starts where the previous match ended, so a message that is present but too
    // early counts as missing.
    int from = 0;
    for (const QString& m : messages) {
        const int at = run.err.indexOf(m, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing, or out of order: %1\n%2")
                                         .arg(m, QString::fromLocal8Bit(describe(run)))));
        from = at + m.size();
        // Counted over the whole of standard error, not just from the last match, so a repeat
        // before or after the expected place is caught as well.
        QVERIFY2(run.err.count(m) == 1, qPrintable(QStringLiteral("said more than once: %1\n%2")
                                                      .arg(m, QString::fromLocal8Bit(describe(run)))));
    }
    // Messages given as whole lines are all that standard error holds.
    if (!messages.isEmpty() && messages.last().endsWith(QLatin1Char('\n')))
        QCOMPARE(run.err, messages.join(QString()));
    // The usage figures belong to a successful generation, so a refused run must not print them.
    QVERIFY2(run.linesStartingWith(QStringLiteral("rSDP Usage")).isEmpty(), describe(run));

    QStringList names;
    for (const QString& f : run.linesStartingWith(QStringLiteral("wrote: ")))
        names << QFileInfo(f).fileName();
    QCOMPARE(names, written);
    // No module file appears on any failure, and a refused file stays as it was.
    const QString base = QFileInfo(ipc).absolutePath() + QLatin1Char('/')
                         + QFileInfo(ipc).completeBaseName();
    QVERIFY(!QFileInfo::exists(base + QStringLiteral(".v")));
    // The contents are compared for the .ipc file only; for the rest of the directory the names
    // must match.
    if (written.isEmpty()) {
        QCOMPARE(readFile(ipc), before);
        QCOMPARE(dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), entriesBefore);
    }
}

void tst_Regenerate::retarget_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // a part of standard error; empty on success

    QTest::newRow("to a larger device") << "MX40-CS256-C6" << "MX160-FG484-C7" << 0 << QString();
    // 64 blocks: MX40 has 40.
    QTest::newRow("to a device it does not fit") << "MX160-FG484-C7" << "MX40-CS256-C6" << 1
                                                 << "nothing was changed";
    // A device in the catalogue that the core cannot use is a failure of the run, status 1. A name
    // that is not in the catalogue at all is a wrong command line, status 2, as in the next row.
    QTest::newRow("to a device the core does not support")
        << "MX160-FG484-C7" << "EX2-QN48-C5" << 1 << "does not support EX2-QN48-C5";
    QTest::newRow("to no known device") << "MX160-FG484-C7" << "NOPE" << 2
                                        << "--device NOPE: not in the device catalogue";
}

// --device moves an instance to another device: generated for it and named in
// the instance file on success, every file as it was on failure.
void tst_Regenerate::retarget()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Beyond MX40 from MX160; the example's own size from MX40.
    QMap<QString, QVariant> edit = {{"target_device", from}};
    // Merges these keys into the map and keeps target_device. Both ports become 65536 x 16, so
    // their products stay equal, and the 1048576 bits take the 64 blocks that do not fit MX40, at
    // 16384 bits a block.
    if (from != QLatin1String("MX40-CS256-C6"))
        edit.insert({{"Config/DEPTH_A", 65536}, {"Config/DEPTH_B", 65536}, {"Config/WIDTH_A", 16},
                     {"Config/WIDTH_B", 16}});
    const QString ipc = editedExample(QStringLiteral("moved"), edit);
    // The first run generates the instance for the old device. It has to succeed, or there would
    // be no complete set of files to compare the second run with.
    const IpgenRun made = runIpgen({QStringLiteral("regenerate"), QStringLiteral("--force"), ipc});
    QVERIFY2(made.exitCode == 0, describe(made));
    const QDir dir = QFileInfo(ipc).absoluteDir();
    // Maps each file name to its bytes, so a single comparison covers files added, removed and
    // changed.
    QMap<QString, QByteArray> before;
    for (const QString& name : dir.entryList(QDir::Files))
        before.insert(name, readFile(dir.filePath(name)));

    const IpgenRun run = runIpgen(
        {QStringLiteral("regenerate"), QStringLiteral("--force"), ipc, QStringLiteral("--device"), to});
    QVERIFY2(!run.crashed && run.exitCode == exitCode, describe(run));
    QMap<QString, QByteArray> after;
    for (const QString& name : dir.entryList(QDir::Files))
        after.insert(name, readFile(dir.filePath(name)));
    if (exitCode != 0) {
        QVERIFY2(run.err.contains(message), describe(run));
        QVERIFY(after == before);
        return;
    }
    // Read through a new QSettings object after the child has ended, so the value comes from the
    // file as the child left it.
    QCOMPARE(QSettings(ipc, QSettings::IniFormat).value("target_device").toString(), to);
    QVERIFY2(readFile(dir.filePath("moved.mod")).contains("device=" + to.toUtf8()),
             readFile(dir.filePath("moved.mod")).constData());
    // The same set of files as before. Their contents may differ, since some of them name the
    // device.
    QCOMPARE(after.keys(), before.keys());
}

// A QCoreApplication is enough, as the tests only start child processes and read files. The macro
// may stand ahead of the remaining member functions because the class is fully declared above; the
// .moc file with its slots is included at the end.
QTEST_GUILESS_MAIN(tst_Regenerate)
// create refuses an existing instance; --force replaces it, every file in the
// one transaction: a replacement that fails (here at the initialization
// file) leaves each old file as it was, byte for byte.
void tst_Regenerate::createForce()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("boot.mi"), "#format=hex\n1\n2\n"));
    // Both ports are 16 x 8, so the products match. The list sets no MEM_FILE and no READ, which
    // the runs below add as they need.
    const QStringList base{"create", "--dir", dir.path(), "--name", "ram", "--device",
                           "MX40-CS256-C6", "--set", "DEPTH_A=16", "--set", "DEPTH_B=16",
                           "--set", "WIDTH_A=8", "--set", "WIDTH_B=8"};
    const QStringList withInit = base + QStringList{"--set", "MEM_FILE=boot.mi"};
    const IpgenRun made = runIpgen(withInit);
    QVERIFY2(made.exitCode == 0, describe(made));
    // The order matters: the last check of this test takes the old ram.v by its index, 2.
    const QStringList files{"ram.ipc", "ram.mod", "ram.v", "ram_tmp.v", "ram.v.memh"};
    // Reads the files again at each call. The "(missing)" text keeps a file that is gone from
    // looking like an empty one.
    const auto contents = [&] {
        QList<QByteArray> all;
        for (const QString& f : files)
            all << readFile(dir.filePath(f), "(missing)");
        return all;
    };
    const QList<QByteArray> old = contents();

    // READ=1 asks for a different configuration and leaves out the memory file, so a run that
    // wrote in spite of its refusal would change the contents compared below.
    const IpgenRun refused = runIpgen(base + QStringList{"--set", "READ=1"});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("not created: the instance's files exist; choose another "
                                  "--name or --dir, use 'ipgen regenerate' on the existing "
                                  "instance, or replace it with --force"),
             describe(refused));
    QCOMPARE(contents(), old);

    // zz is not a hexadecimal number. With --force the existing files are no reason to refuse, so
    // the run goes on until it reads this file and has to undo whatever it replaced.
    QVERIFY(writeFile(dir.filePath("bad.mi"), "#format=hex\nzz\n"));
    const IpgenRun failed =
        runIpgen(base + QStringList{"--set", "MEM_FILE=bad.mi", "--set", "READ=1", "--force"});
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains("nothing was changed"), describe(failed));
    QCOMPARE(contents(), old);

    // The same request that made the instance, with one option changed, so the new ram.v differs
    // from the old one because of READ alone.
    const IpgenRun replaced = runIpgen(withInit + QStringList{"--set", "READ=1", "--force"});
    QVERIFY2(replaced.exitCode == 0, describe(replaced));
    QSettings ipc(dir.filePath("ram.ipc"), QSettings::IniFormat);
    QCOMPARE(ipc.value("Config/READ").toInt(), 1);
    // The newlines on both sides make sure the option is a whole line of the file and not a part
    // of a longer one.
    QVERIFY(readFile(dir.filePath("ram.mod")).contains("\n-read_mode pipeline\n"));
    QVERIFY(readFile(dir.filePath("ram.v")) != old.at(2));
}

// Without --jobs, a regenerate of several instances runs as many at a time as
// the processors it may use: the affinity mask that taskset or a container
// sets, which the child inherits from this process, not the machine's count.
void tst_Regenerate::defaultJobsFollowAffinity_data()
{
    // Both the number of processors allowed and the number of jobs the report must then give.
    QTest::addColumn<int>("processors");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

void tst_Regenerate::defaultJobsFollowAffinity()
{
    QFETCH(int, processors);
    // The mask the process started with. It serves as the pool to choose from and is put back
    // after the run.
    cpu_set_t own;
    CPU_ZERO(&own);
    QCOMPARE(sched_getaffinity(0, sizeof own, &own), 0);
    // The process needs strictly more processors than the case allows. With exactly 2 available,
    // the "two" case would restrict nothing and could not tell the mask from the processor count.
    if (CPU_COUNT(&own) <= processors)
        QSKIP("this process may not run on more processors than the case allows");
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    // Takes the first processors out of the own mask and not simply 0, 1 and so on, since the
    // process may not be allowed on those. From the mask {2, 3, 5} the "two" case takes 2 and 3.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
        if (CPU_ISSET(cpu, &own)) {
            CPU_SET(cpu, &fewer);
            ++taken;
        }
    QTemporaryDir dir;
    const QString a = copyExample(QStringLiteral("rsdp_typical"), dir.path());
    const QString b = copyExample(QStringLiteral("rsdp_typical_vhdl"), dir.path());
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    // The restriction is in force only around the child's run, which inherits it when it starts.
    QCOMPARE(sched_setaffinity(0, sizeof fewer, &fewer), 0);
    const IpgenRun run = runIpgen({QStringLiteral("regenerate"), a, b, QStringLiteral("--force"),
                                   QStringLiteral("--json")});
    // Restored before the result is checked: a failing QVERIFY2 returns from the function at once
    // and would leave later tests running on the reduced mask.
    QCOMPARE(sched_setaffinity(0, sizeof own, &own), 0);
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));
    const QJsonObject report = QJsonDocument::fromJson(run.outBytes).object();
    // The default of -1 makes a missing "jobs" key fail, as it equals neither 1 nor 2.
    QCOMPARE(report.value(QStringLiteral("jobs")).toInt(-1), processors);
    QCOMPARE(report.value(QStringLiteral("instances")).toArray().size(), 2);
}

#include "tst_regenerate.moc"
