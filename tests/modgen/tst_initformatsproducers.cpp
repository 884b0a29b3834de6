// Initialization files as srecord's srec_cat and binutils' objcopy write
// them, from one binary image into every format they write, each generated
// into a module: the module's data file must hold the words the tool meant,
// worked out here from the image's bytes (least significant byte first for
// Intel HEX and raw images, the words as written for the text formats). The
// byte-order table of the help is run too, command by command.

#include "testfiles.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

namespace {

// Collects host messages while it lives.
class Messages
{
public:
    Messages()
    {
        m_previous = Host::setMessageSink([this](Host::Severity severity, const QString& text) {
            (severity == Host::Severity::Error ? m_errors : m_others) << text;
        });
    }
    ~Messages() { Host::setMessageSink(m_previous); }
    QStringList errors() const { return m_errors; }
    QStringList others() const { return m_others; }

private:
    Host::MessageSink m_previous;
    QStringList m_errors;
    QStringList m_others;
};

// How the tool puts a word's bytes.
enum class Order {
    LowFirst, // the byte at the lower address is the least significant
    AsWritten // the byte at the lower address is the most significant
};

// The words of `image` for a port of `width` bits (a multiple of 8), in
// hexadecimal, as the tool means them.
QStringList wordsOf(const QByteArray& image, int width, Order order)
{
    const int bytes = width / 8;
    QStringList words;
    for (int j = 0; j + bytes <= image.size(); j += bytes) {
        quint64 word = 0;
        for (int k = 0; k < bytes; ++k) {
            const quint64 byte = static_cast<unsigned char>(image[j + k]);
            word |= byte << (8 * (order == Order::LowFirst ? k : bytes - 1 - k));
        }
        words << QString::number(word, 16).rightJustified(bytes * 2, '0');
    }
    return words;
}

// The storage words of a generated Verilog module's data file.
QStringList dataWords(const QByteArray& data)
{
    QStringList words;
    for (const QByteArray& line : data.split('\n'))
        if (!line.isEmpty() && !line.startsWith("//"))
            words << QString::fromLatin1(line).toLower();
    return words;
}

struct Generated {
    int result = -1;
    QStringList errors;
    QStringList others; // warnings and notes
    QByteArray module;
    QStringList words;
};

// Generates "ram" in `dir`, both ports `depth` x `width`, from the
// initialization file `initFile` (in `dir`) for port A.
Generated generate(const QString& dir, int depth, int width, const QString& initFile)
{
    const QString modPath = dir + "/ram.mod";
    const QByteArray mod = QStringLiteral(
                               "#RSDP-MOD 1.0 device=MX40-CS256-C6 family=Meridian name=MX40\n"
                               "-mod_name ram\n-file_name ram\n-path %1/\n-type RAM_SDP\n"
                               "-file_type verilog\n-depth_0 %2\n-depth_1 %2\n-width_0 %3\n"
                               "-width_1 %3\n-read_mode bypass\n-reset_mode sync\n"
                               "-init_file %4\n-init_match port_A\n-revision true\n")
                               .arg(dir)
                               .arg(depth)
                               .arg(width)
                               .arg(initFile)
                               .toUtf8();
    Generated out;
    if (!writeFile(modPath, mod))
        return out;
    Messages messages;
    out.result = KvModGenProxy().startModGen(modPath, IPCore::Verilog, false);
    out.errors = messages.errors();
    out.others = messages.others();
    out.module = readFile(dir + "/ram.v");
    out.words = dataWords(readFile(dir + "/ram.v.memh"));
    return out;
}

struct Run {
    bool ok = false;
    QString output;
};

Run runTool(const QString& program, const QStringList& arguments, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    run.ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
             && process.exitCode() == 0;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// 64 bytes that no word order leaves as they are.
QByteArray testImage()
{
    std::mt19937 random(25);
    QByteArray image;
    for (int i = 0; i < 64; ++i)
        image.append(char(random() & 0xff));
    return image;
}

} // namespace

class TestInitFormatsProducers : public QObject
{
    Q_OBJECT

private slots:
    void producers_data();
    void producers();
    void helpByteOrder();
};

void TestInitFormatsProducers::producers_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("arguments"); // {w}: the width, {b}: its bytes
    QTest::addColumn<QString>("file");      // what the output is saved as
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("depthFactor");   // the port's depth over the image's words
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("format");    // the format the header names

