// The generated files in the users' tools: Yosys infers each sample module's
// storage as one memory; each instantiation template, pasted into a wrapper
// with signals of the ports' names, compiles with its module in Icarus and
// GHDL; and Icarus, Verilator and Yosys, started in another directory than
// the module's, find the data file of a Verilog module.

#include "hdlfixture.h"
#include "testfiles.h"
#include "refmodel.h"
#include "simconfigs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using HdlFixture::describe;
using HdlFixture::run;

namespace {

// Both markers must match the template text character for character, since vhdlTemplateCompiles()
// cuts the file at their positions. They are VHDL comments themselves, so they may stay in the
// pasted text without affecting the wrapper.
const char* const kComponentMarker =
    "-- Component declaration, for the declarative part of an architecture:";
const char* const kInstanceMarker = "-- Instance, for the statement part of that architecture:";



// A Verilog range counted down to 0: width 8 gives [7:0], and width 1 gives [0:0], which is still
// a vector of one bit.
QString range(qint64 width) { return QStringLiteral("[%1:0]").arg(width - 1); }

// The VHDL counterpart of range(). Width 1 gives std_logic_vector(0 downto 0), a type distinct
// from std_logic, so a one-bit data or address port must be declared as a vector to match the
// wrapper's signal.
QString vector(qint64 width)
{
    return QStringLiteral("std_logic_vector(%1 downto 0)").arg(width - 1);
}

} // namespace

// Generates the Verilog and VHDL files of every sample configuration once, in initTestCase(), and
// then lets external tools judge them. The memory and template tests read those shared files from
// m_dir and add only wrappers and libraries beside them, whereas the last two tests generate
// modules of their own in subdirectories. Configurations travel through the data tables as an
// index into simConfigs(). Verdicts come from a tool's exit code together with its output, because
// several of the faults looked for are mere warnings to the tool.
class TestModGenTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void yosysInfersOneMemory_data();
    void yosysInfersOneMemory();
    void verilogTemplateCompiles_data();
    void verilogTemplateCompiles();
    void vhdlTemplateCompiles_data();
    void vhdlTemplateCompiles();
    void outputsIndependentOfLocation_data();
    void outputsIndependentOfLocation();
    void dataFileFoundFromElsewhere_data();
    void dataFileFoundFromElsewhere();

private:
    // Kept out of the slots section because Qt Test would run a private slot as a test of its own.
    void addConfigRows();
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Removed with everything in it when the test object is destroyed, so the files behind a
    // failure are gone after the run.
    QTemporaryDir m_dir;
};

void TestModGenTools::initTestCase()
{
    // A failure anywhere in initTestCase() makes Qt Test skip all test functions, so none of them
    // runs on a missing directory or on half of the generated files.
    QVERIFY(m_dir.isValid());
    for (const char* tool : {IVERILOG_EXE, GHDL_EXE, YOSYS_EXE})
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(tool)).isExecutable(),
                 qPrintable(QStringLiteral("tool not found: %1").arg(tool)));
    int index = 0;
    for (const SimConfig& config : simConfigs()) {
        // A fixed seed per position in the list (7 for the first configuration, 8 for the second)
        // makes every run use the same content. Inserting a configuration in the middle changes
        // the seeds of those after it.
        std::mt19937_64 random(7 + index++);
        const InitFile init = makeInitFile(config, random);
        QString initFile;
        // Without initialization the name stays empty, and that empty name is what generate()
        // receives; the text made above is then unused.
        if (config.init != SimConfig::Init::None) {
            initFile = path(QLatin1String(config.name) + QLatin1String(".mi"));
            QVERIFY(writeFile(initFile, init.text));
        }
        // Both languages share one directory and one base name; the extensions .v and .vhd keep
        // the modules and their _tmp templates apart.
        for (bool verilog : {true, false}) {
            // generate() reports by text: an empty string means success, anything else is the
            // message to show.
            const QString failure =
                HdlFixture::generate(config, verilog, m_dir.path() + QLatin1Char('/'), initFile);
            QVERIFY2(failure.isEmpty(), qPrintable(QLatin1String(config.name) + ": " + failure));
        }
    }
}

void TestModGenTools::addConfigRows()
{
    // QFETCH looks the column up by this name and type, so both must agree with the fetch in the
    // test that uses these rows.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < simConfigs().size(); ++i)
        QTest::newRow(simConfigs()[i].name) << int(i);
}

