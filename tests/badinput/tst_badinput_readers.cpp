// Malformed input of the formats that batch runs never hand over as they
// stand: mod files (ipgen writes its own), read through the host's module
// generator KvModGenProxy, and the device catalogue, read through the host's
// parser. Each row must fail with a message that names the file and what was
// wrong, and the generator must leave its directory as it was.

#include "directorysnapshot.h"

#include "devicecatalogue.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects host messages while it lives.
class Messages
{
public:
    Messages()
    {
        // setMessageSink hands back the sink it replaces. The lambda holds `this`, so the object
        // must stay where it was built until its destructor runs.
        m_previous = Host::setMessageSink(
            [this](Host::Severity, const QString& text) { m_text += text + QLatin1Char('\n'); });
    }
    // This also runs when a failed QVERIFY leaves the test early, so the host never keeps a sink
    // that writes into a dead object.
    ~Messages() { Host::setMessageSink(m_previous); }
    QString text() const { return m_text; }

private:
    Host::MessageSink m_previous;
    QString m_text;
};

// The mod file of the typical instance "inst" in {dir}: 1024 x 8 written,
// 256 x 32 read, on the MX40.
QByteArray typicalModFile()
{
    return "#RSDP-MOD 1.0 device=MX40-CS256-C6 family=Meridian name=MX40\n"
           "-mod_name inst\n"
           "-file_name inst\n"
           "-path {dir}/\n"
           "-type RAM_SDP\n"
           "-file_type verilog\n"
           "-depth_0 1024\n"
           "-depth_1 256\n"
           "-width_0 8\n"
           "-width_1 32\n"
           "-read_mode pipeline\n"
           "-reset_mode sync\n"
           "-revision true\n";
}

// The typical mod file with the line that starts with `key` replaced by
// `line` (removed when `line` is empty).
QByteArray withLine(const QByteArray& key, const QByteArray& line)
{
    // The text ends with a newline, so the split yields an empty last element and the join
    // restores that newline.
    QList<QByteArray> lines = typicalModFile().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // The added space makes the key match as a whole word. The new line takes the old one's
        // position, so the lines before it keep their numbers; a key that is not found leaves the
        // text as it was.
        if (lines[i].startsWith(key + ' ')) {
            if (line.isEmpty())
                lines.removeAt(i);
            else
                lines[i] = line;
            break;
        }
    }
    return lines.join('\n');
}

// One family and one device that refers to it, small enough for a row to alter a single spot and
// leave the rest alone.
const char kSmallCatalogue[] =
    "{\"families\": [{\"name\": \"F\", \"rsdp\": {\"addressBits\": 14, \"widths\": [1, 2, 4],"
    " \"writeWidths\": [1, 2, 4], \"readWidths\": [1, 2, 4]}}],"
    " \"devices\": [{\"id\": \"D1\", \"name\": \"D\", \"family\": \"F\", \"blocks\": 4}]}";

// The small catalogue above with one text replaced.
QByteArray devicesWith(const char* from, const char* to)
{
    // Each occurrence of `from` is replaced, and a text that does not occur changes nothing, so it
    // must be spelled exactly as above. The opening quote in "widths" keeps that key apart from
    // writeWidths and readWidths.
    return QByteArray(kSmallCatalogue).replace(from, to);
}

} // namespace

// Two data-driven tests. modFiles() writes a damaged mod file to disk and runs the generator on
// it; deviceCatalogues() hands damaged JSON to the parser in memory. Each _data function supplies
// the rows, and Qt Test calls the test once per row.
class tst_BadInputReaders : public QObject
{
    Q_OBJECT
private slots:
    void modFiles_data();
    void modFiles();
    void deviceCatalogues_data();
    void deviceCatalogues();
};

