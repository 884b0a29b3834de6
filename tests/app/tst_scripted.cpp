// Scripted flows through the real ipgen, in temporary directories: create
// with --set, regenerate --set, estimate across devices and every --json
// document. A scripted instance must be byte for byte what the core's dialog
// makes when a user sets the same values in it.
#include "dialogdriver.h"
#include "testfiles.h"
#include "ipgenprocess.h"

#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using IPGen::DialogDriver;
using IPGen::confirmDialog;

namespace {

// Runs the real ipgen as a child process and checks its exit code, its output and the files it
// leaves. Most tests are table driven: a _data slot lists arguments and expected results, and the
// slot of the same name runs once for each row. Files go into numbered directories under one
// temporary directory, so no row sees what another wrote. Results are checked against a second
// source where there is one: the dialog, the checked-in example, the text form of the same
// command, or a create for the same device.
const char kDevice[] = "MX40-CS256-C6";

// The Overview's typical instance: 1024 x 8 in, 256 x 32 out, Pipeline.
const QStringList kTypical = {"--set", "DEPTH_A=1024", "--set", "WIDTH_A=8", "--set",
                              "DEPTH_B=256",  "--set", "WIDTH_B=32", "--set", "READ=1"};



// Names only, sorted, with subdirectories included. The refusal tests compare this with an empty
// list to show that a failed run left nothing behind.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The document a --json run printed; null when it is not one JSON object.
QJsonObject document(const IpgenRun& run)
{
    // Parses the raw bytes of standard output, so stray text around the document makes the parse
    // fail. Callers see that as an empty object and report the whole run.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.outBytes, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object()
                                                                     : QJsonObject();
}

// A value that is missing or not an array gives an empty list, and an element that is not a string
// gives an empty string, so a wrong document shows up as a failed comparison.
QStringList strings(const QJsonValue& array)
{
    QStringList list;
    for (const QJsonValue& v : array.toArray())
        list << v.toString();
    return list;
}

// The usage lines of the text form as the JSON form gives them.
QJsonObject usageOf(const IpgenRun& run)
{
    QJsonObject usage;
    for (const QString& line : run.outLines()) {
        // For "rSDP Usage: 1" the marker is found at 4: the key is the 4 characters before it and
        // the number starts at 4 + 8 = 12, the marker being 8 characters long. Lines without the
        // marker, or with no name before it, are passed over.
        const int at = line.indexOf(QLatin1String(" Usage: "));
        if (at > 0)
            usage.insert(line.left(at), line.mid(at + 8).toLongLong());
    }
    return usage;
}

// Reads the group back through QSettings, whose keys come out in alphabetical order and not in the
// order of the file. Expected lists must be written in that order too.
QStringList configLines(const QString& ipc)
{
    QSettings settings(ipc, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Config"));
    QStringList lines;
    for (const QString& key : settings.childKeys())
        lines << key + QLatin1Char('=') + settings.value(key).toString();
    return lines;
}

} // namespace

class tst_Scripted : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsTheDialog();
    void createSets_data();
    void createSets();
    void refused_data();
    void refused();
    void regenerateChangesOneOption_data();
    void regenerateChangesOneOption();
    void estimateAgrees_data();
    void estimateAgrees();
    void jsonMatchesText();
    void utf8InstanceFile();

private:
    QString freshDir();

    QTemporaryDir m_tmp;
    // Number of the last directory handed out; freshDir raises it before use, so the first one is
    // d1.
    int m_dirs = 0;
};

void tst_Scripted::initTestCase()
{
    QVERIFY(m_tmp.isValid());
}

// The counter makes each name new within the run, so callers can rely on an empty directory. An
// empty string means that it could not be made.
QString tst_Scripted::freshDir()
{
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("d%1").arg(++m_dirs));
    return QDir().mkpath(dir) ? dir : QString();
}

