// Initialization files read in the format their content is in, the
// extension as a hint: which format each content and extension give, what
// the user is told when they disagree, raw binary images, the .mif rules for
// small images and overriding entries, and the messages and warnings that
// name what was found.

#include "wordstext.h"

#include "modgen/initfile.h"
#include "modgen/textinput.h"

#include <QtTest>

#include <cstring>

namespace {

// One reading flattened to Qt strings, so the tests can compare it with table columns and print it
// whole. It is filled only by readAs() from the MiContent that the reader returns. The words hold
// one "addr=hex" entry for each non-zero word, so a missing address in an expectation means the
// word is 0, not that it went unchecked.
struct Reading {
    QString format;
    QString words;
    QStringList errors;
    QStringList warnings;
    QStringList notes;
};

// The order of the texts is kept, since check() looks at the first and the last error.
QStringList listOf(const std::vector<std::string>& texts)
{
    QStringList out;
    for (const std::string& text : texts)
        out << QString::fromStdString(text);
    return out;
}

// `text` read as the file `name` for port A of `depth` x `width`, port B
// `otherWidth` bits wide.
Reading readAs(const QString& name, const QByteArray& text, qint64 depth = 16, qint64 width = 8,
               qint64 otherWidth = 0)
{
    // The view is given its length explicitly because the contents under test may hold zero bytes,
    // as raw images and UTF-16 text do. It does not own the bytes; `text` outlives the call, so
    // they stay valid while being read.
    rsdp::StringSource source(std::string_view(text.constData(), std::size_t(text.size())));
    const std::string path = name.toStdString();
    // The messages in the result start with this name, such as "rom.mem:1:", and the extension is
    // taken from it. No file of that name has to exist, as the bytes come from the source.
    const rsdp::MiContent content = rsdp::readInitFileByContent(
        path, source, path, rsdp::MiPort{"port A", depth, width, otherWidth, "port B"});
    return {QString::fromStdString(content.format), wordsText(content.words, false),
            listOf(content.errors), listOf(content.warnings), listOf(content.notes)};
}

// The text shown when a check fails. The five strings go to one arg() call, which replaces the
// markers in a single pass, so a "%" and digit inside a message cannot be taken for a marker.
QString all(const Reading& r)
{
    return QStringLiteral("format: %1\nwords: %2\nerrors: %3\nwarnings: %4\nnotes: %5")
        .arg(r.format, r.words, r.errors.join(" | "), r.warnings.join(" | "),
             r.notes.join(" | "));
}

// An Intel HEX data record.
QByteArray record(int address, const QByteArray& data, int type = 0)
{
    // The bytes are put together in binary first, as the checksum is taken over them and not over
    // their hex digits. The count has one byte and the address two, so data must be at most 255
    // bytes and the address at most 0xFFFF. Data written as a plain literal ends at its first zero
    // byte; data with zeros in it needs a QByteArray with a length.
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xff));
    bytes.append(char(type));
    bytes.append(data);
    int sum = 0;
    for (const char b : bytes)
        sum += static_cast<unsigned char>(b);
    // The checksum makes the sum of the record's bytes 0 modulo 256. For record(0, "\x01\x02") the
    // bytes 02 00 00 00 01 02 add up to 5, so FB is appended and the line is ":020000000102FB".
    // The outer mask matters when the sum is a multiple of 256: 0x100 becomes 00.
    bytes.append(char((0x100 - (sum & 0xff)) & 0xff));
    return ':' + bytes.toHex().toUpper() + '\n';
}

// Serves `text`, then fails instead of reaching the end.
class FailingSource : public rsdp::ByteSource {
public:
    explicit FailingSource(const QByteArray& text) : m_text(text) {}
    // Hands out the next bytes, at most `size` of them. m_at never passes the end of the text, so
    // the unsigned subtraction cannot wrap.
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, std::size_t(m_text.size()) - m_at);
        std::memcpy(buffer, m_text.constData() + m_at, n);
        m_at += n;
        // The error is set only when nothing is left to give, so the good bytes are delivered
        // first without one. The reader then sees a read of 0 bytes, which looks like the end of
        // the file unless it also asks error().
        if (n == 0)
            m_error = "Input/output error";
        return n;
    }
    std::string error() const override { return m_error; }

private:
    QByteArray m_text;
    // Offset of the next byte to serve, at most the size of m_text.
    std::size_t m_at = 0;
    std::string m_error;
};

