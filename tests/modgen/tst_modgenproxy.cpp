// KvModGenProxy: every fault of a mod file or initialization file is refused
// with a message naming the file and line, a documented result code, and no
// change in the output directory; good files generate the module and its
// template, and the data file of a Verilog module with an initialization file.

#include "dev/devicearg.h"
#include "testfiles.h"
#include "host/messages.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/kvmodgenproxy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects host messages while it lives.
class MessageCapture
{
public:
    // The sink's lambda holds this, so the object must stay at one address while it lives. Declare
    // it before the call whose messages are wanted; what was sent earlier is not seen.
    MessageCapture()
    {
        // setMessageSink hands back the sink it replaces, and the destructor reinstalls that one.
        // Captures that overlap must therefore end in the reverse order of their creation.
        m_previous = Host::setMessageSink(
            [this](Host::Severity severity, const QString& text) {
                // Messages of other severities are dropped here and are not passed on to the
                // previous sink.
                if (severity == Host::Severity::Error)
                    m_errors << text;
            });
    }
    ~MessageCapture() { Host::setMessageSink(m_previous); }
    const QStringList& errors() const { return m_errors; }

private:
    Host::MessageSink m_previous;
    QStringList m_errors;
};

// The lines of a good mod file for the output directory `dir` (ending in "/").
QStringList goodLines(const QString& dir)
{
    return {QStringLiteral("#RSDP-MOD 1.0 device=MX40-CS256-C6 family=Meridian name=MX40"),
            QStringLiteral("-mod_name ram_1k"),
            QStringLiteral("-file_name ram_1k"),
            QStringLiteral("-path ") + dir,
            QStringLiteral("-type RAM_SDP"),
            QStringLiteral("-file_type verilog"),
            QStringLiteral("-depth_0 1024"),
            QStringLiteral("-depth_1 256"),
            QStringLiteral("-width_0 8"),
            QStringLiteral("-width_1 32"),
            QStringLiteral("-read_mode pipeline"),
            QStringLiteral("-reset_mode sync"),
            QStringLiteral("-revision true")};
}

const int kRevisionIndex = 12; // where "-init_file" and "-init_match" go

// A snapshot of a directory: names and contents.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // QMap keeps its keys in ascending order, so keys() can be compared with a sorted list
    // whatever order the directory listing has.
    QMap<QString, QByteArray> files;
    // Hidden entries and directories are listed too, so that a leftover dot file or a new
    // subdirectory makes two snapshots differ.
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden
                                                         | QDir::NoDotAndDotDot)) {
        QFile file(info.filePath());
        // A directory gets a fixed mark and is not descended into; a change inside it would not
        // show.
        files[info.fileName()] = info.isDir() ? QByteArray("<dir>")
                                 : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                  : QByteArray("<unreadable>");
    }
    return files;
}



} // namespace

class TestModGenProxy : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and again before every data row, so no row
    // sees the files of another.
    void init();
    void generatesBothFiles_data();
    void generatesBothFiles();
    void acceptsHostWrittenModFile();
    void refusesFaultyModFile_data();
    void refusesFaultyModFile();
    void refusesFaultyInitFile_data();
    void refusesFaultyInitFile();
    void refusesOtherCalls_data();
    void refusesOtherCalls();
    void replacesOldOutputs();
    void headerDescribesModule();
    void refusesInitFileAsDataFile_data();
    void refusesInitFileAsDataFile();
    void moduleSizeIndependentOfDepth();

private:
    // Writes the mod file and runs the proxy; the result code.
    int runProxy(const QByteArray& text, IPCore::FileType type = IPCore::Verilog,
                 bool flag = false);
    // The blank in the name makes the tests cover a -path value that holds one. The final "/" is
    // required by -path and lets the tests append a file name directly.
    QString outDir() const { return m_dir->path() + QLatin1String("/out dir/"); }
    QString modPath() const { return m_dir->path() + QLatin1String("/mods/ram.mod"); }

    // Held by pointer so that init() can put a new directory in place of the old one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestModGenProxy::init()
{
    // The assignment destroys the previous QTemporaryDir, which removes its directory and what is
    // in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Mod files live in "mods", apart from the outputs, so that a snapshot of the output directory
    // holds no mod file.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("out dir")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("mods")));
}