void TestModGenTools::yosysInfersOneMemory_data()
{
    // A sample: each shape of storage access, both reset modes, with and
    // without power-up content.
    QTest::addColumn<int>("index");
    for (const char* name : {"sdp_eq8_byp_sync", "sdp_eq8_pipe_async", "sdp_r4_1k_pipe_sync",
                             "sdp_w8_pipe_sync", "sdp_r8_np2_pipe_async", "sdp_w2_d3_byp_sync",
                             "sdp_r32_odd_pipe_async"}) {
        // Stays -1 if no configuration has this name. The test checks for that first, so a sample
        // renamed in simConfigs() fails instead of silently dropping out or indexing outside the
        // list.
        int index = -1;
        for (std::size_t i = 0; i < simConfigs().size(); ++i)
            if (qstrcmp(simConfigs()[i].name, name) == 0)
                index = int(i);
        QTest::newRow(name) << index;
    }
}

// Lets Yosys do the checking: "memory -nomap" gathers the storage and its ports into $mem_v2 cells
// without turning them into flip-flops, and each "select -assert-..." ends Yosys with an error if
// its count is wrong. The exit code is therefore the whole verdict.
void TestModGenTools::yosysInfersOneMemory()
{
    QFETCH(int, index);
    QVERIFY(index >= 0);
    const SimConfig& config = simConfigs()[std::size_t(index)];
    const QString name = QLatin1String(config.name);
    // The storage holds the narrower port's words; the wider port reaches
    // ratio of them at once, which Yosys keeps as one wide port.
    const bool wideWrite = config.widthA > config.widthB;
    // Example: port A of 1024 words of 8 bits and port B of 256 words of 32 bits give size 1024,
    // width 8 and ratio 4, so the cell must show RD_PORTS=4 and WR_PORTS=1. Equal widths count as
    // not wideWrite and give ratio 1, that is one port of each kind.
    const qint64 size = wideWrite ? config.depthB : config.depthA;
    const qint64 width = wideWrite ? config.widthB : config.widthA;
    const qint64 ratio = std::max(config.widthA, config.widthB) / width;
    // In the script, %i is Yosys's operator for the intersection of two selections; arg() leaves
    // it alone because no digit follows the percent sign. Each parameter is thus required of the
    // same single cell. The last line demands that no separate port or initialization cell is left
    // over, which would mean storage that was not merged into the memory.
    const QString script =
        QStringLiteral("read_verilog %1.v; hierarchy -check -top %1; proc; opt; memory -nomap; "
                       "opt; stat; "
                       "select -assert-count 1 t:$mem_v2; "
                       "select -assert-count 1 t:$mem_v2 r:SIZE=%2 %i r:WIDTH=%3 %i; "
                       "select -assert-count 1 t:$mem_v2 r:%4=%5 %i r:%6=1 %i; "
                       "select -assert-none t:$memrd t:$memwr t:$meminit t:$memrd_v2 t:$memwr_v2 "
                       "t:$meminit_v2 t:$mem")
            .arg(name)
            .arg(size)
            .arg(width)
            .arg(wideWrite ? QLatin1String("WR_PORTS") : QLatin1String("RD_PORTS"))
            .arg(ratio)
            .arg(wideWrite ? QLatin1String("RD_PORTS") : QLatin1String("WR_PORTS"));
    // The whole script is one argument after -p. It names the module file without a directory, so
    // Yosys has to run in m_dir.
    const QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-p"), script};
    const HdlFixture::Run yosys = run(QStringLiteral(YOSYS_EXE), arguments, m_dir.path());
    QVERIFY2(yosys.exitCode == 0, qPrintable(describe(QStringLiteral(YOSYS_EXE), arguments, yosys)));
}

void TestModGenTools::verilogTemplateCompiles_data() { addConfigRows(); }