void tst_BadInputReaders::modFiles_data()
{
    QTest::addColumn<QByteArray>("content");  // "{dir}" stands for the row's directory
    QTest::addColumn<int>("type");            // the output language the caller asks for
    QTest::addColumn<QString>("message");     // "{mod}" is the mod file, "{dir}" its directory
    QTest::addColumn<int>("result");

    using R = KvModGenProxy::Result;
    // Type 0 goes with the Verilog of the typical file, 1 with VHDL. It is left out unless a row
    // is about VHDL.
    const auto row = [](const char* name, const QByteArray& content, const char* message,
                        int result, int type = 0) {
        QTest::newRow(name) << content << type << QString::fromUtf8(message) << result;
    };
    row("empty file", QByteArray(), "{mod}: the file is empty; expected the header", R::ModFileInvalid);
    // The length is given because a zero byte among the ten would end a C string early. The
    // expected message shows unprintable bytes as \x escapes.
    row("binary junk", QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", 10),
        "{mod}:1: expected the header #RSDP-MOD 1.0 device=<id> family=<family> name=<device>, "
        "got \"\\x7FELF\\x02\\x01\\x01\\x00\\xFF\\xFE\"",
        R::ModFileInvalid);
    row("other format version", withLine("#RSDP-MOD", "#RSDP-MOD 2.0 device=MX40-CS256-C6 "
                                                      "family=Meridian name=MX40"),
        "{mod}:1: mod file version \"2.0\" is not supported", R::ModFileInvalid);
    // Cuts the text after -depth_1, so -width_0 is the first required line that is absent. An
    // absent line has no number, hence a message with the file name alone.
    row("truncated", typicalModFile().left(typicalModFile().indexOf("-width_0")),
        "{mod}: the line -width_0 is missing", R::ModFileInvalid);
    row("unknown key", withLine("-revision", "-colour red"),
        "{mod}:13: unknown key \"-colour\"", R::ModFileInvalid);
    row("repeated key", withLine("-revision", "-depth_0 1024"),
        "{mod}:13: -depth_0 is repeated; it was given on line 7", R::ModFileInvalid);
    row("key without a value", withLine("-read_mode", "-read_mode"),
        "{mod}:11: -read_mode has no value", R::ModFileInvalid);
    // The limit 2147483647 is the largest 32-bit signed integer; the value given here lies beyond
    // it.
    row("huge depth", withLine("-depth_0", "-depth_0 99999999999"),
        "{mod}:7: -depth_0 must be a whole decimal number from 2 to 2147483647, got "
        "\"99999999999\"",
        R::ModFileInvalid);
    row("negative width", withLine("-width_1", "-width_1 -32"),
        "{mod}:10: -width_1 must be a whole decimal number from 1 to 2147483647, got \"-32\"",
        R::ModFileInvalid);
    row("word in the wrong case", withLine("-read_mode", "-read_mode Pipeline"),
        "{mod}:11: -read_mode must be \"bypass\" or \"pipeline\", got \"Pipeline\"",
        R::ModFileInvalid);
    row("file name ..", withLine("-file_name", "-file_name .."),
        "{mod}:3: -file_name must be a file name without a directory or control character, got \"..\"",
        R::ModFileInvalid);
    row("file name with a directory", withLine("-file_name", "-file_name ../inst"),
        "{mod}:3: -file_name must be a file name without a directory or control character, got \"../inst\"",
        R::ModFileInvalid);
    // The NUL is the 14th of 16 bytes, so the length must be passed for the "st" after it to reach
    // the file.
    row("file name with a NUL", withLine("-file_name", QByteArray("-file_name in\0st", 16)),
        "{mod}:3: -file_name must be a file name without a directory or control character, "
        "got \"in\\x00st\"",
        R::ModFileInvalid);
    row("path without its slash", withLine("-path", "-path {dir}"),
        "{mod}:4: -path must be a directory ending with \"/\"", R::ModFileInvalid);
    // The text of the file is well formed here; it is the place to write to that is absent, so the
    // result is WriteFailed and not ModFileInvalid.
    row("missing output directory", withLine("-path", "-path {dir}/missing/"),
        "{mod}: the output directory {dir}/missing/ (-path) does not exist", R::WriteFailed);
    row("reserved module name", withLine("-mod_name", "-mod_name module"),
        "{mod}:2: -mod_name cannot name a Verilog module: \"module\" is a reserved word",
        R::ModFileInvalid);
    // Two edits: withLine sets the language and the replace sets the name. Type 1 makes the
    // request agree with -file_type, so that the name is the only thing wrong.
    row("module name a port's, in VHDL",
        withLine("-file_type", "-file_type vhdl").replace("-mod_name inst", "-mod_name DIN"),
        "{mod}:2: -mod_name cannot name a VHDL module: \"DIN\" is the name of one of the "
        "module's ports",
        R::ModFileInvalid, 1);
    row("module name with a control character", withLine("-mod_name", "-mod_name in\x01st"),
        "{mod}:2: -mod_name cannot name a Verilog module: \"in\\x01st\"", R::ModFileInvalid);
    // 1000 x 8 is 8000 bits against 256 x 32 = 8192. No single line is to blame, so the message
    // lists all four.
    row("products differ", withLine("-depth_0", "-depth_0 1000"),
        "{mod}:7: the depths and widths (lines 7, 8, 9, 10) break the rSDP rules",
        R::ModFileInvalid);
    row("unknown device", withLine("#RSDP-MOD", "#RSDP-MOD 1.0 device=NOPE family=Meridian "
                                                "name=MX40"),
        "{mod}:1: the device catalogue has no device \"NOPE\"", R::UnknownDevice);
    row("device of another family", withLine("#RSDP-MOD", "#RSDP-MOD 1.0 device=MX40-CS256-C6 "
                                                          "family=Solstice name=MX40"),
        "{mod}:1: the header says family=Solstice name=MX40, but the device catalogue lists "
        "MX40-CS256-C6 as family=Meridian name=MX40",
        R::ModFileInvalid);
    row("memory file without its port", withLine("-revision", "-init_file m.mi\n-revision true"),
        "{mod}: the line -init_match is missing; -init_file on line 13 needs it",
        R::ModFileInvalid);
    // The file itself is the unchanged typical one; only the requested type 1 disagrees with it.
    row("language other than asked for", typicalModFile(),
        "{mod}:6: -file_type is verilog, but the generator was asked for VHDL output",
        R::FileTypeMismatch, 1);
    // Both ports become 2147483647 x 32, so depth times width still agrees on the two sides and
    // only the size is left to refuse. That product does not fit in 32 bits.
    row("too large for the device",
        withLine("-depth_0", "-depth_0 2147483647")
            .replace("-depth_1 256", "-depth_1 2147483647")
            .replace("-width_0 8", "-width_0 32"),
        "{mod}: the configuration cannot be built on MX40-CS256-C6", R::DoesNotFit);
    // Two mebibytes of '#' follow a complete mod file. The expected text stops at the bracket,
    // since the test looks for it as a part of the message.
    row("file far too large", typicalModFile() + QByteArray(2 << 20, '#'),
        "{mod}: the file is too large (", R::ModFileUnreadable);
}