// QVERIFY cannot be used here, because on failure it returns without a value and this function
// returns int. A mod file that cannot be written gives -1, which the caller's comparison then
// reports.
int TestModGenProxy::runProxy(const QByteArray& text, IPCore::FileType type, bool flag)
{
    if (!writeFile(modPath(), text))
        return -1;
    return KvModGenProxy().startModGen(modPath(), type, flag);
}

void TestModGenProxy::generatesBothFiles_data()
{
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("lineEnd");
    // The module name varies by row while -file_name stays ram_1k, which shows that the file names
    // come from -file_name and the name inside the text from -mod_name.
    QTest::addColumn<QString>("moduleName");
    QTest::addColumn<QString>("moduleFile");
    QTest::addColumn<QString>("templateFile");
    QTest::newRow("verilog") << "verilog" << "\n" << "ram_1k" << "ram_1k.v" << "ram_1k_tmp.v";
    // The capitals must survive in the generated text: the test looks for the exact bytes
    // "Ram_1K", although VHDL itself ignores case.
    QTest::newRow("vhdl") << "vhdl" << "\n" << "Ram_1K" << "ram_1k.vhd" << "ram_1k_tmp.vhd";
    QTest::newRow("crlf") << "verilog" << "\r\n" << "ram_1k" << "ram_1k.v" << "ram_1k_tmp.v";
    // Verilog allows "$" in an identifier after the first character.
    QTest::newRow("verilog dollar") << "verilog" << "\n" << "ram$1" << "ram_1k.v" << "ram_1k_tmp.v";
}

void TestModGenProxy::generatesBothFiles()
{
    QFETCH(QString, fileType);
    QFETCH(QString, lineEnd);
    QFETCH(QString, moduleName);
    QFETCH(QString, moduleFile);
    QFETCH(QString, templateFile);
    QStringList lines = goodLines(outDir());
    lines[1] = QStringLiteral("-mod_name ") + moduleName;
    lines[5] = QStringLiteral("-file_type ") + fileType;
    MessageCapture capture;
    // The requested type has to agree with the -file_type line; a disagreement ends in
    // FileTypeMismatch, as refusesOtherCalls checks.
    const IPCore::FileType type = fileType == QLatin1String("verilog") ? IPCore::Verilog
                                                                       : IPCore::VHDL;
    // The last line without its line end: still a complete file.
    QCOMPARE(runProxy((lines.join(lineEnd)).toUtf8(), type), int(KvModGenProxy::Success));
    // A success code is not enough: a run that succeeds must not report an error either.
    QVERIFY2(capture.errors().isEmpty(), qPrintable(capture.errors().join('\n')));
    const QByteArray module = readFile(outDir() + moduleFile);
    const QByteArray instance = readFile(outDir() + templateFile);
    QVERIFY(module.contains(moduleName.toUtf8()));
    // The instance name is the module name plus "_inst", so the row with ram$1 expects ram$1_inst.
    QVERIFY(instance.contains((moduleName + QLatin1String("_inst")).toUtf8()));
    // With the file list, core file and datasheet that go with every module.
    QStringList expected = {moduleFile, templateFile, "ram_1k.f", "ram_1k.core", "ram_1k.html"};
    // Sorted to match the key order of the snapshot. Comparing the complete list also catches a
    // file that should not be there.
    expected.sort();
    QCOMPARE(snapshot(outDir()).keys(), expected);
}

void TestModGenProxy::acceptsHostWrittenModFile()
{
    const DEV::DeviceArg device(QStringLiteral("SX24-QN88-I5"), QStringLiteral("SX24"),
                                QStringLiteral("Solstice"), 24);
    QStringList lines = goodLines(outDir());
    // The header and the file type string come from the host's own functions rather than literals,
    // so this test fails if the writing side and the proxy's parser drift apart.
    lines[0] = IPCore::modfileHeader(device);
    lines[5] = QStringLiteral("-file_type ") + IPCore::fileTypeString(IPCore::VHDL);
    // genModFile gives the path of the file it wrote, and that path goes straight to the proxy. An
    // empty path counts as a failure here.
    const QString mod = IPCore::genModFile(QStringLiteral("ram"), m_dir->path() + "/mods", lines);
    QVERIFY(!mod.isEmpty());
    MessageCapture capture;
    QCOMPARE(KvModGenProxy().startModGen(mod, IPCore::VHDL, false), int(KvModGenProxy::Success));
    // The device id appears only in the header line of this mod file, so finding it in the module
    // shows that the header was read and carried through.
    QVERIFY(readFile(outDir() + "ram_1k.vhd").contains("SX24-QN88-I5"));
}