// The end record: no data, address 0, type 01. Its bytes add up to 1, hence the checksum FF.
const QByteArray kEnd = ":00000001FF\n";
const QByteArray kMif = "WIDTH=8;\nDEPTH=16;\nCONTENT BEGIN\n";

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data has
// added. Five of the tests share the table layout of columns(); four of them leave the checking to
// check() alone, while messages() adds checks of its own. The others have their own columns or no
// table.
class TestInitFormatsByContent : public QObject
{
    Q_OBJECT

private slots:
    void formatByContent_data();
    void formatByContent();
    void rawImages_data();
    void rawImages();
    void mifRules_data();
    void mifRules();
    void messages_data();
    void messages();
    void digitWarnings_data();
    void digitWarnings();
    void digitWarningsOverRuns();
    void readErrorIsNotAnEnd_data();
    void readErrorIsNotAnEnd();
    void wordAddressedIntelHex_data();
    void wordAddressedIntelHex();

private:
    static void columns();
    void check();
};

// name, content, port (depth, width, other width); then the format read,
// the words (non-zero, "addr=hex"), and the start of the first error,
// warning and note ("" for none).
void TestInitFormatsByContent::columns()
{
    // The rows stream their values in this order, and the types must match exactly. That is why
    // the numbers in the rows are written 16LL: a plain 16 is an int, not a qint64, and Qt Test
    // would stop on it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("otherWidth");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("note");
}

// Reads the current row and compares the outcome. A row without an error must give exactly its
// words; a row with one must give no words at all. Warnings and notes are checked in both cases,
// so an unexpected one fails the row too.
void TestInitFormatsByContent::check()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(qint64, depth);
    QFETCH(qint64, width);
    QFETCH(qint64, otherWidth);
    QFETCH(QString, format);
    QFETCH(QString, words);
    QFETCH(QString, error);
    QFETCH(QString, warning);
    QFETCH(QString, note);
    const Reading r = readAs(name, text, depth, width, otherWidth);
    // Built before the checks so that any failing one prints the whole reading, not just the part
    // that differed.
    const QString shown = all(r);
    // The format must be right even for a file that is refused later, since it tells which reader
    // the content was given to.
    QVERIFY2(r.format == format, qPrintable(shown));
    if (error.isEmpty()) {
        QVERIFY2(r.errors.isEmpty(), qPrintable(shown));
        QVERIFY2(r.words == words, qPrintable(shown));
    } else {
        // Only the start is compared, so a row may give as much of a long message as it cares
        // about.
        QVERIFY2(!r.errors.isEmpty() && r.errors.first().startsWith(error), qPrintable(shown));
        // The last error says which format the file was read in.
        QVERIFY2(r.errors.last().contains("read as " + format), qPrintable(shown));
        // Words read before the fault must not be handed on: a .mif file that gives address 5
        // twice has one good entry, yet the result is empty.
        QVERIFY2(r.words.isEmpty(), qPrintable(shown));
    }
    // An expected warning must be the only one. A second warning fails the row even if the first
    // is right.
    QVERIFY2(warning.isEmpty() ? r.warnings.isEmpty()
                               : (r.warnings.size() == 1 && r.warnings.first().startsWith(warning)),
             qPrintable(shown));
    QVERIFY2(note.isEmpty() ? r.notes.isEmpty()
                            : (r.notes.size() == 1 && r.notes.first().startsWith(note)),
             qPrintable(shown));
}