void TestModGenTools::verilogTemplateCompiles()
{
    QFETCH(int, index);
    const SimConfig& config = simConfigs()[std::size_t(index)];
    const QString name = QLatin1String(config.name);
    // An empty result covers a template that is missing as well as one without content.
    const QByteArray instance = readFile(path(name + QLatin1String("_tmp.v")));
    QVERIFY(!instance.isEmpty());
    // Signals driving inputs are reg and the one on the output is wire, as Verilog requires of a
    // net driven by an instance. The template is appended after arg() has run, so a percent sign
    // in it could not be taken for a placeholder.
    const QString wrapper =
        QStringLiteral("module wrap_%1;\n"
                       "    reg %2 din; reg %3 ada; reg clka, cea, reseta, oce;\n"
                       "    wire %4 dout; reg %5 adb; reg clkb, ceb, resetb;\n")
            .arg(name, range(config.widthA), range(addressBits(config.depthA)),
                 range(config.widthB), range(addressBits(config.depthB)))
        + QString::fromUtf8(instance) + QStringLiteral("endmodule\n");
    const QString file = QStringLiteral("wrap_%1.v").arg(name);
    QVERIFY(writeFile(path(file), wrapper.toUtf8()));
    // -Wimplicit: a port connected to a misspelt signal would create a new net.
    const QStringList arguments = {QStringLiteral("-g2005"), QStringLiteral("-Wimplicit"),
                                   QStringLiteral("-Wportbind"), QStringLiteral("-o"),
                                   QStringLiteral("wrap_%1.vvp").arg(name), file,
                                   name + QLatin1String(".v")};
    const HdlFixture::Run built = run(QStringLiteral(IVERILOG_EXE), arguments, m_dir.path());
    // The faults that -Wimplicit and -Wportbind report leave the exit code at 0, so the output has
    // to be searched as well.
    QVERIFY2(built.exitCode == 0 && !built.output.contains(QLatin1String("warning")),
             qPrintable(describe(QStringLiteral(IVERILOG_EXE), arguments, built)));
}

void TestModGenTools::vhdlTemplateCompiles_data()
{
    // The value serves twice: as GHDL's --std option and as part of the name of the library
    // directory. 93c is GHDL's VHDL-93 with some relaxed rules.
    QTest::addColumn<QString>("standard");
    QTest::newRow("VHDL-93") << QStringLiteral("93c");
    QTest::newRow("VHDL-2008") << QStringLiteral("08");
}

// All wrappers analysed in one library, then each elaborated, which binds the
// component to the generated entity and checks every port against it.
void TestModGenTools::vhdlTemplateCompiles()
{
    QFETCH(QString, standard);
    QStringList files;
    for (const SimConfig& config : simConfigs()) {
        const QString name = QLatin1String(config.name);
        const QString text = QString::fromUtf8(readFile(path(name + QLatin1String("_tmp.vhd"))));
        const int component = text.indexOf(QLatin1String(kComponentMarker));
        const int instance = text.indexOf(QLatin1String(kInstanceMarker));
        // The second condition also rejects a missing instance marker: its position would be -1,
        // which is never greater than a component position of 0 or more.
        QVERIFY2(component >= 0 && instance > component, qPrintable(name));
        // The template is split in two: from the component marker up to the instance marker goes
        // before "begin", the rest after it. Text ahead of the component marker is left out.
        // Pasted whole on either side, one of the halves would stand where VHDL does not allow it.
        const QString wrapper =
            QStringLiteral("library ieee;\nuse ieee.std_logic_1164.all;\n\n"
                           "entity wrap_%1 is\nend entity wrap_%1;\n\n"
                           "architecture a of wrap_%1 is\n"
                           "    signal din : %2;\n    signal ada : %3;\n"
                           "    signal dout : %4;\n    signal adb : %5;\n"
                           "    signal clka, cea, reseta, oce, clkb, ceb, resetb : std_logic;\n")
                .arg(name, vector(config.widthA), vector(addressBits(config.depthA)),
                     vector(config.widthB), vector(addressBits(config.depthB)))
            + text.mid(component, instance - component) + QStringLiteral("begin\n")
            + text.mid(instance) + QStringLiteral("end architecture a;\n");
        const QString file = QStringLiteral("wrap_%1.vhd").arg(name);
        QVERIFY(writeFile(path(file), wrapper.toUtf8()));
        // GHDL analyses files in the order given, so each generated entity is in the library
        // before the wrapper that instantiates it.
        files << name + QLatin1String(".vhd") << file;
    }
    // One library directory per standard, templates93c and templates08, because units analysed
    // under one standard cannot be mixed with those of another. GHDL does not create the
    // directory, and the relative name works because it runs in m_dir.
    const QString work = QLatin1String("templates") + standard;
    QVERIFY(QDir(m_dir.path()).mkpath(work));
    const QStringList common = {QLatin1String("--std=") + standard,
                                QLatin1String("--workdir=") + work};
    const QStringList analyse = QStringList{QStringLiteral("-a")} + common + files;
    const HdlFixture::Run analysed = run(QStringLiteral(GHDL_EXE), analyse, m_dir.path());
    // Any output at all counts as a failure, so a mere warning from GHDL fails the test too.
    QVERIFY2(analysed.exitCode == 0 && analysed.output.trimmed().isEmpty(),
             qPrintable(describe(QStringLiteral(GHDL_EXE), analyse, analysed)));
    for (const SimConfig& config : simConfigs()) {
        const QStringList elaborate = QStringList{QStringLiteral("-e")} + common
                                      + QStringList{QStringLiteral("wrap_%1").arg(config.name)};
        const HdlFixture::Run elaborated = run(QStringLiteral(GHDL_EXE), elaborate, m_dir.path());
        // The silence matters most here: GHDL can report a component left without an entity as a
        // warning only, and still exit with 0.
        QVERIFY2(elaborated.exitCode == 0 && elaborated.output.trimmed().isEmpty(),
                 qPrintable(describe(QStringLiteral(GHDL_EXE), elaborate, elaborated)));
    }
}