void TestModGenProxy::refusesFaultyModFile_data()
{
    // Edits of the good file: "N:text" replaces line N (from 0), "-N" removes it,
    // "+text" inserts a line before -revision.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message"); // expected in one error, after "<mod file>"

    const int invalid = KvModGenProxy::ModFileInvalid;
    // The parameter types do work here: the literals become QString and the enum values int, which
    // are the exact types of the columns. Streaming them directly into the row would not match.
    const auto row = [](const char* name, const QStringList& edits, int result,
                        const QString& message) {
        QTest::newRow(name) << edits << result << message;
    };
    row("header version", {"0:#RSDP-MOD 2.0 device=MX40-CS256-C6 family=Meridian name=MX40"},
        invalid, ":1: mod file version \"2.0\" is not supported");
    // Two blanks before device= are enough to refuse the header: the fields are separated by
    // exactly one.
    row("header blanks", {"0:#RSDP-MOD 1.0  device=MX40-CS256-C6 family=Meridian name=MX40"},
        invalid, ":1: expected the header #RSDP-MOD 1.0 device=<id>");
    // The fields have a fixed order; here name= stands before family=.
    row("header field", {"0:#RSDP-MOD 1.0 device=MX40-CS256-C6 name=MX40 family=Meridian"},
        invalid, ":1: expected the header");
    row("no header", {"0:-mod_name ram_1k"}, invalid, ":1: expected the header");
    row("unknown device", {"0:#RSDP-MOD 1.0 device=MX41-CS256-C6 family=Meridian name=MX41"},
        KvModGenProxy::UnknownDevice, ":1: the device catalogue has no device \"MX41-CS256-C6\"");
    // device= takes the full id. The name MX40 alone is not looked up as a device, though it is
    // right in the name= field.
    row("device by name", {"0:#RSDP-MOD 1.0 device=MX40 family=Meridian name=MX40"},
        KvModGenProxy::UnknownDevice, ":1: the device catalogue has no device \"MX40\"");
    // The device id exists, but family= contradicts the catalogue, so this is a fault of the file
    // and not an unknown device.
    row("wrong family", {"0:#RSDP-MOD 1.0 device=MX40-CS256-C6 family=Solstice name=MX40"},
        invalid, ":1: the header says family=Solstice name=MX40, but the device catalogue");
    row("unknown key", {"4:-colour red"}, invalid, ":5: unknown key \"-colour\"");
    row("not a key", {"4:type RAM_SDP"}, invalid, ":5: expected a key, got \"type\"");
    // Removes -depth_1. There is no line to point at, so the message has the file name without a
    // line number.
    row("missing key", {"-7"}, invalid, ": the line -depth_1 is missing");
    row("repeated key", {"+-width_0 8"}, invalid,
        ":13: -width_0 is repeated; it was given on line 9");
    row("empty line", {"4:"}, invalid, ":5: empty line");
    row("no value", {"12:-revision"}, invalid, ":13: -revision has no value");
    // The trailing blank belongs to the value and is not trimmed; the message shows it inside the
    // quotes.
    row("blank after number", {"6:-depth_0 1024 "}, invalid,
        ":7: -depth_0 must be a whole decimal number from 2 to 2147483647, got \"1024 \"");
    row("signed number", {"6:-depth_0 +1024"}, invalid, ":7: -depth_0 must be a whole decimal");
    row("hex number", {"8:-width_0 0x8"}, invalid, ":9: -width_0 must be a whole decimal number from 1");
    row("fraction", {"9:-width_1 32.0"}, invalid, ":10: -width_1 must be a whole decimal");
    row("negative", {"7:-depth_1 -256"}, invalid, ":8: -depth_1 must be a whole decimal");
    row("depth 1", {"6:-depth_0 1"}, invalid, ":7: -depth_0 must be a whole decimal number from 2");
    row("width 0", {"8:-width_0 0"}, invalid, ":9: -width_0 must be a whole decimal number from 1");
    // One more than the largest accepted value, 2147483647.
    row("beyond range", {"6:-depth_0 2147483648"}, invalid, ":7: -depth_0 must be a whole decimal");
    row("type", {"4:-type RAM_DP"}, invalid, ":5: -type must be \"RAM_SDP\", got \"RAM_DP\"");
    row("file type", {"5:-file_type Verilog"}, invalid,
        ":6: -file_type must be \"verilog\" or \"vhdl\", got \"Verilog\"");
    row("read mode", {"10:-read_mode Pipeline"}, invalid,
        ":11: -read_mode must be \"bypass\" or \"pipeline\", got \"Pipeline\"");
    row("reset mode", {"11:-reset_mode synchronous"}, invalid,
        ":12: -reset_mode must be \"sync\" or \"async\"");
    row("revision", {"12:-revision false"}, invalid, ":13: -revision must be \"true\"");
    // 1024 * 8 is 8192 bits but 300 * 32 is 9600, so the two ports do not describe the same
    // memory.
    row("unequal products", {"7:-depth_1 300"}, invalid,
        ":7: the depths and widths (lines 7, 8, 9, 10) break the rSDP rules");
    // The products agree, 768 * 8 = 256 * 24 = 6144, so what is refused is the ratio of 3.
    row("ratio not a power of two", {"6:-depth_0 768", "9:-width_1 24"}, invalid,
        ":7: the depths and widths (lines 7, 8, 9, 10) break the rSDP rules");
    // The products agree, 2048 * 1 = 32 * 64, and 64 is a power of two, so this row tests the
    // upper limit of the ratio.
    row("ratio 64", {"6:-depth_0 2048", "7:-depth_1 32", "8:-width_0 1", "9:-width_1 64"},
        invalid, ":7: the depths and widths (lines 7, 8, 9, 10) break the rSDP rules");
    row("path without slash", {"3:-path /tmp"}, invalid,
        ":4: -path must be a directory ending with \"/\"");
    row("file name with directory", {"2:-file_name sub/ram"}, invalid,
        ":3: -file_name must be a file name without a directory");
    row("module name digit", {"1:-mod_name 1ram"}, invalid,
        ":2: -mod_name cannot name a Verilog module: \"1ram\" must begin with a letter or \"_\"");
    row("module name blank", {"1:-mod_name my ram"}, invalid,
        ":2: -mod_name cannot name a Verilog module");
    row("module name keyword", {"1:-mod_name module"}, invalid,
        "\"module\" is a reserved word of Verilog or SystemVerilog");
    row("module name SystemVerilog", {"1:-mod_name logic"}, invalid,
        "\"logic\" is a reserved word of Verilog or SystemVerilog");
    // The blank after the key is there, so this is an empty value and gets the naming message,
    // unlike "-revision" without a blank, which "has no value".
    row("module name empty", {"1:-mod_name "}, invalid, ":2: -mod_name cannot name a Verilog "
                                                      "module: the name is empty");
    row("init file alone", {"+-init_file boot.mi"}, invalid,
        ": the line -init_match is missing; -init_file on line 13 needs it");
    row("init match alone", {"+-init_match port_A"}, invalid,
        ": the line -init_file is missing; -init_match on line 13 needs it");
    row("init match value", {"+-init_file boot.mi", "+-init_match port_a"}, invalid,
        ":14: -init_match must be \"port_A\" or \"port_B\", got \"port_a\"");
    // In the VHDL rows the file says vhdl while the test still asks for Verilog. They expect
    // ModFileInvalid, so a bad name has to be found before the types are compared.
    row("vhdl double underscore", {"5:-file_type vhdl", "1:-mod_name ram__1k"}, invalid,
        ":2: -mod_name cannot name a VHDL module: \"ram__1k\" must not hold two \"_\" in a row");
    row("vhdl trailing underscore", {"5:-file_type vhdl", "1:-mod_name ram_"}, invalid,
        ":2: -mod_name cannot name a VHDL module: \"ram_\" must not end with \"_\"");
    // VHDL ignores case, so the capital letter does not make the word usable.
    row("vhdl reserved word", {"5:-file_type vhdl", "1:-mod_name Signal"}, invalid,
        "\"Signal\" is a reserved word of VHDL");
    row("vhdl port name", {"5:-file_type vhdl", "1:-mod_name DOUT"}, invalid,
        "\"DOUT\" is the name of one of the module's ports");
    // Not a reserved word, but a module of that name would collide with a name the generated text
    // relies on.
    row("vhdl used name", {"5:-file_type vhdl", "1:-mod_name unsigned"}, invalid,
        "\"unsigned\" is a name that the generated VHDL uses");
    // The geometry itself is valid, 1048576 * 8 = 262144 * 32 with a ratio of 4, so the capacity
    // of the device is the remaining reason to refuse it.
    row("does not fit", {"0:#RSDP-MOD 1.0 device=MX10-QN88-C6 family=Meridian name=MX10",
                         "6:-depth_0 1048576", "7:-depth_1 262144"},
        KvModGenProxy::DoesNotFit, ": the configuration cannot be built on MX10-QN88-C6");
    // Keeps the good geometry and changes just the device, so the refusal comes from the device.
    row("no blocks", {"0:#RSDP-MOD 1.0 device=EX2-QN48-C5 family=Ember name=EX2"},
        KvModGenProxy::DoesNotFit, ": the configuration cannot be built on EX2-QN48-C5");
}

