// A second IP core, the register file of regfilecore.cpp, through the real
// ipgen and the main window: the host knows none of its keys, its format
// version or its page, and every command works for it as for rSDP.

#include "../app/ipgenprocess.h"

#include "dialogdriver.h"
#include "devicechooser.h"
#include "logpane.h"
#include "mainwindow.h"

#include "core/projectmanager.h"
#include "host/messageboxcatcher.h"
#include "ipcore/modulegendialog.h"

#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

using namespace IPGen;
using Edits = QMap<QString, QVariant>;

namespace {

// The sample device of all the tests here; the --all-devices row expects an estimate for it, so it
// has to be one the register file supports.
const QString kDevice = QStringLiteral("MX40-CS256-C6");

// The option goes to the end, so the command name stays the first argument. The directory holds
// REG_FILE alone, which is why the rows below can leave out --core.
QStringList withPlugins(const QStringList& args)
{
    return args + QStringList{QStringLiteral("--plugins"), QStringLiteral(REGFILE_PLUGIN_DIR)};
}

IpgenRun ipgen(const QStringList& args)
{
    return runIpgen(args);
}

// The "Config" group of an instance file as KEY=VALUE lines, sorted.
QStringList configLines(const QString& ipc)
{
    // The format is named because the default one would not read an .ipc file as INI. Only the
    // "Config" group is read, so a change to "version" does not show in the result.
    QSettings s(ipc, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Config"));
    QStringList lines;
    for (const QString& k : s.childKeys())
        lines << k + QLatin1Char('=') + s.value(k).toString();
    // Sorted by key, so the order within the file does not matter; the expected lists must be
    // written in alphabetical order.
    lines.sort();
    return lines;
}

// A register file instance "r" of 32 words of 16 bits, registered, in dir.
bool makeInstance(const QString& dir)
{
    // HDL and PARITY are not set, so they take the dialog's defaults, 0 and false, which created()
    // checks.
    const IpgenRun r = ipgen(withPlugins({"create", "--dir", dir, "--device", kDevice, "--name",
                                          "r", "--set", "WORDS=32", "--set", "BITS=16", "--set",
                                          "OUTPUT=1"}));
    return r.exitCode == 0;
}

} // namespace

// The tests that need an instance each make their own in a fresh temporary directory, so they can
// run alone or in another order. Qt Test runs initTestCase() first and calls commands() once for
// each row of commands_data().
class tst_SecondCore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void created();
    void commands_data();
    void commands();
    void estimateAgreesWithRsdp();
    void window();
};