// Runs the generator on one damaged file in a fresh directory, then checks the result code, the
// message and the directory, in that order.
void tst_BadInputReaders::modFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(int, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mod = dir.filePath(QStringLiteral("inst.mod"));
    {
        // The inner block closes the file, so its content is on disk before the snapshot and the
        // generator read it.
        QFile f(mod);
        QVERIFY(f.open(QIODevice::WriteOnly));
        content.replace("{dir}", dir.path().toUtf8());
        QVERIFY(f.write(content) == content.size());
    }
    const DirectorySnapshot before(dir.path());
    Messages messages;
    KvModGenProxy proxy;
    QCOMPARE(proxy.startModGen(mod, IPCore::FileType(type), false), result);
    // Guards the table itself: a row that expects success has no place here.
    QVERIFY(result != KvModGenProxy::Success);

    // The message is searched for within all collected text, so the host may report more lines
    // than the one expected.
    message.replace(QLatin1String("{mod}"), mod).replace(QLatin1String("{dir}"), dir.path());
    QVERIFY2(messages.text().contains(message),
             qPrintable(QStringLiteral("expected: %1\ngot: %2").arg(message, messages.text())));
    // Junk from the input must arrive escaped. The newline is exempt because Messages adds one
    // after each text.
    for (const QChar c : messages.text())
        QVERIFY2(c == QLatin1Char('\n') || c.category() != QChar::Other_Control,
                 qPrintable(messages.text()));
    // No file is allowed to differ, so the mod file must keep its bytes as well.
    const QStringList changes = DirectorySnapshot(dir.path()).differencesFrom(before);
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
}