void TestModGenProxy::refusesFaultyModFile()
{
    QFETCH(QStringList, edits);
    QFETCH(int, result);
    QFETCH(QString, message);
    QStringList lines = goodLines(outDir());
    int insertAt = kRevisionIndex;
    // Edits apply in the order given, and a removal shifts the indexes that later edits see. The
    // row that removes a line has no further edit.
    for (const QString& edit : edits) {
        // The first character decides. "+-width_0 8" is an insertion although a "-" follows, and
        // "4:-colour red" starts with a digit and so falls to the replacement branch.
        if (edit.startsWith('+')) {
            // insertAt moves on, so that several inserted lines keep the order in which the row
            // lists them.
            lines.insert(insertAt++, edit.mid(1));
        } else if (edit.startsWith('-')) {
            lines.removeAt(edit.mid(1).toInt());
        } else {
            // Splits at the first colon; the text behind it may hold more of them.
            const int colon = edit.indexOf(':');
            lines[edit.left(colon).toInt()] = edit.mid(colon + 1);
        }
    }
    // The rows that name boot.mi must fail for their own reason, not because the file is absent.
    QVERIFY(writeFile(outDir() + "boot.mi", "1\n"));
    // An old module is in the way; it must survive, and nothing may be added.
    QVERIFY(writeFile(outDir() + "ram_1k.v", "// old module\n"));
    // Taken after the test's own files are in place, so that any difference later comes from the
    // proxy.
    const auto before = snapshot(outDir());
    MessageCapture capture;
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8()), result);
    QCOMPARE(snapshot(outDir()), before);
    // Used for the failure text. The check below tests the start and the message apart, because
    // some rows give a piece from the middle of the message.
    const QString expected = modPath() + message;
    bool found = false;
    for (const QString& error : capture.errors())
        found = found || (error.startsWith(modPath()) && error.contains(message));
    QVERIFY2(found, qPrintable(QStringLiteral("expected \"%1\" in:\n%2")
                                   .arg(expected, capture.errors().join('\n'))));
}