void tst_SecondCore::initTestCase()
{
    // The default-constructed QSettings in window() finds its store through these two names, so
    // they must be set before it.
    QCoreApplication::setOrganizationName(QStringLiteral("RSDP"));
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    // Sends the writable standard locations to test directories, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

// create --set writes the core's own file and module, through the generator.
void tst_SecondCore::created()
{
    QTemporaryDir dir;
    QVERIFY(makeInstance(dir.path()));
    const QString ipc = QDir(dir.path()).filePath("r.ipc");
    // All five options are written, also the two that the command line did not mention.
    QCOMPARE(configLines(ipc), (QStringList{"BITS=16", "HDL=0", "OUTPUT=1", "PARITY=false", "WORDS=32"}));
    QCOMPARE(QSettings(ipc, QSettings::IniFormat).value("version").toString(), QString("1.2"));
    QFile mod(QDir(dir.path()).filePath("r.mod"));
    QVERIFY(mod.open(QIODevice::ReadOnly));
    const QByteArray text = mod.readAll();
    // The three --set values as the generator gets them: WORDS=32 as depth, BITS=16 as width and
    // OUTPUT=1 as pipeline read mode.
    for (const char* line : {"-depth_0 32", "-width_1 16", "-read_mode pipeline"})
        QVERIFY2(text.contains(line), line);
    QFile module(QDir(dir.path()).filePath("r.v"));
    QVERIFY(module.open(QIODevice::ReadOnly));
    QVERIFY(module.readAll().contains("module r"));
}

// Rows that end in 2 have a wrong command line, those that end in 1 a file that regenerate
// refuses. In both cases the last column shows that r.ipc keeps its options, hand edits included.
void tst_SecondCore::commands_data()
{
    QTest::addColumn<QStringList>("args");       // {dir}: a directory with the instance r
    QTest::addColumn<Edits>("edit");  // changes to r.ipc first
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");     // each on stdout or stderr
    QTest::addColumn<QStringList>("config");     // r.ipc's options afterwards

    using Map = QMap<QString, QVariant>;
    // The options of r.ipc just as makeInstance() writes them: the expectation of rows whose
    // command must leave them alone.
    const QStringList made = {"BITS=16", "HDL=0", "OUTPUT=1", "PARITY=false", "WORDS=32"};
    // It names the existing instance r on purpose: both rows that use it must fail, with r.ipc
    // unchanged.
    const QStringList create = {"create", "--dir", "{dir}", "--device", kDevice, "--name", "r"};
    const QStringList regenerate = {"regenerate", "{dir}/r.ipc", "--force"};

    QTest::newRow("list") << QStringList{"list"} << Map() << 0
                          << QStringList{"REG_FILE\tRegister file\t0.3\tMemory/Registers\t"}
                          << made;
    // The expected text stops in the middle of the sentence, as commands() looks for a part of the
    // output, not a whole line.
    QTest::newRow("help lists its keys")
        << QStringList{"create", "--help", "--core", "REG_FILE"} << Map() << 0
        << QStringList{"Keys of --set: HDL, WORDS, BITS, OUTPUT, PARITY (the options of REG_FILE's"}
        << made;
    QTest::newRow("help of a core that is not loaded")
        << QStringList{"create", "--help", "--core", "RAM_SDP"} << Map() << 2
        << QStringList{"no IP core 'RAM_SDP' is loaded (loaded: REG_FILE)"} << made;
    QTest::newRow("value outside the spin box")
        << create + QStringList{"--set", "WORDS=5000"} << Map() << 2
        << QStringList{"--set WORDS=5000: outside 2..4096; allowed: a whole decimal number from "
                       "2 to 4096"}
        << made;
    // DEPTH_A is a key of the rSDP core, as estimateAgreesWithRsdp() uses it; here it must be as
    // unknown as a misspelt one.
    QTest::newRow("another core's key")
        << create + QStringList{"--set", "DEPTH_A=4"} << Map() << 2
        << QStringList{"--set DEPTH_A=4: unknown key 'DEPTH_A'; the keys are HDL, WORDS, BITS, "
                       "OUTPUT, PARITY"}
        << made;
    // The new instance is q, so the last column still describes the untouched r.ipc.
    QTest::newRow("create in VHDL through its language key")
        << QStringList{"create", "--dir", "{dir}", "--device", kDevice, "--name", "q", "--set",
                       "HDL=1", "--set", "BITS=3"}
        << Map() << 0 << QStringList{"wrote: {dir}/q.vhd"} << made;
    // Two keys change, and the other three must come from the file: WORDS stays 32 and OUTPUT
    // stays 1 rather than going back to the defaults 16 and 0.
    QTest::newRow("regenerate --set")
        << regenerate + QStringList{"--set", "BITS=4", "--set", "HDL=1"} << Map() << 0
        << QStringList{"wrote: {dir}/r.vhd"}
        << QStringList{"BITS=4", "HDL=1", "OUTPUT=1", "PARITY=false", "WORDS=32"};
    // PARITY has no marked widget: only the round trip tells what the dialog keeps.
    QTest::newRow("unmarked option")
        << regenerate + QStringList{"--set", "PARITY=true"} << Map() << 0
        << QStringList{"wrote: {dir}/r.ipc"}
        << QStringList{"BITS=16", "HDL=0", "OUTPUT=1", "PARITY=true", "WORDS=32"};
    // The dialog would accept "yes" but write it back as "true". The written and the read value
    // differ, and that alone is enough to refuse it.
    QTest::newRow("unmarked option read as another value")
        << regenerate + QStringList{"--set", "PARITY=yes"} << Map() << 2
        << QStringList{"--set PARITY=yes: the dialog reads it as true",
                       "not regenerated: the dialog would not take 1 of the --set values"}
        << made;
    // The same round trip for a value from the file: exit code 1 instead of 2, and "on" stays as
    // it was written.
    QTest::newRow("hand-edited unmarked option")
        << regenerate << Map{{"Config/PARITY", "on"}} << 1
        << QStringList{"{dir}/r.ipc: PARITY=on: the dialog would read true"}
        << QStringList{"BITS=16", "HDL=0", "OUTPUT=1", "PARITY=on", "WORDS=32"};
    // OUTPUT is stored as an item index; with two items, 2 is the first index past the end.
    QTest::newRow("regenerate, index beyond the items")
        << regenerate + QStringList{"--set", "OUTPUT=2"} << Map() << 2
        << QStringList{"--set OUTPUT=2: not an item index (0..1); allowed: an item index from 0 "
                       "to 1"}
        << made;
    // 0x20 would be 32, the value the file had, but only decimal numbers count. The dialog would
    // fall to 2, the low end of 2..4096, so regenerating would silently shrink the memory.
    QTest::newRow("hand-edited value")
        << regenerate << Map{{"Config/WORDS", "0x20"}} << 1
        << QStringList{"{dir}/r.ipc: WORDS=0x20: not a whole decimal number; the dialog would "
                       "read 2",
                       "not regenerated: the dialog would not take 1 of its options as written"}
        << QStringList{"BITS=16", "HDL=0", "OUTPUT=1", "PARITY=false", "WORDS=0x20"};
    QTest::newRow("hand-edited key it does not read")
        << regenerate << Map{{"Config/DEPTH_A", "64"}} << 1
        << QStringList{"{dir}/r.ipc: DEPTH_A=64: the dialog does not read this key"}
        << QStringList{"BITS=16", "DEPTH_A=64", "HDL=0", "OUTPUT=1", "PARITY=false", "WORDS=32"};
    // The null QVariant tells commands() to remove the key. Without the refusal the width would
    // drop from 16 to 1.
    QTest::newRow("hand-edited key missing")
        << regenerate << Map{{"Config/BITS", QVariant()}} << 1
        << QStringList{"{dir}/r.ipc: BITS: missing; the dialog would read 1"}
        << QStringList{"HDL=0", "OUTPUT=1", "PARITY=false", "WORDS=32"};
    // "version" lies outside the "Config" group, hence the key without a prefix and the unchanged
    // option list.
    QTest::newRow("another format version")
        << regenerate << Map{{"version", "3.0"}} << 1
        << QStringList{"Error: Not a register file of format 1.2.",
                       "not regenerated: the IP core REG_FILE refused the instance file"}
        << made;
    // A device the core does not support gets a message in the report and does not make the
    // command fail.
    QTest::newRow("estimate on all devices")
        << QStringList{"estimate", "--all-devices", "--set", "WORDS=64"} << Map() << 0
        << QStringList{"MX40-CS256-C6\tMeridian\t", "Register file does not support this device"}
        << made;
}

void tst_SecondCore::commands()
{
    QFETCH(QStringList, args);
    QFETCH(Edits, edit);
    QFETCH(int, exitCode);
    QFETCH(QStringList, output);
    QFETCH(QStringList, config);
    QTemporaryDir dir;
    QVERIFY(makeInstance(dir.path()));
    const QString ipc = QDir(dir.path()).filePath("r.ipc");
    {
        // The inner scope matters: the destructor of QSettings writes the edit to disk before
        // ipgen, a process of its own, opens the file.
        QSettings s(ipc, QSettings::IniFormat);
        for (auto it = edit.cbegin(); it != edit.cend(); ++it) {
            // Storing a null QVariant would leave the key in the file with an invalid value, not
            // make it missing.
            if (it.value().isNull())
                s.remove(it.key());
            else
                s.setValue(it.key(), it.value());
        }
    }
    // The rows are built before the temporary directory exists, so its path is filled in here, and
    // again in the expected texts.
    for (QString& a : args)
        a.replace(QLatin1String("{dir}"), dir.path());
    const IpgenRun run = ipgen(withPlugins(args));
    QVERIFY2(!run.crashed && run.exitCode == exitCode, describe(run));
    for (QString text : output) {
        text.replace(QLatin1String("{dir}"), dir.path());
        QVERIFY2(run.out.contains(text) || run.err.contains(text),
                 qPrintable(text + "\n" + QString::fromLocal8Bit(describe(run))));
    }
    QCOMPARE(configLines(ipc), config);
}

// The register file is generated as a memory of equal ports: its estimate is
// the rSDP core's for the same words and bits, computed through the rSDP
// plug-in's own dialog.
void tst_SecondCore::estimateAgreesWithRsdp()
{
    // WORDS and BITS match depth and width of both rSDP ports, and OUTPUT=1 matches READ=1: 2048 x
    // 36 = 73728 bits each time.
    const IpgenRun mine = ipgen(withPlugins({"estimate", "--device", kDevice, "--set",
                                             "WORDS=2048", "--set", "BITS=36", "--set",
                                             "OUTPUT=1", "--json"}));
    const IpgenRun rsdp = ipgen({"estimate", "--device", kDevice, "--set", "DEPTH_A=2048",
                                 "--set", "WIDTH_A=36", "--set", "DEPTH_B=2048", "--set",
                                 "WIDTH_B=36", "--set", "READ=1", "--json"});
    QVERIFY2(mine.exitCode == 0, describe(mine));
    QVERIFY2(rsdp.exitCode == 0, describe(rsdp));
    // A missing step in the JSON yields an empty object, not an error.
    const auto usage = [](const IpgenRun& r) {
        return QJsonDocument::fromJson(r.outBytes)
            .object()
            .value("devices")
            .toArray()
            .at(0)
            .toObject()
            .value("usage")
            .toObject();
    };
    // Two empty objects would compare equal, so the comparison below means something only after
    // this check.
    QVERIFY(!usage(mine).isEmpty());
    QVERIFY(usage(mine).value("rSDP").toInt() > 1);
    QCOMPARE(usage(mine), usage(rsdp));
    const QJsonObject config = QJsonDocument::fromJson(mine.outBytes).object().value("configuration").toObject();
    // toInt() returns 0 for a JSON string, so this also requires WORDS to be written as a number.
    QCOMPARE(config.value("WORDS").toInt(), 2048);
    QCOMPARE(config.value("HDL").toInt(), 0);
}

// The window's New and Open run the core's dialog; the warnings of a
// hand-edited instance come from the core's own page.
void tst_SecondCore::window()
{
    // Settings kept from an earlier run must not affect the defaults checked below.
    QSettings().clear();
    QTemporaryDir dir;
    MainWindow window(QStringLiteral(REGFILE_PLUGIN_DIR));
    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([](const Host::CaughtBox& box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::NoButton;
    });
    // The driver's callback writes to both variables by reference, so they are declared before it
    // and outlive it.
    bool accepted = false;
    QString shownWords;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        if (auto* words = dialog->findChild<QSpinBox*>(QStringLiteral("spinWords")))
            shownWords = words->text();
        accepted = confirmDialog(dialog);
    });
    QVERIFY(window.deviceChooser()->selectDevice(kDevice));
    QVERIFY(window.newInstanceIn(dir.path()));
    QVERIFY(accepted);
    // Read before the second dialog opens, since the callback overwrites shownWords each time.
    QCOMPARE(shownWords, QString("16"));
    const QString ipc = QDir(dir.path()).filePath("regs.ipc");
    // Nothing here chose the name regs or these values: they are the defaults of the dialog,
    // confirmed as shown.
    QCOMPARE(configLines(ipc), (QStringList{"BITS=8", "HDL=0", "OUTPUT=0", "PARITY=false", "WORDS=16"}));

    {
        // Scoped so that the edit is on disk before the window opens the file.
        QSettings edit(ipc, QSettings::IniFormat);
        edit.setValue("Config/OUTPUT", "registered");
        edit.setValue("Config/DEPTH_A", "64");
    }
    // Reset, or the true left by New would hide an Open that never reached its dialog.
    accepted = false;
    QVERIFY(window.openInstanceFile(ipc));
    QCOMPARE(driver.dialogsShown(), 2);
    QVERIFY(accepted);
    // Where regenerate refuses such a file, the window warns, shows the dialog and lets the user
    // decide.
    QVERIFY2(window.log()->messages().contains(
                 "warning: " + ipc + ": OUTPUT=registered: not a whole decimal number; the "
                                     "dialog would read 0"),
             qPrintable(window.log()->messages().join('\n')));
    QVERIFY2(window.log()->messages().contains(
                 "warning: " + ipc + ": DEPTH_A=64: the dialog does not read this key; it would "
                                     "leave it out of the file"),
             qPrintable(window.log()->messages().join('\n')));
    // Confirming the dialog wrote back what it had read: OUTPUT became 0 and DEPTH_A is gone.
    QCOMPARE(configLines(ipc), (QStringList{"BITS=8", "HDL=0", "OUTPUT=0", "PARITY=false", "WORDS=16"}));
    Core::ProjectManager::closeProject();
}

QTEST_MAIN(tst_SecondCore)
#include "tst_secondcore.moc"