// The typical instance made in the core's dialog, as a user would (in this
// process, through the real plug-in), and then by a scripted create in the
// same directory: every file is identical.
void tst_Scripted::sameAsTheDialog()
{
    const QString dir = freshDir();
    const QString name = QStringLiteral("rsdp_typical");
    Host::PluginLoader loader;
    loader.loadDirectory(QStringLiteral(RSDP_PLUGIN_DIR));
    // Exactly one core is expected, which is why first() below needs no search by name.
    QCOMPARE(loader.cores().size(), 1);
    Host::MessageBoxCatcher catcher;
    bool accepted = false;
    // The driver has to exist before create() is called, since the dialog appears inside that
    // call. The callback fills the dialog in and confirms it; accepted stays false if it never ran
    // or the confirmation failed, so the check after create() covers both.
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        // Widgets are found by their object names, and a name that no longer matches gives a null
        // pointer. Renaming a field in the dialog means changing it here as well.
        for (const char* field : {"editModuleName", "editFileName"})
            dialog->findChild<QLineEdit*>(QLatin1String(field))->setText(name);
        const QList<QPair<const char*, int>> values = {{"spinBoxDepthA", 1024},
                                                       {"spinBoxWidthA", 8},
                                                       {"spinBoxDepthB", 256},
                                                       {"spinBoxWidthB", 32}};
        for (const auto& v : values)
            dialog->findChild<QSpinBox*>(QLatin1String(v.first))->setValue(v.second);
        // Item 1 of the read mode box is what READ=1 selects in kTypical.
        dialog->findChild<QComboBox*>(QStringLiteral("comBoxReadMode"))->setCurrentIndex(1);
        accepted = confirmDialog(dialog);
    });
    loader.cores().first()->create(dir, DEV::DeviceLibrary::find(QLatin1String(kDevice)));
    QVERIFY(accepted);
    QVERIFY(catcher.boxes().isEmpty());

    // The order matters: the expected output below lists the "wrote:" lines in this same order.
    const QStringList files = {name + ".ipc", name + ".mod",  name + ".v",   name + "_tmp.v",
                               name + ".f",   name + ".core", name + ".html"};
    QMap<QString, QByteArray> made;
    for (const QString& f : files) {
        made.insert(f, readFile(QDir(dir).filePath(f)));
        QVERIFY2(!made.value(f).isEmpty(), qPrintable(f));
        // Each file is removed once its bytes are kept. Otherwise a scripted run that failed to
        // write one would be compared with the dialog's own file and pass.
        QVERIFY(QFile::remove(QDir(dir).filePath(f)));
    }

    const IpgenRun run = runIpgen(QStringList{"create", "--dir", dir, "--device", kDevice,
                                              "--name", name} + kTypical);
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));
    for (const QString& f : files)
        QVERIFY2(readFile(QDir(dir).filePath(f)) == made.value(f), qPrintable(f));
    // The dialog and the scripted run could both change in the same way and still agree; the
    // checked-in example catches that.
    QCOMPARE(made.value(name + ".ipc"),
             readFile(QStringLiteral(RSDP_SOURCE_DIR "/examples/rsdp_typical/rsdp_typical.ipc")));
    // What regenerate prints: the usage lines, then the files written.
    QStringList expected = {"rSDP Usage: 1", "DFF Usage: 0", "LUT Usage: 0", "MUX Usage: 0"};
    for (const QString& f : files)
        expected << "wrote: " + QDir(dir).filePath(f);
    // Nothing more: a command-line run opens no editor and claims none.
    QCOMPARE(run.outLines(), expected);
}