void TestModGenProxy::refusesFaultyInitFile_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<QByteArray>("content"); // null: no file; "/": a directory
    QTest::addColumn<QString>("message");    // after "<init file>" (or the mod file)
    // A default QByteArray is null, which the test tells apart from an empty one: null means that
    // no file is made.
    QTest::newRow("missing") << "port_A" << QByteArray() << "does not exist";
    QTest::newRow("a directory") << "port_A" << QByteArray("/") << "is a directory";
    QTest::newRow("bad digit") << "port_A" << QByteArray("1\n// x\n102\n") << ":3: bad word \"102\"";
    // Eight hex digits f make 32 bits and the leading 1 adds one more: 33 bits against the 32 of
    // port B.
    QTest::newRow("too wide for port B")
        << "port_B" << QByteArray("#format=hex\n1ffffffff\n") << ":2: the word \"1ffffffff\" needs 33 bits";
    // Addresses are hexadecimal: @400 is 1024, while port A ends at 1023. The fault is reported at
    // the address line, before the word that follows.
    QTest::newRow("beyond depth A")
        << "port_A" << QByteArray("@400\n1\n") << ":1: the address @400 (1024) is at or beyond";
    // The depth would be right for port A; -init_match decides which port's depth counts.
    QTest::newRow("depth of port B")
        << "port_B" << QByteArray("#depth=1024\n") << ":1: #depth=1024 differs from the depth of port B, 256";
}