void TestInitFormatsByContent::formatByContent_data()
{
    columns();
    // These are the names the reader itself uses for the formats. They are compared with the
    // format it returns and also searched for in its last error, after "read as ".
    const QString mi = "a .mi file", memh = "a Verilog memory file of hexadecimal words",
                  memb = "a Verilog memory file of binary words", ihex = "Intel HEX",
                  mif = "a .mif file", coe = "a .coe file", raw = "a raw binary image";
    // Fixes the port at 16 words of 8 bits with no other width, and expects no error. Rows that
    // need another port or an error are added with newRow() directly.
    const auto row = [](const char* tag, const char* name, const QByteArray& text,
                        const QString& format, const char* words, const char* warning = "",
                        const char* note = "") {
        QTest::newRow(tag) << name << text << 16LL << 8LL << 0LL << format << words << ""
                           << warning << note;
    };
    const QByteArray ihexText = record(0, "\x01\x02") + kEnd;
    const QByteArray mifText = kMif + "0 : 3A;\nEND;\n";
    const QByteArray coeText =
        "memory_initialization_radix=16;\nmemory_initialization_vector=3a;\n";
    // Each extension with the content it names: no word of doubt.
    row(".mi", "rom.mi", "1\n10\n", mi, "0=1 1=2");
    row(".mem", "rom.mem", "10 11\n", memh, "0=10 1=11");
    row(".vmem", "rom.vmem", "/* srec_cat */\n@00000000 0A 0B\n", memh, "0=a 1=b");
    // The same text as the .mem row above, but the extension makes the digits binary: 10 is 2 and
    // 11 is 3. Here the content fits both formats and only the extension can settle it.
    row(".memb", "rom.memb", "10 11\n", memb, "0=2 1=3");
    row(".bin of binary words", "rom.bin", "10 11\n", memb, "0=2 1=3");
    // The length is needed because the first byte is zero: without it the literal would make an
    // empty array. Word 0 is therefore 0 and is not listed.
    row(".bin of bytes", "rom.bin", QByteArray("\x00\x01\x02", 3), raw, "1=1 2=2");
    // 16-bit words of values 0x20..0x7E, least significant byte first, have
    // a zero beside every text byte, as UTF-16 text has: named .bin, they are
    // an image, with a word of doubt.
    const char* utf16Doubt = "rom.bin: the bytes look like UTF-16 text (every other byte is 0, "
                             "as in UTF-16 text), but the extension .bin names an image: read as "
                             "a raw binary image; if the file is text, save it as UTF-8 or ASCII";
    // The first byte of each pair is the low one: 41 00 is the word 0x0041.
    QTest::newRow(".bin of 16-bit words that look like UTF-16")
        << "rom.bin" << QByteArray("A\0B\0C\0D\0", 8) << 16LL << 16LL << 0LL << raw
        << "0=41 1=42 2=43 3=44" << "" << utf16Doubt << "";
    // With the zero first, 00 41 is the word 0x4100: an image is read least significant byte first
    // even where the text it resembles would be big-endian.
    QTest::newRow(".bin of big-endian 16-bit words that look like UTF-16")
        << "rom.bin" << QByteArray("\0A\0B\0C\0D", 8) << 16LL << 16LL << 0LL << raw
        << "0=4100 1=4200 2=4300 3=4400" << "" << utf16Doubt << "";
    // The extension .raw names an image as well, but here no warning is expected.
    QTest::newRow(".raw of 16-bit words that look like UTF-16")
        << "rom.raw" << QByteArray("A\0B\0", 4) << 16LL << 16LL << 0LL << raw << "0=41 1=42"
        << "" << "" << "";
    // The extension .hex is used for two formats, so neither this row nor the next one expects a
    // warning.
    row(".hex of records", "rom.hex", ihexText, ihex, "0=1 1=2");
    row(".hex of words", "rom.hex", "10 11\n", memh, "0=10 1=11");
    row(".ihx", "rom.ihx", ihexText, ihex, "0=1 1=2");
    row(".mif", "rom.mif", mifText, mif, "0=3a");
    row(".coe", "rom.coe", coeText, coe, "0=3a");
    // Both bytes are printable, so the content alone would pass for text; the extension .raw makes
    // it an image.
    row(".raw of text bytes", "rom.raw", "AB", raw, "0=41 1=42");
    // The content wins over the extension, and the user is told.
    row("Intel HEX named .mem", "rom.mem", ihexText, ihex, "0=1 1=2",
        "rom.mem: the content is Intel HEX (its first record starts with \":\"), not a Verilog "
        "memory file of hexadecimal words as the extension .mem says: read as Intel HEX");
    row("Intel HEX named .mi", "rom.mi", ihexText, ihex, "0=1 1=2",
        "rom.mi: the content is Intel HEX");
    // A note and not a warning: .txt names no format, so the content contradicts nothing. The
    // empty string before the message is the warning.
    row(".mif named .txt", "rom.txt", "-- srec_cat\n" + mifText, mif, "0=3a", "",
        "rom.txt: read as a .mif file, as it starts with WIDTH= (the extension .txt names no "
        "format)");
    // Comment lines ahead of the first keyword must not hide the format.
    row(".coe named .mem", "rom.mem", "; srec_cat\n" + coeText, coe, "0=3a",
        "rom.mem: the content is a .coe file (it starts with memory_initialization_)");
    row(".mi directives named .mem (srec_cat -MEM)", "rom.mem",
        "#Format=Hex\n#Depth=16\n#Width=8\n#AddrRadix=3\n#Data\n3a\n", mi, "0=3a",
        "rom.mem: the content is a .mi file (it starts with the directive \"#Format=Hex\")");
    // A byte such as 0xFF makes the file an image in spite of its extension, unlike the lone
    // control character in the last row of this table.
    row("bytes named .mem", "rom.mem", QByteArray("\xff\x01", 2), raw, "0=ff 1=1",
        "rom.mem: the content is a raw binary image (its byte 0xFF at offset 0 is not text)");
    // Words with an extension that names no format: hexadecimal, and said so.
    row("words named .dat", "rom.dat", "00 01 10 11\n", memh, "1=1 2=10 3=11",
        "rom.dat: the extension .dat names no format, and the content is words: read as a "
        "Verilog memory file of hexadecimal words");
    row("words without extension", "rom", "ff\n", memh, "0=ff",
        "rom: the file has no extension, and the content is words");
    // One stray control byte is a fault in a text file, not an image.
    QTest::newRow("one control byte in text")
        << "rom.mem" << QByteArray("1 \x1b 2\n") << 16LL << 8LL << 0LL << memh << ""
        << "rom.mem:1: the byte \\x1B is not text: this is not a Verilog memory file (it is the "
           "control character ESC)"
        << "" << "";
}