void tst_Scripted::createSets_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("config");    // the .ipc's "Config" group
    QTest::addColumn<QStringList>("modLines");  // lines the mod file holds
    QTest::addColumn<QString>("module");        // the module file

    // kTypical sets neither LANG nor RESET_MODE, so LANG=0 and RESET_MODE=true here are defaults
    // that still get written. MEM_FILE and DIMENSION_MATCH are not written unless they are set, as
    // the row that sets them shows.
    const QStringList typicalConfig = {"DEPTH_A=1024", "DEPTH_B=256", "LANG=0", "READ=1",
                                       "RESET_MODE=true", "WIDTH_A=8", "WIDTH_B=32"};
    QTest::newRow("depths, widths, read mode")
        << kTypical << typicalConfig
        << QStringList{"-depth_0 1024", "-depth_1 256", "-width_0 8", "-width_1 32",
                       "-read_mode pipeline"}
        << "s.v";
    QTest::newRow("LANG") << kTypical + QStringList{"--set", "LANG=1"}
                          << QStringList{"DEPTH_A=1024", "DEPTH_B=256", "LANG=1", "READ=1",
                                         "RESET_MODE=true", "WIDTH_A=8", "WIDTH_B=32"}
                          << QStringList{"-file_type vhdl"} << "s.vhd";
    // The option must leave the same configuration and the same kind of module file as LANG=1 in
    // the row above.
    QTest::newRow("--language") << kTypical + QStringList{"--language", "vhdl"}
                                << QStringList{"DEPTH_A=1024", "DEPTH_B=256", "LANG=1", "READ=1",
                                               "RESET_MODE=true", "WIDTH_A=8", "WIDTH_B=32"}
                                << QStringList{"-file_type vhdl"} << "s.vhd";
    // kTypical already holds READ=1; the added READ=0 comes later on the command line and so takes
    // effect.
    QTest::newRow("READ=0") << kTypical + QStringList{"--set", "READ=0"}
                            << QStringList{"DEPTH_A=1024", "DEPTH_B=256", "LANG=0", "READ=0",
                                           "RESET_MODE=true", "WIDTH_A=8", "WIDTH_B=32"}
                            << QStringList{"-read_mode bypass"} << "s.v";
    QTest::newRow("RESET_MODE") << kTypical + QStringList{"--set", "RESET_MODE=false"}
                                << QStringList{"DEPTH_A=1024", "DEPTH_B=256", "LANG=0", "READ=1",
                                               "RESET_MODE=false", "WIDTH_A=8", "WIDTH_B=32"}
                                << QStringList{"-reset_mode async"} << "s.v";
    // The file name goes unchanged into both the instance file and the mod file, while 66 becomes
    // port_B in the mod file.
    QTest::newRow("MEM_FILE and DIMENSION_MATCH")
        << kTypical + QStringList{"--set", "MEM_FILE=init.mi", "--set", "DIMENSION_MATCH=66"}
        << QStringList{"DEPTH_A=1024", "DEPTH_B=256", "DIMENSION_MATCH=66", "LANG=0",
                       "MEM_FILE=init.mi", "READ=1", "RESET_MODE=true", "WIDTH_A=8", "WIDTH_B=32"}
        << QStringList{"-init_file init.mi", "-init_match port_B"} << "s.v";
    // Here the extra value stands in front, so DEPTH_A=1024 from kTypical replaces 64 and the
    // result is the plain typical configuration.
    QTest::newRow("the last --set of a key wins")
        << QStringList{"--set", "DEPTH_A=64"} + kTypical << typicalConfig
        << QStringList{"-depth_0 1024"} << "s.v";
}

void tst_Scripted::createSets()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, config);
    QFETCH(QStringList, modLines);
    QFETCH(QString, module);
    const QString dir = freshDir();
    // Written for every row, though only the MEM_FILE row names it.
    QVERIFY(writeFile(QDir(dir).filePath("init.mi"), "#format=hex\nDEADBEEF\n"));
    const IpgenRun run = runIpgen(QStringList{"create", "--dir", dir, "--device", kDevice,
                                              "--name", "s"} + args);
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));
    // The whole group is compared, so a key too many fails the row just as a missing or wrong one
    // does.
    QCOMPARE(configLines(QDir(dir).filePath("s.ipc")), config);
    const QStringList mod = QString::fromUtf8(readFile(QDir(dir).filePath("s.mod"))).split('\n');
    // Only the lines a row cares about are looked for, but each must match a complete line:
    // "-width_0 8" is not satisfied by "-width_0 80".
    for (const QString& line : modLines)
        QVERIFY2(mod.contains(line), qPrintable(line + "\n" + mod.join('\n')));
    // QFileInfo gives size 0 for a file that does not exist, so this also checks that the module
    // got the expected suffix.
    QVERIFY(QFileInfo(QDir(dir).filePath(module)).size() > 0);
}