void TestModGenProxy::refusesFaultyInitFile()
{
    QFETCH(QString, match);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // The mod file says just boot.mi. Expecting the full path in the message shows that the name
    // was taken relative to -path.
    const QString mi = outDir() + QLatin1String("boot.mi");
    // A null content equals neither "/" nor passes the next branch, so the "missing" row creates
    // nothing.
    if (content == "/")
        QVERIFY(QDir().mkpath(mi));
    else if (!content.isNull())
        QVERIFY(writeFile(mi, content));
    QStringList lines = goodLines(outDir());
    lines.insert(kRevisionIndex, QStringLiteral("-init_file boot.mi"));
    lines.insert(kRevisionIndex + 1, QStringLiteral("-init_match ") + match);
    // The initialization file is part of the snapshot, so the comparison also proves that the
    // input was left as it was.
    const auto before = snapshot(outDir());
    MessageCapture capture;
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8()), int(KvModGenProxy::InitFileInvalid));
    QCOMPARE(snapshot(outDir()), before);
    bool found = false;
    // The error may begin with the mod file or the initialization file, so the path is looked for
    // anywhere in the text.
    for (const QString& error : capture.errors())
        found = found || (error.contains(mi) && error.contains(message));
    QVERIFY2(found, qPrintable(QStringLiteral("expected \"%1\" in:\n%2")
                                   .arg(message, capture.errors().join('\n'))));
}

void TestModGenProxy::refusesOtherCalls_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("modFileExists");
    QTest::addColumn<QString>("outputDir");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("type mismatch")
        << 1 << false << true << "" << int(KvModGenProxy::FileTypeMismatch)
        << ":6: -file_type is verilog, but the generator was asked for VHDL output";
    QTest::newRow("reserved flag") << 0 << true << true << "" << int(KvModGenProxy::ReservedFlag)
                                   << ": not generated: the third argument of startModGen is reserved";
    QTest::newRow("no mod file") << 0 << false << false << "" << int(KvModGenProxy::ModFileUnreadable)
                                 << ": cannot read the mod file";
    // "/gone/" loses its first "/" below and is appended to the output directory, giving ".../out
    // dir/gone/", which nobody creates.
    QTest::newRow("no output dir") << 0 << false << true << "/gone/" << int(KvModGenProxy::WriteFailed)
                                   << ": the output directory";
}

void TestModGenProxy::refusesOtherCalls()
{
    QFETCH(int, type);
    QFETCH(bool, flag);
    QFETCH(bool, modFileExists);
    QFETCH(QString, outputDir);
    QFETCH(int, result);
    QFETCH(QString, message);
    QStringList lines = goodLines(outputDir.isEmpty() ? outDir() : outDir() + outputDir.mid(1));
    if (modFileExists)
        QVERIFY(writeFile(modPath(), (lines.join('\n') + '\n').toUtf8()));
    MessageCapture capture;
    QCOMPARE(KvModGenProxy().startModGen(modPath(), IPCore::FileType(type), flag), result);
    // Also shows that the proxy did not create the missing directory "gone".
    QVERIFY(snapshot(outDir()).isEmpty());
    // Exactly one error: a refused call must not add follow-up messages.
    QCOMPARE(capture.errors().size(), 1);
    QVERIFY2(capture.errors().first().startsWith(modPath())
                 && capture.errors().first().contains(message),
             qPrintable(capture.errors().first()));
}