void TestInitFormatsByContent::formatByContent()
{
    check();
}

void TestInitFormatsByContent::rawImages_data()
{
    columns();
    const QString raw = "a raw binary image";
    // Names the file fw.img in every row, an extension that stands for an image, so these rows
    // test how bytes become words rather than how the format is found.
    const auto row = [&raw](const char* tag, const QByteArray& bytes, qint64 depth, qint64 width,
                            const char* words, const char* error = "", const char* warning = "") {
        QTest::newRow(tag) << "fw.img" << bytes << depth << width << 0LL << raw << words << error
                           << warning << "";
    };
    row("bytes of an 8-bit port", QByteArray("\x10\x00\x20", 3), 4, 8, "0=10 2=20");
    // The bytes 34 12 make 0x1234. Word 1 is 01 00, which is 1.
    row("16-bit words, least significant byte first", QByteArray("\x34\x12\x01\x00", 4), 4, 16,
        "0=1234 1=1");
    row("32-bit words", QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07", 8), 2, 32,
        "0=3020100 1=7060504");
    // Nine bytes for one word, more than a 64-bit integer holds. The last byte, FF, is the most
    // significant and must not be lost.
    row("72-bit words", QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\xff", 9), 1, 72,
        "0=ff0000000000000001");
    // A 12-bit word takes 2 whole bytes in the image, with the upper 4 bits of the second one
    // zero: FF 0F is 0xFFF.
    row("12-bit words", QByteArray("\xff\x0f", 2), 1, 12, "0=fff");
    row("a whole memory", QByteArray(16, '\x5a'), 16, 8,
        "0=5a 1=5a 2=5a 3=5a 4=5a 5=5a 6=5a 7=5a 8=5a 9=5a a=5a b=5a c=5a d=5a e=5a f=5a");
    // Word 1 has only its low byte, 56, and a zero is supplied for the high one. This is a
    // warning, so the words are still given.
    row("a partial last word", QByteArray("\x34\x12\x56", 3), 4, 16, "0=1234 1=56", "",
        "fw.img: the image is 3 bytes long, not a whole number of 2-byte words of port A: the "
        "last word, 1, is padded with 1 zero byte");
    // The port holds 2 words of 2 bytes, so offsets 0 to 3 are valid and the fifth byte, at offset
    // 4, is the first one outside.
    row("too large", QByteArray(5, '\x01'), 2, 16, "",
        "fw.img: the image is larger than port A holds, 2 words of 2 bytes (4 bytes): its byte "
        "at offset 0x4 would be in word 2");
    // FF 1F is 0x1FFF, which needs 13 bits. The extra bit is refused and not cut off.
    row("bits above a 12-bit width", QByteArray("\xff\x1f", 2), 1, 12, "",
        "fw.img: word 0 (the bytes from offset 0x0, least significant first) is 0x1FFF, which "
        "needs more than 12 bits");
    // An image of no bytes is valid: no words, no error and no warning.
    row("empty", QByteArray(), 4, 8, "");
}

void TestInitFormatsByContent::rawImages()
{
    check();
}