void tst_Scripted::refused_data()
{
    QTest::addColumn<QStringList>("args");  // {dir} is the run's directory
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // {dir} stays a placeholder because this function builds the whole table before any row has
    // its directory; refused() fills it in.
    const QStringList create = {"create", "--dir", "{dir}", "--device", kDevice};
    // Shorthand for a bad option on create. Exit code 2 marks a wrong command line; rows that use
    // another command or expect another code are written out in full.
    const auto row = [&](const char* name, const QStringList& sets, const QString& message) {
        QTest::newRow(name) << create + sets << 2 << message;
    };
    // The message is searched for as a part of standard error, so this one row pins the full list
    // of keys and the next can stop after the unknown name.
    row("unknown key", {"--set", "DEPTH=1"},
        "--set DEPTH=1: unknown key 'DEPTH'; the keys are LANG, DEPTH_A, WIDTH_A, DEPTH_B, "
        "WIDTH_B, READ, RESET_MODE, MEM_FILE, DIMENSION_MATCH");
    row("lower-case key", {"--set", "depth_a=1024"}, "--set depth_a=1024: unknown key 'depth_a'");
    row("no value", {"--set", "DEPTH_A"}, "--set DEPTH_A: expected KEY=VALUE");
    row("no key", {"--set", "=5"}, "--set =5: expected KEY=VALUE");
    row("hexadecimal", {"--set", "DEPTH_A=0x400"},
        "--set DEPTH_A=0x400: not a whole decimal number; allowed: a whole decimal number from "
        "2 to 2147483647");
    row("empty number", {"--set", "WIDTH_A="}, "--set WIDTH_A=: not a whole decimal number");
    row("below the range", {"--set", "WIDTH_B=0"},
        "--set WIDTH_B=0: outside 1..2147483647; allowed: a whole decimal number from 1 to "
        "2147483647");
    // One more than 2147483647, the largest 32-bit int. It must be refused as out of range and not
    // wrap to a negative depth.
    row("beyond int", {"--set", "DEPTH_B=2147483648"},
        "--set DEPTH_B=2147483648: outside 2..2147483647");
    row("read mode beyond the items", {"--set", "READ=2"},
        "--set READ=2: not an item index (0..1); allowed: an item index from 0 to 1");
    row("read mode by name", {"--set", "READ=pipeline"},
        "--set READ=pipeline: not a whole decimal number; allowed: an item index from 0 to 1");
    // -1 does parse as a whole number, so the complaint is about the index range, unlike for
    // READ=pipeline above.
    row("negative language", {"--set", "LANG=-1"}, "--set LANG=-1: not an item index (0..1)");
    row("reset mode by name", {"--set", "RESET_MODE=async"},
        "--set RESET_MODE=async: neither true nor false; allowed: true or false");
    row("port C", {"--set", "DIMENSION_MATCH=67"},
        "--set DIMENSION_MATCH=67: neither 65 nor 66; allowed: 65 or 66");
    // Both errors must come from one run, in command-line order and on adjacent lines. The "error:
    // " prefixes and line ends are part of the text to pin that down.
    row("two bad values", {"--set", "DEPTH_A=x", "--set", "READ=9"},
        "error: --set DEPTH_A=x: not a whole decimal number; allowed: a whole decimal number "
        "from 2 to 2147483647\nerror: --set READ=9: not an item index (0..1); allowed: an item "
        "index from 0 to 1\n");
    row("unknown language", {"--language", "systemc"},
        "--language systemc: expected verilog or vhdl");
    QTest::newRow("estimate, bad value")
        << QStringList{"estimate", "--device", kDevice, "--set", "RESET_MODE=1"} << 2
        << "--set RESET_MODE=1: neither true nor false";
    QTest::newRow("estimate on one device and all")
        << QStringList{"estimate", "--device", kDevice, "--all-devices"} << 2
        << "'estimate' needs either --device ID or --all-devices";
    QTest::newRow("estimate on no device")
        << QStringList{"estimate"} << 2 << "'estimate' needs either --device ID or --all-devices";
    QTest::newRow("--set on list") << QStringList{"list", "--set", "READ=1"} << 2
                                   << "--set belongs to 'create', 'regenerate' and 'estimate' only";
    // No x.ipc exists in the row's directory, yet the complaint is about the option: the command
    // line is judged before the file is looked for.
    QTest::newRow("--json on open") << QStringList{"open", "x.ipc", "--json"} << 2
                                    << "--json belongs to 'list', 'devices', 'create', "
                                       "'regenerate', 'estimate', 'testbench', 'project', "
                                       "'verify' and 'report' only";
    QTest::newRow("mistyped command") << QStringList{"regenrate", "x.ipc"} << 2
                                      << "unknown command 'regenrate'; did you mean 'regenerate'?";
    QTest::newRow("command cut short") << QStringList{"est", "--all-devices"} << 2
                                       << "unknown command 'est'; did you mean 'estimate'?";
    QTest::newRow("mistyped option")
        << QStringList{"estimate", "--all-device"} << 2
        << "Unknown option 'all-device'. Did you mean '--all-devices'?";
    // The line end directly after the quoted name shows that no suggestion follows when no command
    // is close.
    QTest::newRow("nothing near") << QStringList{"xyzzyplugh"} << 2
                                  << "unknown command 'xyzzyplugh'\n";
    // Exit code 1, not 2: each value is allowed by itself and the command line is correct, but the
    // memory of 65536 x 32 bits is too large for this device.
    QTest::newRow("fits no device")
        << QStringList{"estimate", "--device", "MX10-QN88-C6", "--set", "DEPTH_A=65536", "--set",
                       "DEPTH_B=65536", "--set", "WIDTH_A=32", "--set", "WIDTH_B=32"}
        << 1 << "error: the memory does not fit MX10-QN88-C6";
}