void TestModGenProxy::replacesOldOutputs()
{
    QVERIFY(writeFile(outDir() + "ram_1k.v", "// old module\n"));
    QVERIFY(writeFile(outDir() + "ram_1k_tmp.v", "// old template\n"));
    MessageCapture capture;
    QCOMPARE(runProxy((goodLines(outDir()).join('\n') + '\n').toUtf8()), 0);
    // The new text must be there, which a run that kept the old file or wrote elsewhere would not
    // give.
    QVERIFY(readFile(outDir() + "ram_1k.v").contains("module ram_1k #("));
    QVERIFY(readFile(outDir() + "ram_1k_tmp.v").contains("ram_1k ram_1k_inst ("));
    // The module, template, file list, core and datasheet; no temporary file left behind.
    QCOMPARE(snapshot(outDir()).size(), 5);
}

void TestModGenProxy::headerDescribesModule()
{
    // Gives two words: 3a at address 0 and, since @10 is hexadecimal, ff at address 16.
    QVERIFY(writeFile(outDir() + "boot.mi", "#format=hex\n3a\n@10\nff\n"));
    QStringList lines = goodLines(outDir());
    lines.insert(kRevisionIndex, QStringLiteral("-init_file boot.mi"));
    lines.insert(kRevisionIndex + 1, QStringLiteral("-init_match port_A"));
    MessageCapture capture;
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8()), 0);
    const QString module = QString::fromUtf8(readFile(outDir() + "ram_1k.v"));
    // Cut off before the module declaration, so that a match in the code below cannot stand in for
    // a missing header line.
    const QString header = module.left(module.indexOf(QLatin1String("module ram_1k")));
    // Same sizes as in the mod file, in the order depth and width of port A, then of port B. The
    // expected counts are computed instead of written down, so the header has to agree with the
    // estimator whatever it returns.
    const IPCore::numRecord estimate = IPCore::calSdp("MX40", 1024, 8, 256, 32, true, 0, false, false);
    QCOMPARE(estimate.hasError, 0);
    const QStringList expected = {
        QStringLiteral("module generator " RSDP_VERSION),
        QStringLiteral("MX40-CS256-C6 (MX40, family Meridian)"),
        QStringLiteral("Port A (write):  depth 1024, width 8"),
        QStringLiteral("Port B (read):   depth 256, width 32"),
        QStringLiteral("Read mode:       pipeline"),
        QStringLiteral("Reset mode:      sync"),
        QStringLiteral("\"boot.mi\", words of port A (2 words given"),
        QStringLiteral("Estimate:        %1 rSDP block%2, %3 DFF, %4 LUT, %5 MUX")
            .arg(estimate.rsdpCount)
            .arg(estimate.rsdpCount == 1 ? "" : "s")
            .arg(estimate.dffCount)
            .arg(estimate.lutCount)
            .arg(estimate.muxCount)};
    for (const QString& text : expected)
        QVERIFY2(header.contains(text), qPrintable(text + QLatin1String(" not in:\n") + header));
    // The content sits in the data file beside the module, every word given.
    QVERIFY(module.contains(QLatin1String("parameter INIT_FILE = \"ram_1k.v.memh\",\n")));
    QVERIFY(module.contains(QLatin1String("$readmemh(INIT_FILE, mem);")));
    // The data file lists every word, so the module needs no loop that first clears the memory.
    QVERIFY(!module.contains(QLatin1String("for (k = 0;")));
    const QStringList data = QString::fromUtf8(readFile(outDir() + "ram_1k.v.memh"))
                                 .split(QLatin1Char('\n'));
    QCOMPARE(data.size(), 1 + 1024 + 1); // comment, words, nothing after the last line end
    QVERIFY(data.first().startsWith(QLatin1String("// ")));
    QCOMPARE(data[1], QStringLiteral("3a"));
    // The comment takes element 0, so the word of address n is element n + 1.
    QCOMPARE(data[1 + 0x10], QStringLiteral("ff"));
    // The 1024 words less the two given; the addresses that boot.mi leaves out are written as
    // zero.
    QCOMPARE(data.count(QStringLiteral("00")), 1022);
    QCOMPARE(data.last(), QString());
    QCOMPARE(snapshot(outDir()).keys(),
             (QStringList{"boot.mi", "ram_1k.core", "ram_1k.f", "ram_1k.html", "ram_1k.v",
                          "ram_1k.v.memh", "ram_1k_tmp.v"}));
}