void tst_BadInputReaders::deviceCatalogues_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    const auto row = [](const char* name, const QByteArray& json, const char* message) {
        QTest::newRow(name) << json << QString::fromUtf8(message);
    };
    // Cut after 50 bytes; the error must give that offset. What follows it is left open, as only
    // the start of the message is compared.
    row("truncated", QByteArray(kSmallCatalogue).left(50), "devices.json: offset 50: ");
    row("not an object", "[]", "devices.json: the catalogue must be a JSON object");
    // One above the upper limit of 30.
    row("address bits beyond 30", devicesWith("\"addressBits\": 14", "\"addressBits\": 31"),
        "devices.json: families[0]: \"addressBits\" must be a whole number from 1 to 30");
    row("negative address bits", devicesWith("\"addressBits\": 14", "\"addressBits\": -14"),
        "devices.json: families[0]: \"addressBits\" must be a whole number from 1 to 30");
    row("widths not ascending", devicesWith("\"widths\": [1, 2, 4]", "\"widths\": [4, 2, 1]"),
        "devices.json: families[0]: \"widths\" must be ascending");
    row("width not whole", devicesWith("\"widths\": [1, 2, 4]", "\"widths\": [1, 2.5, 4]"),
        "devices.json: families[0]: \"widths\" holds a width that is not a whole number");
    row("widths a text", devicesWith("\"widths\": [1, 2, 4]", "\"widths\": \"1 2 4\""),
        "devices.json: families[0]: \"widths\" must be an array of widths");
    // Puts a second "F" in front, which moves the original to index 1; that is the one reported.
    row("family listed twice",
        devicesWith("\"families\": [", "\"families\": [{\"name\": \"F\", \"rsdp\": null}, "),
        "devices.json: families[1]: the family is listed twice");
    row("unknown family", devicesWith("\"family\": \"F\"", "\"family\": \"G\""),
        "devices.json: devices[0]: unknown family \"G\"");
    row("negative blocks", devicesWith("\"blocks\": 4", "\"blocks\": -4"),
        "devices.json: devices[0]: \"blocks\" must be a whole number from 0");
    // Valid JSON, but far beyond what an integer type holds, so it must be refused and not
    // converted.
    row("huge blocks", devicesWith("\"blocks\": 4", "\"blocks\": 1e300"),
        "devices.json: devices[0]: \"blocks\" must be a whole number from 0");
    row("device without id", devicesWith("\"id\": \"D1\", ", ""),
        "devices.json: devices[0]: \"id\" and \"name\" are required");
}

void tst_BadInputReaders::deviceCatalogues()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    // Nothing is read from disk: the name passed here is the one that the expected messages begin
    // with.
    const Host::DeviceCatalogue catalogue =
        Host::parseDeviceCatalogue(json, QStringLiteral("devices.json"));
    QVERIFY2(catalogue.error.startsWith(message), qPrintable(catalogue.error));
    // A refused catalogue offers nothing, not the part before the fault.
    QVERIFY(catalogue.families.empty());
    QVERIFY(catalogue.devices.empty());
}

QTEST_GUILESS_MAIN(tst_BadInputReaders)
#include "tst_badinput_readers.moc"