void tst_Scripted::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString dir = freshDir();
    // QFETCH gives the row's values as local copies, so filling in the directory does not change
    // the table.
    for (QString& a : args)
        a.replace(QLatin1String("{dir}"), dir);
    // The run's working directory is the fresh one too, so a file written under a relative name
    // would also be found by the check at the end.
    const IpgenRun run = runIpgen(args, dir);
    QVERIFY2(!run.crashed && run.exitCode == exitCode, describe(run));
    QVERIFY2(run.err.contains(message), describe(run));
    QVERIFY2(!run.out.contains(QLatin1String("wrote:")), describe(run));
    QCOMPARE(entries(dir), QStringList());
}

// Expected lines stand in the order of the instance file, since the test collects differences from
// top to bottom.
void tst_Scripted::regenerateChangesOneOption_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QStringList>("changed");  // the .ipc lines that differ afterwards
    QTest::newRow("READ") << QStringList{"READ=0"} << QStringList{"READ=0"};
    QTest::newRow("RESET_MODE") << QStringList{"RESET_MODE=false"}
                                << QStringList{"RESET_MODE=false"};
    // Both change together so that the ports keep the same number of bits: 2048 x 4 = 8192, as 256
    // x 32 on port B.
    QTest::newRow("depth and width of port A")
        << QStringList{"DEPTH_A=2048", "WIDTH_A=4"} << QStringList{"DEPTH_A=2048", "WIDTH_A=4"};
    // The example already has WIDTH_B=32, so the rewritten file must equal the old one line for
    // line.
    QTest::newRow("the value it had") << QStringList{"WIDTH_B=32"} << QStringList();
}

void tst_Scripted::regenerateChangesOneOption()
{
    QFETCH(QStringList, sets);
    QFETCH(QStringList, changed);
    const QString dir = freshDir();
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir);
    QVERIFY(!ipc.isEmpty());
    const QStringList before = QString::fromUtf8(readFile(ipc)).split('\n');
    QStringList args = {"regenerate", ipc, "--force"};
    for (const QString& s : sets)
        args << "--set" << s;
    const IpgenRun run = runIpgen(args);
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));
    const QStringList after = QString::fromUtf8(readFile(ipc)).split('\n');
    // Checked first because the loop below uses one index for both lists; it also rules out added
    // or dropped lines.
    QCOMPARE(after.size(), before.size());
    QStringList differing;
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i) != before.at(i))
            differing << after.at(i);
    QCOMPARE(differing, changed);
}