void TestModGenTools::outputsIndependentOfLocation_data()
{
    QTest::addColumn<bool>("verilog");
    QTest::addColumn<bool>("relativeInit");
    // The row names also become directory names in the test, so a slash in one would add a
    // directory level.
    QTest::newRow("Verilog, init file beside the module") << true << true;
    QTest::newRow("Verilog, init file by absolute path") << true << false;
    QTest::newRow("VHDL, init file beside the module") << false << true;
    QTest::newRow("VHDL, init file by absolute path") << false << false;
}

// An instance directory copied elsewhere regenerates byte for byte the same
// module, template and data file: they hold no directory and nothing of the
// moment.
void TestModGenTools::outputsIndependentOfLocation()
{
    QFETCH(bool, verilog);
    QFETCH(bool, relativeInit);
    // Both ports span the same 500 bits, 100 words of 5 and 25 words of 20. The storage has the
    // narrower port's shape, hence 100 words in the data file.
    const SimConfig config = {"sdp_moved", 100, 5, 25, 20, true, false, SimConfig::Init::PortA,
                              true, true};
    std::mt19937_64 random(99);
    // Made once, outside the loop, so both copies start from identical content and can differ only
    // by where they are.
    const InitFile init = makeInitFile(config, random);
    QByteArray outputs[2];
    for (int copy = 0; copy < 2; ++copy) {
        // arg() replaces both occurrences of %2, so copy 0 lies in "place0/deeper 0/" and copy 1
        // in "place1/deeper 1/" below the row's name. The space puts directory names that need
        // quoting to the test.
        const QString dir = path(QStringLiteral("%1/place%2/deeper %2/")
                                     .arg(QLatin1String(QTest::currentDataTag()))
                                     .arg(copy));
        QVERIFY(QDir().mkpath(dir));
        const QString mi = dir + QLatin1String("sdp_moved.mi");
        QVERIFY(writeFile(mi, init.text));
        const QString failure = HdlFixture::generate(
            config, verilog, dir, relativeInit ? QStringLiteral("sdp_moved.mi") : mi);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString extension = verilog ? QStringLiteral(".v") : QStringLiteral(".vhd");
        const QByteArray module = readFile(dir + QLatin1String("sdp_moved") + extension);
        const QByteArray instance = readFile(dir + QLatin1String("sdp_moved_tmp") + extension);
        QVERIFY(!module.isEmpty() && !instance.isEmpty());
        // path() of an empty name is the temporary directory itself. That part is common to both
        // copies, so comparing them at the end would not reveal a module that names it alone.
        QVERIFY2(!module.contains(path(QString()).toUtf8()), "the module names its directory");
        // The data file that a Verilog module reads; a VHDL module holds its content.
        const QString dataFile = dir + QLatin1String("sdp_moved.v.memh");
        // Checks both directions: the file must exist for Verilog and must not exist for VHDL.
        QCOMPARE(QFileInfo::exists(dataFile), verilog);
        const QByteArray data = verilog ? readFile(dataFile) : QByteArray();
        // One heading line and one line for each of the 100 storage words.
        QVERIFY(!verilog || data.count('\n') == 1 + 100);
        QVERIFY2(!data.contains(path(QString()).toUtf8()), "the data file names its directory");
        outputs[copy] = module + instance + data;
    }
    QCOMPARE(outputs[0], outputs[1]);
}