void TestModGenProxy::refusesInitFileAsDataFile_data()
{
    QTest::addColumn<bool>("link"); // the data file's name is a link to the init file
    QTest::newRow("init file under the data file's name") << false;
    QTest::newRow("data file's name links to the init file") << true;
}

void TestModGenProxy::refusesInitFileAsDataFile()
{
    QFETCH(bool, link);
    // The data file is named after the module file, ram_1k.v plus ".memh", so an initialization
    // file can already sit under that name.
    const QString data = outDir() + QLatin1String("ram_1k.v.memh");
    const QString mi = link ? outDir() + QLatin1String("boot.mi") : data;
    // One word that reads the same as a .mi word and as a $readmemh word.
    QVERIFY(writeFile(mi, "1\n"));
    // boot.mi is the target and the data file's name is the link. Writing through it would
    // overwrite the initialization file although the two names differ, so comparing names would
    // not detect this case.
    if (link)
        QVERIFY(QFile::link(mi, data));
    QStringList lines = goodLines(outDir());
    lines.insert(kRevisionIndex, QStringLiteral("-init_file ") + QFileInfo(mi).fileName());
    lines.insert(kRevisionIndex + 1, QStringLiteral("-init_match port_A"));
    const auto before = snapshot(outDir());
    MessageCapture capture;
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8()), int(KvModGenProxy::InitFileInvalid));
    QCOMPARE(snapshot(outDir()), before);
    QCOMPARE(capture.errors().size(), 1);
    const QString error = capture.errors().first();
    QVERIFY2(error.startsWith(modPath() + QStringLiteral(":%1: ").arg(kRevisionIndex + 1))
                 && error.contains(mi) && error.contains(data),
             qPrintable(error));
    // A VHDL module reads no data file: there the same initialization file is fine.
    lines[5] = QStringLiteral("-file_type vhdl");
    // The requested type changes together with the -file_type line; otherwise the call would end
    // in FileTypeMismatch.
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8(), IPCore::VHDL),
             int(KvModGenProxy::Success));
    QCOMPARE(readFile(mi), QByteArray("1\n"));
}

void TestModGenProxy::moduleSizeIndependentOfDepth()
{
    QStringList lines = goodLines(outDir());
    // A different device, because 1048576 words have to fit for the second run to succeed.
    lines[0] = QStringLiteral("#RSDP-MOD 1.0 device=MX160-FG484-C7 family=Meridian name=MX160");
    lines[6] = QStringLiteral("-depth_0 2");
    lines[7] = QStringLiteral("-depth_1 2");
    lines[9] = QStringLiteral("-width_1 8");
    MessageCapture capture;
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8()), 0);
    // Read before the second run, which replaces the same file.
    const qint64 small = QFileInfo(outDir() + "ram_1k.v").size();
    lines[6] = QStringLiteral("-depth_0 1048576");
    lines[7] = QStringLiteral("-depth_1 1048576");
    lines[8] = QStringLiteral("-width_0 1");
    lines[9] = QStringLiteral("-width_1 1");
    QCOMPARE(runProxy((lines.join('\n') + '\n').toUtf8()), 0);
    const qint64 large = QFileInfo(outDir() + "ram_1k.v").size();
    // The slack covers longer numbers in the text. Spending even one character per word would add
    // about a million bytes for the 1048576 words.
    QVERIFY2(qAbs(large - small) < 200, qPrintable(QStringLiteral("%1 vs %2 bytes").arg(small).arg(large)));
}

QTEST_GUILESS_MAIN(TestModGenProxy)
#include "tst_modgenproxy.moc"