// The fitting counts depend on the devices in the library, so adding or removing a device may mean
// changing them.
void tst_Scripted::estimateAgrees_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("fitting");  // devices it fits
    QTest::newRow("typical") << kTypical << 5;
    QTest::newRow("64K x 32: the large Meridian only")
        << QStringList{"--set", "DEPTH_A=65536", "--set", "WIDTH_A=32", "--set", "DEPTH_B=65536",
                       "--set", "WIDTH_B=32"}
        << 1;
    // 2048 x 9 and 1024 x 18 are both 18432 bits. READ is not set here, so the row runs with its
    // default.
    QTest::newRow("9-bit words, bypass")
        << QStringList{"--set", "DEPTH_A=2048", "--set", "WIDTH_A=9", "--set", "DEPTH_B=1024",
                       "--set", "WIDTH_B=18"}
        << 5;
    // Both ports hold 8192 bits, so the sizes agree and it is the ratio, 64 / 1 = 64, that rules
    // out every device.
    QTest::newRow("width ratio beyond 32: none")
        << QStringList{"--set", "DEPTH_A=8192", "--set", "WIDTH_A=1", "--set", "DEPTH_B=128",
                       "--set", "WIDTH_B=64"}
        << 0;
}

// Each device's estimate is what regenerating the same configuration for it
// shows, and a device it does not fit refuses the instance with the
// estimator's message.
void tst_Scripted::estimateAgrees()
{
    QFETCH(QStringList, sets);
    QFETCH(int, fitting);
    const IpgenRun json = runIpgen(QStringList{"estimate", "--all-devices", "--json"} + sets);
    const IpgenRun text = runIpgen(QStringList{"estimate", "--all-devices"} + sets);
    // One fitting device is enough for exit code 0; the run fails with 1 only when none fits.
    QVERIFY2(!json.crashed && json.exitCode == (fitting ? 0 : 1), describe(json));
    QCOMPARE(text.exitCode, json.exitCode);
    const QJsonObject doc = document(json);
    QVERIFY2(!doc.isEmpty(), describe(json));
    QCOMPARE(doc.value("exitCode").toInt(), json.exitCode);
    const QJsonArray devices = doc.value("devices").toArray();
    // Devices that do not fit are listed as well, so the count is that of the whole library.
    QCOMPARE(devices.size(), DEV::DeviceLibrary::devices().size());
    // The configuration estimated: the dialog's defaults with each --set.
    const QJsonObject config = doc.value("configuration").toObject();
    QCOMPARE(config.value("RESET_MODE"), QJsonValue(true));
    QVERIFY(!config.contains("DIMENSION_MATCH"));
    // The list alternates "--set" and KEY=VALUE, so the pairs are at 1, 3, 5 and so on. toInt()
    // gives 0 for a missing key or a value stored as text, and no row sets 0, so this also checks
    // that each key is there as a number.
    for (int i = 1; i < sets.size(); i += 2) {
        const QStringList kv = sets.at(i).split('=');
        QCOMPARE(config.value(kv.at(0)).toInt(), kv.at(1).toInt());
    }

    int fits = 0;
    QStringList textLines;
    for (const QJsonValue& v : devices) {
        const QJsonObject d = v.toObject();
        const QString id = d.value("id").toString();
        const QJsonObject usage = d.value("usage").toObject();
        // The text form's line is built up again from the JSON: id and family, then either the
        // four usage counts or the reason for not fitting, with tabs between.
        QString line = id + '\t' + d.value("family").toString();
        const QString dir = freshDir();
        // The same settings are really generated for this device, in a directory of its own, to
        // hold the estimate against.
        const IpgenRun made = runIpgen(QStringList{"create", "--dir", dir, "--device", id,
                                                   "--name", "e", "--json"} + sets);
        const QJsonObject madeDoc = document(made);
        QVERIFY2(!madeDoc.isEmpty(), describe(made));
        if (d.value("fits").toBool()) {
            ++fits;
            // A fixed list, because the text form prints the counts in this order while a JSON
            // object does not keep one.
            for (const char* key : {"rSDP", "DFF", "LUT", "MUX"})
                line += '\t' + QString::number(usage.value(QLatin1String(key)).toInt());
            QVERIFY2(made.exitCode == 0, describe(made));
            QCOMPARE(madeDoc.value("usage").toObject(), usage);
        } else {
            const QString message = d.value("message").toString();
            QVERIFY(!message.isEmpty());
            line += '\t' + message;
            QVERIFY2(made.exitCode == 1, describe(made));
            // For an unsupported device the two commands word it differently: estimate says "this
            // device", create names the id. Any other reason must appear in create's error output
            // exactly as estimated.
            const bool unsupported =
                message.endsWith(QLatin1String("does not support this device"));
            QVERIFY2(made.err.contains(unsupported ? "rSDP does not support " + id : message),
                     describe(made));
            QCOMPARE(entries(dir), QStringList());
        }
        textLines << line;
    }
    QCOMPARE(fits, fitting);
    // Compares order as well as content, so both forms must list the devices in the same sequence.
    QCOMPARE(text.outLines(), textLines);
}