void TestInitFormatsByContent::mifRules_data()
{
    columns();
    const QString mif = "a .mif file";
    const auto row = [&mif](const char* tag, const QByteArray& text, const char* words,
                            const char* error = "", const char* note = "") {
        QTest::newRow(tag) << "rom.mif" << text << 16LL << 8LL << 0LL << mif << words << error
                           << "" << note;
    };
    // srec_cat -MIF writes DEPTH as the image's size.
    row("DEPTH smaller than the port", "WIDTH=8;\nDEPTH=4;\nCONTENT BEGIN\n0 : 1 2 3 4;\nEND;\n",
        "0=1 1=2 2=3 3=4", "",
        "rom.mif:2: DEPTH=4 is less than the depth of port A, 16: the words from address 4 on "
        "are 0");
    row("an address at DEPTH", "WIDTH=8;\nDEPTH=4;\nCONTENT BEGIN\n4 : 1;\nEND;\n", "",
        "rom.mif:4: the address 4 is at or beyond DEPTH=4 (line 2)");
    // The list starts at an address that is valid, but its words go to 2, 3 and 4, and DEPTH=4
    // ends at 3. Each word of a list is checked, not only the address it starts with.
    row("a list past DEPTH", "WIDTH=8;\nDEPTH=4;\nCONTENT BEGIN\n2 : 1 2 3;\nEND;\n", "",
        "rom.mif:4: the address 4 is at or beyond DEPTH=4 (line 2)");
    // A larger DEPTH is an error even with no entries, whereas a smaller one only gives a note.
    row("DEPTH larger than the port", "WIDTH=8;\nDEPTH=32;\nCONTENT BEGIN\nEND;\n", "",
        "rom.mif:2: DEPTH=32 differs from the depth of port A, 16");
    // A range may be overridden by later entries without a word, which is how a default value is
    // written. The zeros it sets are not listed.
    row("a default range, then single entries", kMif + "[0..F] : 0;\n5 : 12;\n7 : 1;\nEND;\n",
        "5=12 7=1");
    row("a range over a range", kMif + "[0..F] : 1;\n[2..3] : 2;\nEND;\n",
        "0=1 1=1 2=2 3=2 4=1 5=1 6=1 7=1 8=1 9=1 a=1 b=1 c=1 d=1 e=1 f=1");
    // The later range sets address 3 back to 0, so no non-zero word is left and the expected list
    // is empty. No error is expected here either.
    row("a range over a single entry", kMif + "3 : 7;\n[2..4] : 0;\nEND;\n", "");
    // Unlike a range, a single entry may not be replaced by another one. The message gives both
    // lines: 5 for the repeat, 4 for the first.
    row("a single entry twice", kMif + "5 : 1;\n5 : 2;\nEND;\n", "",
        "rom.mif:5: the address 5 was already given a word on line 4");
    // The list puts 2 at address 4 and 3 at address 5, and the latter is taken already.
    row("a list over a single entry", kMif + "5 : 1;\n4 : 2 3;\nEND;\n", "",
        "rom.mif:5: the address 5 was already given a word on line 4");
    row("decimal addresses in messages",
        "WIDTH=8;\nDEPTH=16;\nADDRESS_RADIX=DEC;\nCONTENT BEGIN\n16 : 1;\nEND;\n", "",
        "rom.mif:5: the address 16 is at or beyond the depth of port A, 16");
    // Addresses are shown as the file writes them, with the decimal value in parentheses where the
    // two differ: binary 11 is 3. In the decimal row above there is nothing to add.
    row("binary addresses in messages",
        "WIDTH=8;\nDEPTH=16;\nADDRESS_RADIX=BIN;\nCONTENT BEGIN\n11 : 1;\n11 : 2;\nEND;\n", "",
        "rom.mif:6: the address 11 (3) was already given a word on line 5");
}

void TestInitFormatsByContent::mifRules()
{
    check();
}

void TestInitFormatsByContent::messages_data()
{
    columns();
    const QString mi = "a .mi file", memh = "a Verilog memory file of hexadecimal words",
                  mif = "a .mif file", coe = "a .coe file";
    const auto row = [](const char* tag, const char* name, const QByteArray& text,
                        const QString& format, const char* error) {
        QTest::newRow(tag) << name << text << 16LL << 8LL << 0LL << format << "" << error << ""
                           << "";
    };
    row("0x prefix in a Verilog memory file", "rom.mem", "0xa5\n", memh,
        "rom.mem:1: bad word \"0xa5\": \"0x\" is the prefix of C and Python hexadecimal numbers, "
        "which this file's words do not take: write \"a5\"");
    row("0x prefix in a binary .mi file", "rom.mi", "0x1\n", mi,
        "rom.mi:1: bad word \"0x1\": \"0x\" is the prefix of C and Python hexadecimal numbers, "
        "which this file does not take: its words are binary digits");
    row("0x prefix in a .coe file", "rom.coe",
        "memory_initialization_radix=16;\nmemory_initialization_vector=0x3a;\n", coe,
        "rom.coe:2: bad word \"0x3a\": \"0x\" is the prefix");
    // Among the .mem rows, a first line "#Format=Hex" makes the content a .mi file. This directive
    // does not, so the file stays a Verilog memory file and the line is an error in it.
    row("a header line in a Verilog memory file", "rom.mem", "#AddrRadix=3\n3a\n", memh,
        "rom.mem:1: \"#AddrRadix=3\" starts a header or comment line with \"#\", which a Verilog "
        "memory file does not have");
    // The literal is split after \xfe because a hex escape takes all the hex digits that follow,
    // and the next character is a 3. The empty format marks a file refused before a reader is
    // chosen, which messages() checks in its own way.
    row("UTF-16 with its byte-order mark", "rom.mem", QByteArray("\xff\xfe" "3\0a\0\n\0", 8), "",
        "rom.mem: the file is UTF-16 text (it starts with the UTF-16 byte-order mark FF FE), as "
        "PowerShell and some Windows editors save text; save it as UTF-8 or ASCII");
    // Split so that the digit 0 does not become part of the octal escape \0 before it.
    row("UTF-16 without one", "rom.mi", QByteArray("1\0" "0\0\n\0" "1\0\n\0", 10), "",
        "rom.mi: the file is UTF-16 text (every other byte is 0, as in UTF-16 text)");
    row("big-endian UTF-16", "rom.mi", QByteArray("\0" "1\0" "0\0\n\0" "1\0\n", 10), "",
        "rom.mi: the file is UTF-16 text (every other byte is 0");
    // srec_cat writes Motorola S-records unless told another format, and
    // objcopy -O srec writes them too: named .hex, .srec or .mem.
    row("S-records as srec_cat writes them by default, named .hex", "rom.hex",
        "S00600004844521B\nS107000000010203F2\nS5030001FB\n", "",
        "rom.hex: the file is Motorola S-records (its first record starts with \"S0\"), which "
        "the generator does not read: convert it to Intel HEX, for instance with "
        "srec_cat rom.hex -o rom.ihx -Intel");
    row("S-records of objcopy -O srec, named .srec", "fw.srec",
        "S00A000073342E7372656373\nS107000000010203F2\nS9030000FC\n", "",
        "fw.srec: the file is Motorola S-records (its first record starts with \"S0\")");
    row("S-records after a comment, named .mem", "rom.mem",
        "// image\n\nS107000000010203F2\nS9030000FC\n", "",
        "rom.mem: the file is Motorola S-records (its first record starts with \"S1\")");
    // The bytes are all text, so .bin is taken to mean binary digits, and the H is refused.
    // messages() also checks the advice at the end of the last error for this row.
    row(".bin of text that is not binary digits", "fw.bin", "HELLO\n",
        "a Verilog memory file of binary words",
        "fw.bin:1: bad word \"HELLO\": 'H' is not a binary digit");
    row("a control character in a .mi word", "rom.mi", "1\x7f\n", mi,
        "rom.mi:1: bad word \"1\\x7F\": '\\x7F' is not a binary digit but the control "
        "character DEL");
    // Addresses are hexadecimal by default, so 10 is 16, one past the last address of the port.
    row(".mif address in hexadecimal", "rom.mif", kMif + "10 : 1;\nEND;\n", mif,
        "rom.mif:4: the address 10 (16) is at or beyond the depth of port A, 16");
    row(".coe word beyond the depth, decimal", "rom.coe",
        "memory_initialization_radix=10;\nmemory_initialization_vector="
            + QByteArray("1,").repeated(16) + "1;\n",
        coe, "rom.coe:2: this word would be at address 16, at or beyond the depth of port A, 16");
}