void TestModGenTools::dataFileFoundFromElsewhere_data()
{
    // Directories under the project, which holds rtl/ (the generated files)
    // and sim/ (the test bench); the module is named as given, or by its
    // absolute path for "ABS". run/elsewhere is not at the depth of sim/, so
    // that a path relative to sim/ does not lead to rtl/ from there.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("buildIn"); // where the compiler (or Yosys) runs
    QTest::addColumn<QString>("module");  // the module file as the compiler is given it
    QTest::addColumn<QString>("runIn");   // where the simulation runs
    QTest::newRow("Icarus in sim/") << "icarus" << "sim" << "../rtl/sdp_found.v" << "sim";
    QTest::newRow("Icarus in the project") << "icarus" << "." << "rtl/sdp_found.v" << ".";
    QTest::newRow("Icarus, absolute path, run elsewhere") << "icarus" << "sim" << "ABS"
                                                          << "run/elsewhere";
    QTest::newRow("Verilator in sim/") << "verilator" << "sim" << "../rtl/sdp_found.v" << "sim";
    QTest::newRow("Verilator, absolute path, run elsewhere") << "verilator" << "sim" << "ABS"
                                                             << "run/elsewhere";
    // The empty last column is never used: the Yosys branch returns before any simulation is
    // started.
    QTest::newRow("Yosys in syn/") << "yosys" << "syn" << "../rtl/sdp_found.v" << "";
    QTest::newRow("Yosys in the project") << "yosys" << "." << "rtl/sdp_found.v" << "";
}