// Every --json document parses and holds what the text form prints.
void tst_Scripted::jsonMatchesText()
{
    const IpgenRun listText = runIpgen({"list"});
    const QJsonObject list = document(runIpgen({"list", "--json"}));
    QCOMPARE(list.value("status").toString(), QStringLiteral("ok"));
    // The tab-separated lines are put together from the JSON fields and compared whole, so a field
    // that differs in either form fails. The category is an array in JSON and joined with slashes
    // in text.
    QStringList listLines;
    for (const QJsonValue& v : list.value("cores").toArray()) {
        const QJsonObject c = v.toObject();
        listLines << QStringList{c.value("id").toString(), c.value("name").toString(),
                                 c.value("version").toString(),
                                 strings(c.value("category")).join('/'),
                                 c.value("summary").toString()}
                         .join('\t');
    }
    QCOMPARE(listLines, listText.outLines());

    const IpgenRun devicesText = runIpgen({"devices"});
    const QJsonObject devices = document(runIpgen({"devices", "--json"}));
    QStringList deviceLines;
    for (const QJsonValue& v : devices.value("devices").toArray()) {
        const QJsonObject d = v.toObject();
        deviceLines << QStringLiteral("%1\t%2\t%3\t%4")
                           .arg(d.value("id").toString(), d.value("device").toString())
                           .arg(d.value("blocks").toInt())
                           .arg(d.value("family").toString());
    }
    QCOMPARE(deviceLines, devicesText.outLines());

    // create and regenerate, once as text and once as JSON, in two directories.
    for (const char* command : {"create", "regenerate"}) {
        QList<IpgenRun> runs;
        QStringList dirs;
        // Text comes first, so index 0 of runs and dirs is the text run and index 1 the JSON run
        // in all that follows.
        for (bool json : {false, true}) {
            const QString dir = freshDir();
            QStringList args;
            if (QLatin1String(command) == QLatin1String("create")) {
                args = QStringList{"create", "--dir", dir, "--device", kDevice, "--name", "j"}
                       + kTypical;
            } else {
                const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir);
                args = QStringList{"regenerate", ipc, "--force", "--set", "READ=0"};
            }
            if (json)
                args << "--json";
            runs << runIpgen(args);
            dirs << dir;
            QVERIFY2(runs.last().exitCode == 0, describe(runs.last()));
        }
        const QJsonObject doc = document(runs.at(1));
        QVERIFY2(!doc.isEmpty(), describe(runs.at(1)));
        QCOMPARE(doc.value("command").toString(), QLatin1String(command));
        QCOMPARE(doc.value("exitCode").toInt(), 0);
        QCOMPARE(doc.value("usage").toObject(), usageOf(runs.at(0)));
        QStringList written = strings(doc.value("written"));
        // The two runs wrote to different directories, so the JSON run's paths are moved to the
        // text run's directory before the lists are compared.
        written.replaceInStrings(dirs.at(1), dirs.at(0));
        QCOMPARE(written, runs.at(0).linesStartingWith("wrote: "));
        // The core asked for editors on the module and the template; the
        // document records that, the text claims nothing of it.
        const QString base = QLatin1String(command) == QLatin1String("create")
                                 ? QStringLiteral("j")
                                 : QStringLiteral("rsdp_typical");
        QCOMPARE(strings(doc.value("opened")),
                 (QStringList{QDir(dirs.at(1)).filePath(base + ".v"),
                              QDir(dirs.at(1)).filePath(base + "_tmp.v")}));
        QVERIFY2(runs.at(0).linesStartingWith("opened").isEmpty(), describe(runs.at(0)));
        // The instance is given with its full path, which must lie in the JSON run's own
        // directory.
        QVERIFY(doc.value("instance").toString().startsWith(dirs.at(1)));
        // Messages go to standard error as text too.
        for (const QJsonValue& m : doc.value("messages").toArray())
            QVERIFY2(runs.at(1).err.contains(m.toObject().value("text").toString()),
                     describe(runs.at(1)));
    }

    // Failures and wrong command lines are documents too.
    const QString missing = QDir(m_tmp.path()).filePath("none.ipc");
    const IpgenRun failed = runIpgen({"regenerate", missing, "--json"});
    const QJsonObject failedDoc = document(failed);
    QCOMPARE(failed.exitCode, 1);
    QCOMPARE(failedDoc.value("status").toString(), QStringLiteral("failed"));
    QCOMPARE(failedDoc.value("written").toArray(), QJsonArray());
    const QJsonObject message = failedDoc.value("messages").toArray().first().toObject();
    QCOMPARE(message.value("kind").toString(), QStringLiteral("error"));
    QCOMPARE(message.value("text").toString(), missing + ": no such file");

    // No device option is given, so this is a wrong command line: status "usage" and exit code 2,
    // against "failed" and 1 for the missing file above.
    const IpgenRun wrong = runIpgen({"estimate", "--json"});
    const QJsonObject wrongDoc = document(wrong);
    QCOMPARE(wrong.exitCode, 2);
    QCOMPARE(wrongDoc.value("status").toString(), QStringLiteral("usage"));
    QCOMPARE(wrongDoc.value("exitCode").toInt(), 2);
}