void TestInitFormatsByContent::messages()
{
    // An empty format selects the second half. Such a file cannot go through check(), which
    // expects the last error to say what the file was read as.
    QFETCH(QString, format);
    if (!format.isEmpty()) {
        check();
        QFETCH(QString, name);
        if (name.endsWith(".bin")) {
            QFETCH(QByteArray, text);
            // Reads the file again with the default port, 16 words of 8 bits, the same as in the
            // rows of this table. Only the end of the last error is compared, since check() has
            // seen to the start of the first.
            QVERIFY(readAs(name, text).errors.last().endsWith(
                "; a raw binary image whose bytes are all text is read as one when named .raw "
                "or .img"));
        }
        return;
    }
    // Refused before any reader: no format read, one error.
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const Reading r = readAs(name, text);
    QVERIFY2(r.errors.size() == 1 && r.errors.first().startsWith(error), qPrintable(all(r)));
    QVERIFY(r.words.isEmpty());
}

void TestInitFormatsByContent::digitWarnings_data()
{
    columns();
    const QString memh = "a Verilog memory file of hexadecimal words", mi = "a .mi file";
    // The width comes first, then that of port B. Rows with an empty warning require that there is
    // none, so they guard against false alarms.
    const auto row = [](const char* tag, const char* name, const QByteArray& text, qint64 width,
                        qint64 otherWidth, const QString& format, const char* words,
                        const char* warning) {
        QTest::newRow(tag) << name << text << 16LL << width << otherWidth << format << words << ""
                           << warning << "";
    };
    // Eight hex digits are 32 bits, the width of port B and not of port A. That points to the two
    // widths being swapped, hence the question about DIMENSION_MATCH.
    row("8 hex digits for an 8-bit port", "rom.mem", "000000a5\n0000005a\n", 8, 32, memh,
        "0=a5 1=5a",
        "rom.mem: the words have 8 hex digits but port A is 8 bits wide; is DIMENSION_MATCH "
        "right?");
    row("2 hex digits for a 32-bit port", "rom.mem", "a5\n5a\n", 32, 8, memh, "0=a5 1=5a",
        "rom.mem: the words have 2 hex digits but port A is 32 bits wide; is DIMENSION_MATCH "
        "right?");
    // One word with the right number of digits is enough to drop the warning, although the other
    // has six.
    row("some words of the port's width", "rom.mem", "0000a5\n5a\n", 8, 32, memh, "0=a5 1=5a",
        "");
    row("32 binary digits for an 8-bit port", "rom.mi",
        "00000000000000000000000010100101\n", 8, 0, mi, "0=a5",
        "rom.mi: the words have 32 binary digits but port A is 8 bits wide");
    // Three digits would hold 12 bits, but a fourth leading zero is not reported.
    row("12-bit words in 4 hex digits", "rom.mem", "0fff\n0001\n", 12, 0, memh, "0=fff 1=1", "");
    row("words of the port's width", "rom.mem", "a5\n5a\n", 8, 32, memh, "0=a5 1=5a", "");
    row("words of various lengths for the wide port", "rom.mem", "a5\n5\n", 32, 8, memh,
        "0=a5 1=5", "");
    // objcopy -O verilog writes bytes unless given --verilog-data-width.
    row("bytes for a 32-bit port", "rom.vmem", "@00000000\n00 01 02 03 04 05 06 07\n", 32, 32,
        memh, "1=1 2=2 3=3 4=4 5=5 6=6 7=7",
        "rom.vmem: the words have 2 hex digits, a byte each, but port A is 32 bits wide: each "
        "is read as a whole word. A file of bytes, as objcopy -O verilog writes one, needs "
        "words of 4 bytes: objcopy -O verilog --verilog-data-width 4");
    // A 12-bit word needs three hex digits, so two digits are too few here as well.
    row("bytes for a 12-bit port", "rom.mem", "0f 10\n", 12, 12, memh, "0=f 1=10",
        "rom.mem: the words have 2 hex digits, a byte each, but port A is 12 bits wide");
    // A single short word is no evidence of a file of bytes, so neither this row nor the next one
    // expects a warning.
    row("one word of a byte", "rom.mem", "a5\n", 32, 32, memh, "0=a5", "");
    row("one word of the narrow port's digits", "rom.mem", "a5\n", 32, 8, memh, "0=a5", "");
    row("words of one digit for a 32-bit port", "rom.mem", "1\n2\n", 32, 32, memh, "0=1 1=2",
        "");
    row("bytes for an 8-bit port", "rom.mem", "00 01\n", 8, 8, memh, "1=1", "");
}