    const int low = int(Order::LowFirst), written = int(Order::AsWritten);
    const QString ihex = "Intel HEX", raw = "a raw binary image", mif = "a .mif file",
                  coe = "a .coe file", mem = "a Verilog memory file of hexadecimal words",
                  mi = "a .mi file";
    for (const int width : {8, 16, 32}) {
        const auto row = [width](const QString& tag, const char* program, const char* arguments,
                                 const char* file, int factor, int order, const QString& format) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 bits").arg(tag).arg(width)))
                << program << arguments << file << width << factor << order << format;
        };
        const char* srec = "srec_cat";
        row("srec_cat -Intel", srec, "image.bin -binary -o rom.hex -Intel", "rom.hex", 1, low,
            ihex);
        row("srec_cat -Intel as .ihx", srec, "image.bin -binary -o rom.ihx -Intel", "rom.ihx", 2,
            low, ihex);
        row("objcopy -O ihex", "objcopy", "-I binary -O ihex image.bin rom.hex", "rom.hex", 1, low,
            ihex);
        row("objcopy -O binary", "objcopy", "-I binary -O binary image.bin rom.bin", "rom.bin", 1,
            low, raw);
        row("srec_cat -binary as .img", srec, "image.bin -binary -o rom.img -binary", "rom.img", 2,
            low, raw);
        row("srec_cat -VMem", srec, "image.bin -binary -o rom.vmem -VMem {w}", "rom.vmem", 1,
            written, mem);
        row("srec_cat -VMem as .mem", srec, "image.bin -binary -o rom.mem -VMem {w}", "rom.mem", 2,
            written, mem);
        row("srec_cat -MIF", srec, "image.bin -binary -o rom.mif -MIF {w}", "rom.mif", 1, written,
            mif);
        row("srec_cat -MIF, smaller DEPTH", srec, "image.bin -binary -o rom.mif -MIF {w}",
            "rom.mif", 2, written, mif);
        row("srec_cat -COE", srec, "image.bin -binary -o rom.coe -COE {w} -obs=252", "rom.coe",
            2, written, coe);
        row("srec_cat -MEM", srec, "image.bin -binary -o rom.mem -MEM {w}", "rom.mem", 1, written,
            mi);
        row("objcopy -O verilog", "objcopy",
            "-I binary -O verilog --verilog-data-width {b} image.bin rom.vmem", "rom.vmem", 1,
            written, mem);
        if (width == 8)
            continue;
        row("srec_cat -byte-swap -VMem", srec,
            "image.bin -binary -byte-swap {b} -o rom.mem -VMem {w}", "rom.mem", 1, low, mem);
        row("srec_cat -byte-swap -MIF", srec,
            "image.bin -binary -byte-swap {b} -o rom.mif -MIF {w}", "rom.mif", 1, low, mif);
        row("srec_cat -byte-swap -COE", srec,
            "image.bin -binary -byte-swap {b} -o rom.coe -COE {w} -obs=252", "rom.coe", 1, low,
            coe);
        row("srec_cat -byte-swap -Intel", srec,
            "image.bin -binary -byte-swap {b} -o rom.hex -Intel", "rom.hex", 1, written, ihex);
    }
}

void TestInitFormatsProducers::producers()
{
    QFETCH(QString, program);
    QFETCH(QString, arguments);
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, depthFactor);
    QFETCH(int, order);
    QFETCH(QString, format);
    if (QStandardPaths::findExecutable(program).isEmpty())
        QSKIP(qPrintable(program + " is not installed (tools/setup.sh installs it)"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray image = testImage();
    QVERIFY(writeFile(dir.filePath("image.bin"), image));
    const QStringList args = arguments.replace("{w}", QString::number(width))
                                 .replace("{b}", QString::number(width / 8))
                                 .split(' ');
    const Run tool = runTool(program, args, dir.path());
    QVERIFY2(tool.ok, qPrintable(program + ' ' + args.join(' ') + ":\n" + tool.output));

    const int imageWords = image.size() / (width / 8);
    const int depth = imageWords * depthFactor;
    const Generated g = generate(dir.path(), depth, width, file);
    QVERIFY2(g.result == KvModGenProxy::Success, qPrintable(g.errors.join('\n')));
    QStringList expected = wordsOf(image, width, Order(order));
    while (expected.size() < depth)
        expected << QString(width / 4, '0');
    QCOMPARE(g.words, expected);
    QVERIFY2(g.module.contains(", read as " + format.toUtf8()), g.module.left(1200).constData());
    // A file in the format its extension names draws no warning; a smaller
    // DEPTH draws a note.
    const QStringList notes = g.others.filter("DEPTH=");
    QVERIFY2(g.others.filter("differs").isEmpty()
                 && g.others.filter("is DIMENSION_MATCH").isEmpty(),
             qPrintable(g.others.join('\n')));
    QCOMPARE(notes.size(), file.endsWith(".mif") && depthFactor > 1 ? 1 : 0);
}

// Each command of the help's byte-order table, run on an image whose first
// bytes are 00 01 02 03, gives the word 0 the table says for a 32-bit port.
void TestInitFormatsProducers::helpByteOrder()
{
    const QByteArray help = readFile(QStringLiteral(RSDP_SOURCE_DIR "/docs/help/initfiles.md"));
    QVERIFY(!help.isEmpty());
    const QString section = QString::fromUtf8(help.mid(help.indexOf("## Byte order")));
    const QRegularExpression row(
        QStringLiteral("^\\| `([^`]+)`[^|]*\\| [^|]+ \\| 32'h([0-9a-f]{8}) \\|$"),
        QRegularExpression::MultilineOption);
    int rows = 0;
    QByteArray image;
    for (int i = 0; i < 64; ++i)
        image.append(char(i));
    for (auto match = row.globalMatch(section); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QStringList command = m.captured(1).split(' ');
        const QString word0 = m.captured(2);
        ++rows;
        const QString program = command.takeFirst();
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP(qPrintable(program + " is not installed (tools/setup.sh installs it)"));
        const QStringList outputs = command.filter(QRegularExpression("^rom\\."));
        QVERIFY2(outputs.size() == 1, qPrintable(m.captured(1)));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("image.bin"), image));
        const Run tool = runTool(program, command, dir.path());
        QVERIFY2(tool.ok, qPrintable(m.captured(1) + ":\n" + tool.output));
        const Generated g = generate(dir.path(), 16, 32, outputs.first());
        QVERIFY2(g.result == KvModGenProxy::Success,
                 qPrintable(m.captured(1) + ":\n" + g.errors.join('\n')));
        QVERIFY2(g.words.value(0) == word0,
                 qPrintable(m.captured(1) + ": word 0 is " + g.words.value(0)));
    }
    QVERIFY2(rows >= 10, qPrintable(QString::number(rows)));
}

QTEST_GUILESS_MAIN(TestInitFormatsProducers)
#include "tst_initformatsproducers.moc"