// The instance file is read as UTF-8: a hand-edited value is named as written.
void tst_Scripted::utf8InstanceFile()
{
    const QString dir = freshDir();
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir);
    QByteArray text = readFile(ipc);
    // The two escaped bytes are one o with an umlaut in UTF-8, spelled out so that the test does
    // not depend on the encoding of the source. Read as Latin-1 they would become two characters
    // and the message below would not match.
    text.replace("DEPTH_A=1024", "DEPTH_A=zw\xc3\xb6lf");
    QVERIFY(writeFile(ipc, text));
    const IpgenRun run = runIpgen({"regenerate", ipc, "--force", "--json"});
    QCOMPARE(run.exitCode, 1);
    const QJsonArray messages = document(run).value("messages").toArray();
    QVERIFY2(!messages.isEmpty(), describe(run));
    // The 2 in the message is the smallest depth allowed, the lower end of the range that the
    // refused rows quote for DEPTH_A.
    QCOMPARE(messages.first().toObject().value("text").toString(),
             ipc + QString::fromUtf8(": DEPTH_A=zw\xc3\xb6lf: not a whole decimal number; the "
                                     "dialog would read 2"));
    // A refused regenerate must leave the edited file as the user wrote it, even with --force.
    QCOMPARE(readFile(ipc), text);
}

QTEST_MAIN(tst_Scripted)
#include "tst_scripted.moc"