void TestInitFormatsByContent::digitWarnings()
{
    check();
}

// The same rule over runs of .mi lines, which are read a batch at a time:
// a warning when every line has too many digits, none when one line of a
// later batch does not.
void TestInitFormatsByContent::digitWarningsOverRuns()
{
    // The port is 1024 words deep below, so 600 lines fit, with room for one more. The line
    // "#format=hex" put before them is needed because words in a .mi file are otherwise binary.
    const QByteArray wide = QByteArray("000000a5\n").repeated(600);
    const Reading all8 = readAs("rom.mi", "#format=hex\n" + wide, 1024, 8, 32);
    QVERIFY2(all8.errors.isEmpty(), qPrintable(all(all8)));
    QCOMPARE(all8.warnings,
             QStringList{"rom.mi: the words have 8 hex digits but port A is 8 bits wide; is "
                         "DIMENSION_MATCH right?"});
    // The one fitting line comes last, after 600 that are too long, so what was found in the early
    // batches must be taken back at the end.
    const Reading oneShort = readAs("rom.mi", "#format=hex\n" + wide + "5a\n", 1024, 8, 32);
    QVERIFY2(oneShort.errors.isEmpty() && oneShort.warnings.isEmpty(), qPrintable(all(oneShort)));
    // The reverse order: the fitting lines come first, and the long one at the end must not bring
    // the warning about.
    const Reading fitting = readAs("rom.mi", "#format=hex\n" + QByteArray("a5\n").repeated(600)
                                                 + "000000a5\n",
                                   1024, 8, 32);
    QVERIFY2(fitting.errors.isEmpty() && fitting.warnings.isEmpty(), qPrintable(all(fitting)));
    // Bytes for a wide port, in every batch; not when a later batch has a
    // word of the port's width.
    const QByteArray bytes = QByteArray("a5\n").repeated(600);
    // value(0) gives an empty string when there is no warning, so the check fails instead of
    // reading outside the list.
    QVERIFY(readAs("rom.mi", "#format=hex\n" + bytes, 1024, 32, 32)
                .warnings.value(0)
                .startsWith("rom.mi: the words have 2 hex digits, a byte each"));
    QVERIFY(readAs("rom.mi", "#format=hex\n" + bytes + "000000a5\n", 1024, 32, 32)
                .warnings.isEmpty());
    // Words of the narrow port's digits for the wide port, in every batch.
    const Reading narrow =
        readAs("rom.mi", "#format=hex\n" + QByteArray("a5\n").repeated(600), 1024, 32, 8);
    // The same 600 lines as for the bytes above, but port B is now 8 bits wide: the two digits fit
    // it, so the message asks about DIMENSION_MATCH instead. Comparing the whole list also proves
    // that the warning is given once and not once a batch.
    QCOMPARE(narrow.warnings,
             QStringList{"rom.mi: the words have 2 hex digits but port A is 32 bits wide; is "
                         "DIMENSION_MATCH right?"});
}