// The power-up content reaches the memory however the tool is started, as
// the help describes: each word of the initialization file is read back.
void TestModGenTools::dataFileFoundFromElsewhere()
{
    QFETCH(QString, tool);
    QFETCH(QString, buildIn);
    QFETCH(QString, module);
    QFETCH(QString, runIn);
    // Each row gets a fresh directory, found0, found1 and so on, so a tool cannot pick up a data
    // file or a build left by an earlier row.
    static int projects = 0;
    const QDir project(path(QStringLiteral("found%1").arg(projects++)));
    // All are created for every row, since a tool can only be started in a directory that exists.
    for (const char* sub : {"rtl", "sim", "syn", "run/elsewhere"})
        QVERIFY(project.mkpath(QLatin1String(sub)));
    // The bench below has this depth written out, in its 4-bit address and its loop to 16, so the
    // two must change together.
    const int depth = 16;
    QByteArray mi = "#format=hex\n";
    QStringList words;
    for (int i = 0; i < depth; ++i) {
        // Word 0 is 05, word 1 is 2a, and word 7 is 264 & 0xff, that is 08. As 37 is odd, the 16
        // values all differ, so a shifted or swapped word shows up. The padding to two digits
        // matches what %h prints for 8 bits.
        words << QStringLiteral("%1").arg((i * 37 + 5) & 0xff, 2, 16, QLatin1Char('0'));
        mi += words.last().toLatin1() + '\n';
    }
    QVERIFY(writeFile(project.filePath(QStringLiteral("rtl/boot.mi")), mi));
    // The name recurs in the bench's instance and in the module paths of the data rows.
    const SimConfig config = {"sdp_found", depth, 8, depth, 8, false, false,
                              SimConfig::Init::PortA, true, false};
    const QString failure = HdlFixture::generate(
        config, true, project.filePath(QStringLiteral("rtl")) + QLatin1Char('/'),
        QStringLiteral("boot.mi"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString moduleArg =
        module == QLatin1String("ABS") ? project.filePath(QStringLiteral("rtl/sdp_found.v"))
                                       : module;
    const QString build = project.filePath(buildIn);
    const QString runDir = project.filePath(runIn);

    // Yosys does not simulate, so the content is looked up in the memory cell's INIT parameter
    // instead. The dump goes to an absolute path, independent of the directory Yosys runs in.
    if (tool == QLatin1String("yosys")) {
        const QString dump = project.filePath(QStringLiteral("init.txt"));
        const QStringList arguments = {
            QStringLiteral("-q"), QStringLiteral("-p"),
            QStringLiteral("read_verilog %1; proc; memory -nomap; tee -q -o %2 dump t:$mem_v2")
                .arg(moduleArg, dump)};
        const HdlFixture::Run yosys = run(QStringLiteral(YOSYS_EXE), arguments, build);
        QVERIFY2(yosys.exitCode == 0,
                 qPrintable(describe(QStringLiteral(YOSYS_EXE), arguments, yosys)));
        // INIT holds the words, the last one first, 8 bits each.
        QString bits;
        // Constants are written with the highest bit first, so word 15 (30, or 00110000) leads and
        // word 0 (05, or 00000101) ends the string.
        for (int i = depth - 1; i >= 0; --i)
            bits += QStringLiteral("%1").arg(words[i].toInt(nullptr, 16), 8, 2, QLatin1Char('0'));
        const QByteArray text = readFile(dump);
        // The length prefix, 128 for 16 words of 8 bits, and the closing line end make this a
        // match of the entire constant, not of a part of it.
        QVERIFY2(text.contains("parameter \\INIT " + QByteArray::number(depth * 8) + "'"
                               + bits.toLatin1() + "\n"),
                 text.constData());
        return;
    }

    // A bench that reads every word once, and prints them in one line.
    const QString bench = project.filePath(QStringLiteral("sim/tb.v"));
    // The address changes while the clock is low, and the word is printed after one rising edge; a
    // module that needed a second edge to deliver its data would print each word one place late.
    // Port A's clock runs too, but its enable is held at 0 so that the zero on din does not
    // replace the content under test.
    QVERIFY(writeFile(bench,
                      "module tb;\n"
                      "    reg clk = 0;\n"
                      "    reg [3:0] adb = 0;\n"
                      "    wire [7:0] dout;\n"
                      "    integer i;\n"
                      "    sdp_found dut (.din(8'h0), .ada(4'h0), .clka(clk), .cea(1'b0),\n"
                      "        .reseta(1'b0), .oce(1'b0), .dout(dout), .adb(adb), .clkb(clk),\n"
                      "        .ceb(1'b1), .resetb(1'b0));\n"
                      "    initial begin\n"
                      "        $write(\"words:\");\n"
                      "        for (i = 0; i < 16; i = i + 1) begin\n"
                      "            adb = i;\n"
                      "            #1 clk = 1;\n"
                      "            #1 clk = 0;\n"
                      "            $write(\" %h\", dout);\n"
                      "        end\n"
                      "        $write(\"\\n\");\n"
                      "        $finish;\n"
                      "    end\n"
                      "endmodule\n"));
    QString program;
    QStringList arguments;
    // The compiler runs in the row's build directory and the result in its run directory. The
    // bench and the compiled program are named by absolute paths, so only the module argument, and
    // the data file found through it, depend on those directories.
    if (tool == QLatin1String("icarus")) {
        const QString vvp = project.filePath(QStringLiteral("sim/tb.vvp"));
        arguments = QStringList{QStringLiteral("-g2005"), QStringLiteral("-o"), vvp, bench,
                                moduleArg};
        const HdlFixture::Run compiled = run(QStringLiteral(IVERILOG_EXE), arguments, build);
        QVERIFY2(compiled.exitCode == 0,
                 qPrintable(describe(QStringLiteral(IVERILOG_EXE), arguments, compiled)));
        program = QStringLiteral(VVP_EXE);
        // With -n, a $stop ends vvp instead of waiting for input at a prompt, which would hang the
        // test.
        arguments = QStringList{QStringLiteral("-n"), vvp};
    } else {
        const QString obj = project.filePath(QStringLiteral("sim/obj"));
        // --binary has Verilator generate the main program, build it and support the bench's
        // delays. -Wno-fatal keeps lint warnings, such as for assigning an integer to the 4-bit
        // address, from failing the build.
        arguments = QStringList{QStringLiteral("--binary"), QStringLiteral("-Wno-fatal"),
                                QStringLiteral("-j"),       QStringLiteral("2"),
                                QStringLiteral("--top-module"), QStringLiteral("tb"),
                                QStringLiteral("-Mdir"),    obj,
                                bench,                      moduleArg};
        const HdlFixture::Run built = run(QStringLiteral(VERILATOR_EXE), arguments, build);
        QVERIFY2(built.exitCode == 0,
                 qPrintable(describe(QStringLiteral(VERILATOR_EXE), arguments, built)));
        // Verilator names the program after the top module with a V in front. It takes no
        // arguments, so those of the compiler are dropped before the run and before any failure
        // report.
        program = obj + QStringLiteral("/Vtb");
        arguments.clear();
    }
    const HdlFixture::Run simulated = run(program, arguments, runDir);
    const QString expected = QStringLiteral("words: ") + words.join(QLatin1Char(' ')) + '\n';
    // The expected line begins "words: 05 2a 4f", and its line end rules out extra words. The
    // search for "memh" catches a simulator's message about $readmemh or the data file, even when
    // the run otherwise succeeds.
    QVERIFY2(simulated.exitCode == 0 && simulated.output.contains(expected)
                 && !simulated.output.contains(QLatin1String("memh")),
             qPrintable(describe(program, arguments, simulated)));
}

// Creates a QCoreApplication rather than a GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestModGenTools)
#include "tst_modgentools.moc"