void TestInitFormatsByContent::readErrorIsNotAnEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text"); // a good start, then the failure
    QTest::addColumn<QString>("error");
    QTest::newRow("words") << "rom.mem" << QByteArray("1 2\n3\n")
                           << "rom.mem:3: the file could not be read on from here: "
                              "Input/output error";
    // An image has no lines, so the place is given as an offset: three bytes were read, at 0 to 2.
    QTest::newRow("raw image") << "fw.img" << QByteArray("\x01\x02\x03", 3)
                               << "fw.img: the file could not be read on from offset 0x3: "
                                  "Input/output error";
    QTest::newRow("past the first look") << "rom.mem" << QByteArray("ff\n").repeated(5000)
                                         << "rom.mem:5001: the file could not be read on from "
                                            "here: Input/output error";
}

// A file that cannot be read to its end is never taken for a shorter one,
// whether it fails within the bytes looked at for its format or after them.
void TestInitFormatsByContent::readErrorIsNotAnEnd()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    // readAs() cannot be used here, as it reads from a string that ends without an error.
    FailingSource source(text);
    const std::string path = name.toStdString();
    const rsdp::MiContent content =
        rsdp::readInitFileByContent(path, source, path, rsdp::MiPort{"port A", 8192, 8});
    // The good words before the failure must be dropped too, or a caller could build a memory from
    // part of a file.
    QVERIFY(content.words.empty());
    QCOMPARE(listOf(content.errors).value(0), error);
}

void TestInitFormatsByContent::wordAddressedIntelHex_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<bool>("explained"); // the overlap is said to come from word addresses
    // Four 32-bit words, one a record, at word addresses 0, 1, 2, 3.
    QByteArray oneWordEach;
    // Record i holds one word of four bytes equal to i + 1, but its address grows by 1 and not by
    // 4. Read as byte addresses, record 0 covers 0 to 3 and record 1 starts at 1, inside it.
    for (int i = 0; i < 4; ++i)
        oneWordEach += record(i, QByteArray(4, char(i + 1)));
    QTest::newRow("a word a record") << oneWordEach + kEnd << 32LL << true;
    // The first record holds words 0 and 1, so the next starts at word 2. As a byte address, 2
    // lies within the first record's bytes 0 to 7.
    QTest::newRow("two words a record")
        << record(0, QByteArray(8, '\x01')) + record(2, QByteArray(8, '\x02')) + kEnd << 32LL
        << true;
    // Four bytes are two 16-bit words, so the second record is at word 2 while bytes 0 to 3 are
    // already given.
    QTest::newRow("16-bit words") << record(0, "\x01\x02\x03\x04") + record(2, "\x05\x06") + kEnd
                                  << 16LL << true;
    // A byte given twice where the records step by their bytes: no such hint.
    QTest::newRow("byte addresses, one byte repeated")
        << record(0, "\x01\x02\x03\x04") + record(4, "\x05\x06") + record(5, "\x07") + kEnd
        << 32LL << false;
    // With 8-bit words a word address is a byte address, so the overlap at 1 cannot be explained
    // by word addresses.
    QTest::newRow("8-bit words") << record(0, "\x01\x02") + record(1, "\x03\x04") + kEnd << 8LL
                                 << false;
}

// Records whose addresses count words overlap when read as bytes: the
// message says why, and what to do.
void TestInitFormatsByContent::wordAddressedIntelHex()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, width);
    QFETCH(bool, explained);
    const Reading r = readAs("rom.hex", text, 16, width);
    // The overlap itself is an error in every row; the rows differ only in whether it is
    // explained.
    QVERIFY2(!r.errors.isEmpty() && r.errors.first().contains("was already given on line"),
             qPrintable(all(r)));
    // The width is rounded up to whole bytes: 32 bits give 4 and 16 bits give 2.
    const QString hint = QStringLiteral("rom.hex: the records overlap as they would if their "
                                        "addresses counted words of %1 bytes")
                             .arg((width + 7) / 8);
    // filter() keeps the errors that contain the hint, so it must appear exactly once when
    // expected, however many records overlap, and otherwise not at all.
    QCOMPARE(r.errors.filter(hint).size(), explained ? 1 : 0);
    // The advice has to carry the width of the port in bits, such as "-MIF 32)", unlike the hint,
    // which counts bytes.
    if (explained)
        QVERIFY2(r.errors.join('\n').contains(QStringLiteral("-MIF %1)").arg(width)),
                 qPrintable(all(r)));
}

// Runs the tests with a core application only, so no display is needed. The .moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInitFormatsByContent)
#include "tst_initformatsbycontent.moc"
