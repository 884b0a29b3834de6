// The initialization file readers: each format's features and faults (with
// the line of each fault), the same content in every format giving the same
// words, and reading as a stream: a read error is never an end of file, and
// a file far larger than the memory is not read through.

#include "initformatwriters.h"
#include "wordstext.h"

#include "modgen/initfile.h"
#include "modgen/textinput.h"

#include <QtTest>

#include <cstring>
#include <random>
#include <sstream>

using rsdp::InitFormat;

// Lets the enum travel through QVariant, which is how QFETCH and the data columns pass it. It has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(rsdp::InitFormat)

namespace {

// The file name in messages for each format.
std::string sourceName(InitFormat format)
{
    // The name serves the messages; the format itself is passed to the reader separately. There is
    // no default case, so a compiler can warn when a new format is not handled here.
    switch (format) {
    case InitFormat::Mi:
        return "boot.mi";
    case InitFormat::MemHex:
        return "boot.mem";
    case InitFormat::MemBinary:
        return "boot.memb";
    case InitFormat::Hex:
        return "boot.hex";
    case InitFormat::Mif:
        return "boot.mif";
    case InitFormat::Coe:
        return "boot.coe";
    case InitFormat::IntelHex:
        return "boot.ihx";
    case InitFormat::RawImage:
        return "boot.raw";
    }
    return {};
}

// Reads `text` as a file of `format` for a port of `depth` words of `width` bits. The port name
// "port A" comes back in messages such as "port A words are 8 bits wide", which the rows spell
// out.
rsdp::MiContent readText(InitFormat format, const QByteArray& text, qint64 depth, qint64 width)
{
    rsdp::StringSource source(std::string_view(text.constData(), std::size_t(text.size())));
    return rsdp::readInitFile(format, source, sourceName(format),
                              rsdp::MiPort{"port A", depth, width});
}

// Keeps the order of the reports, since check() compares the first one.
QStringList errorsOf(const rsdp::MiContent& content)
{
    QStringList errors;
    for (const std::string& e : content.errors)
        errors << QString::fromStdString(e);
    return errors;
}

// Serves `text`, then fails with `reason` instead of reaching the end.
class FailingSource : public rsdp::ByteSource
{
public:
    FailingSource(const QByteArray& text, std::string reason)
        : m_text(text), m_reason(std::move(reason))
    {
    }
    // For a text of 6 bytes and a larger buffer, the first call returns 6 and the second returns 0
    // and sets the error. A reader that takes 0 for the end without asking error() would accept
    // the text as complete.
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t count = std::min(size, std::size_t(m_text.size() - m_pos));
        std::memcpy(buffer, m_text.constData() + m_pos, count);
        m_pos += int(count);
        // Set when nothing is left to serve, so the whole text reaches the reader before the
        // failure does.
        if (count == 0)
            m_error = m_reason;
        return count;
    }
    std::string error() const override { return m_error; }

private:
    QByteArray m_text;
    int m_pos = 0;
    std::string m_reason;
    std::string m_error;
};

// `head`, then `unit` again and again without end; counts what it served.
class EndlessSource : public rsdp::ByteSource
{
public:
    // `unit` must not be empty: read() takes a remainder by its size.
    EndlessSource(const QByteArray& head, const QByteArray& unit) : m_head(head), m_unit(unit) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        // m_served is both the count and the position in the endless text. With the head ":" and
        // the unit "00", byte 0 is ":", and byte 5 is character (5 - 1) % 2 = 0 of the unit.
        for (std::size_t i = 0; i < size; ++i, ++m_served)
            buffer[i] = m_served < std::size_t(m_head.size())
                            ? m_head[int(m_served)]
                            : m_unit[int((m_served - m_head.size()) % m_unit.size())];
        // The buffer is filled completely on each call, so a reader gets out of this source by
        // stopping on its own.
        return size;
    }
    std::string error() const override { return {}; }
    // Counts the bytes handed out, including those a reader has buffered but not yet parsed.
    std::size_t served() const { return m_served; }

private:
    QByteArray m_head;
    QByteArray m_unit;
    std::size_t m_served = 0;
};

const QByteArray kMifHead =
    "WIDTH=8;\nDEPTH=16;\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n";
const QByteArray kCoeHead = "memory_initialization_radix=16;\nmemory_initialization_vector=\n";

using InitFormats::record;

} // namespace

class TestInitFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatByExtension_data();
    void formatByExtension();
    void memFiles_data();
    // Qt Test pairs a slot with the function of the same name ending in "_data". The five format
    // tests differ in their rows alone and share check().
    void memFiles() { check(); }
    void intelHexFiles_data();
    void intelHexFiles() { check(); }
    void mifFiles_data();
    void mifFiles() { check(); }
    void coeFiles_data();
    void coeFiles() { check(); }
    void miFiles_data();
    void miFiles() { check(); }
    void sameWordsInEveryFormat_data();
    void sameWordsInEveryFormat();
    void readErrorIsNotAnEnd_data();
    void readErrorIsNotAnEnd();
    void stopsAtTheDepth_data();
    void stopsAtTheDepth();
    void repeatedAddressesKeepMemoryBounded();
    void readsAStream();

private:
    // Must run before the first row is added: newRow() needs the columns to exist.
    static void columns();
    static void good(const char* name, InitFormat format, const QByteArray& text, const char* words,
                     qint64 depth = 16, qint64 width = 8);
    static void bad(const char* name, InitFormat format, const QByteArray& text, const char* error,
                    qint64 depth = 16, qint64 width = 8);
    // Kept out of the slots section, or Qt Test would run it as a test of its own, without any
    // data.
    void check();
};

void TestInitFormats::formatByExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<InitFormat>("format");
    QTest::newRow(".mem") << "d/boot.mem" << InitFormat::MemHex;
    // Upper case here, and mixed case in the rows below: the case of the extension must not
    // matter.
    QTest::newRow(".memh") << "boot.MEMH" << InitFormat::MemHex;
    QTest::newRow(".memb") << "boot.memb" << InitFormat::MemBinary;
    QTest::newRow(".bin") << "a.b/boot.Bin" << InitFormat::MemBinary;
    // A Windows path with backslashes must give the same answer as one with slashes.
    QTest::newRow(".hex") << "C:\\fw\\boot.HEX" << InitFormat::Hex;
    QTest::newRow(".mif") << "boot.mif" << InitFormat::Mif;
    QTest::newRow(".coe") << "boot.COE" << InitFormat::Coe;
    QTest::newRow(".mi") << "boot.mi" << InitFormat::Mi;
    QTest::newRow("unknown extension") << "boot.txt" << InitFormat::Mi;
    // The dot belongs to the directory, so the file has no extension and falls back to .mi, as an
    // unknown extension does.
    QTest::newRow("no extension") << "dir.mem/boot" << InitFormat::Mi;
}

void TestInitFormats::formatByExtension()
{
    QFETCH(QString, path);
    QFETCH(InitFormat, format);
    QCOMPARE(rsdp::initFormatForPath(path.toStdString()), format);
}

void TestInitFormats::columns()
{
    // good() and bad() stream their values in this order, so a new column has to be added in all
    // three places.
    QTest::addColumn<InitFormat>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<QString>("words"); // with no error
    QTest::addColumn<QString>("error"); // the first error; empty for a good file
}

void TestInitFormats::good(const char* name, InitFormat format, const QByteArray& text,
                           const char* words, qint64 depth, qint64 width)
{
    // The empty error is what makes check() treat the row as a good file.
    QTest::newRow(name) << format << text << depth << width << QString::fromLatin1(words)
                        << QString();
}

void TestInitFormats::bad(const char* name, InitFormat format, const QByteArray& text,
                          const char* error, qint64 depth, qint64 width)
{
    // `error` may be just the beginning of the expected message, because check() compares with
    // startsWith().
    QTest::newRow(name) << format << text << depth << width << QString()
                        << QString::fromUtf8(error);
}

void TestInitFormats::check()
{
    QFETCH(InitFormat, format);
    QFETCH(QByteArray, text);
    QFETCH(qint64, depth);
    QFETCH(qint64, width);
    QFETCH(QString, words);
    QFETCH(QString, error);
    const rsdp::MiContent content = readText(format, text, depth, width);
    const QStringList errors = errorsOf(content);
    // A good file must give no error at all, and exactly the expected words.
    if (error.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(wordsText(content.words), words);
        return;
    }
    // Comes before errors.first(), which must not be called on an empty list; a failed QVERIFY2
    // leaves the function.
    QVERIFY2(!errors.isEmpty(), qPrintable("no error; words: " + wordsText(content.words)));
    QVERIFY2(
        errors.first().startsWith(error),
        qPrintable(QStringLiteral("expected \"%1...\", got:\n%2").arg(error, errors.join('\n'))));
    QVERIFY(content.words.empty()); // nothing half-read is handed on
}

void TestInitFormats::memFiles_data()
{
    columns();
    const InitFormat H = InitFormat::MemHex, B = InitFormat::MemBinary;
    // Without "@" the words take the addresses 0, 1, 2 and so on, across line breaks. The expected
    // text lists address=value, both in hexadecimal.
    good("several words a line", H, "3a ff\n00\t1\n", "0=3a 1=ff 2=0 3=1");
    // "@8" places 12 at 8 and 13 at 9. The file gives address 8 before address 2, but the words
    // must come out in ascending order.
    good("address jumps", H, "@8 12 13\n@2 7\n", "2=7 8=12 9=13");
    good("comments", H, "// title\n1 /* two\nlines */ 2 // tail\n3/*c*/4\n", "0=1 1=2 2=3 3=4");
    good("underscores after the first digit", H, "1_0 f__f_\n", "0=10 1=ff");
    good("crlf, blank lines and upper case", H, "\r\nA\r\n\r\n  B\r\n", "0=a 1=b");
    // The literal is split because a hexadecimal escape takes in all hex digits that follow:
    // "\xBFa5" would be read as one escape.
    good("byte-order mark", H,
         "\xEF\xBB\xBF"
         "a5\n",
         "0=a5");
    good("last word without a line break", H, "@f 1", "f=1");
    good("empty file", H, "", "");
    good("binary words", B, "1010 1111_0000\n@f 1\n", "0=a 1=f0 f=1");
    // A .hex file may hold either kind of text. Its first text here does not start with ":", so it
    // is read as plain hexadecimal words.
    good(".hex without records", InitFormat::Hex, "\n  3a // no record\n", "0=3a");
    bad("unknown digit", H, "1 x0\n",
        "boot.mem:1: bad word \"x0\": 'x' is an unknown or "
        "high-impedance digit; the power-up content of a RAM");
    bad("high-impedance digit", B, "1\n10z1\n",
        "boot.memb:2: bad word \"10z1\": 'z' is an unknown");
    bad("hex digit", H, "1g\n", "boot.mem:1: bad word \"1g\": 'g' is not a hexadecimal digit");
    bad("binary digit", B, "0 102\n", "boot.memb:1: bad word \"102\": '2' is not a binary digit");
    bad("leading underscore", H, "_1\n",
        "boot.mem:1: bad word \"_1\": a word cannot start with \"_\"");
    bad("too wide", H, "\n1ff\n",
        "boot.mem:2: the word \"1ff\" needs 9 bits; port A words are 8 bits wide");
    bad("more words than the depth", H, QByteArray("1 ").repeated(16) + "\n1\n",
        "boot.mem:2: this word would be at address @10 (16), at or beyond the depth of port A, 16");
    bad("address beyond the depth", H, "@10 1\n",
        "boot.mem:1: the address @10 (16) is at or beyond the depth of port A, 16");
    bad("address not hexadecimal", H, "@1g\n",
        "boot.mem:1: the address \"@1g\" must be \"@\" followed by hexadecimal digits");
    bad("address given twice", H, "@3 1\n\n@3 2\n",
        "boot.mem:3: the address @3 was already given a word on line 1");
    bad("comment not closed", H, "1\n2 /* x\n3\n",
        "boot.mem:2: the comment \"/*\" opened here is not closed by \"*/\"");
    bad("not text", H, QByteArray("1\n2 \x01\n", 6),
        "boot.mem:2: the byte \\x01 is not text: this is not a Verilog memory file");
}

void TestInitFormats::intelHexFiles_data()
{
    columns();
    const InitFormat X = InitFormat::Hex;
    // An end-of-file record has no data and address 0, which gives the line ":00000001FF".
    const QByteArray end = record(1, 0, {});
    const auto bytes = [](const char* hex) { return QByteArray::fromHex(hex); };
    // The low byte comes first, so the bytes 34 12 are the word 1234 and 01 00 are the word 1.
    good("16-bit words, low byte first", X, record(0, 0, bytes("34120100")) + end, "0=1234 1=1", 16,
         16);
    good("8-bit words at an address", X, record(0, 4, bytes("aabb")) + end, "4=aa 5=bb");
    // Record addresses count bytes, not words: byte 4 is the start of word 4 / 4 = 1.
    good("32-bit words", X, record(0, 4, bytes("78563412")) + end, "1=12345678", 16, 32);
    // A 12-bit word is rounded up to two bytes, so byte address 2 is word 1, and ff 0f gives 0fff.
    good("12-bit words take two bytes", X, record(0, 2, bytes("ff0f")) + end, "1=fff", 16, 12);
    // The bytes of a word may arrive in separate records and in any order; here the high byte at
    // address 1 comes first.
    good("a word from two records", X, record(0, 1, bytes("12")) + record(0, 0, bytes("34")) + end,
         "0=1234", 16, 16);
    // Byte 3 is the high byte of word 1. Its low byte, at address 2, is not given and counts as 0.
    good("a word with a byte missing", X, record(0, 3, bytes("12")) + end, "1=1200", 16, 16);
    // Type 4 gives the upper 16 bits of the address: 0x0001 << 16, plus 0x10, is 0x10010. The
    // depth of 0x20000 makes room for it.
    good("extended linear address", X,
         record(4, 0, bytes("0001")) + record(0, 0x10, bytes("5a")) + end, "10010=5a", 0x20000, 8);
    // Type 2 gives a segment that counts 16 bytes a step: 0x0001 * 16 + 2 = 0x12, which is word 18
    // of 32.
    good("extended segment address", X,
         record(2, 0, bytes("0001")) + record(0, 2, bytes("77")) + end, "12=77", 32, 8);
    good("start addresses ignored", X,
         record(3, 0, bytes("00000000")) + record(5, 0, bytes("00000100"))
             + record(0, 0, bytes("01")) + end,
         "0=1");
    good("lower case, blanks, blank lines and crlf", X,
         "  " + record(0, 0, bytes("0a")).toLower().replace("\n", "\r\n") + "\r\n\r\n" + end,
         "0=a");
    good("byte-order mark", X, "\xEF\xBB\xBF" + record(0, 0, bytes("01")) + end, "0=1");
    // The bytes 01 00 00 00 55 add up to 56, and the checksum is what brings the sum to 100 in
    // hexadecimal: 100 - 56 = AA.
    bad("bad checksum", X, ":0100000055AB\n" + end,
        "boot.hex:1: the record \":0100000055AB\" has the checksum AB; its bytes give AA");
    bad("no end-of-file record", X, record(0, 0, bytes("01")) + "\n",
        "boot.hex:1: the file ends without an end-of-file record (\":00000001FF\"): is it cut "
        "short?");
    bad("record after the end", X, end + record(0, 0, bytes("01")),
        "boot.hex:2: a record after the end-of-file record of line 1");
    bad("not a record", X, end.left(0) + record(0, 0, bytes("01")) + "0102\n" + end,
        "boot.hex:2: an Intel HEX record starts with \":\", got \"0102\"");
    bad("odd number of digits", X, ":0000000\n" + end,
        "boot.hex:1: the record \":0000000\" has an odd number of hexadecimal digits");
    bad("not hexadecimal", X, ":00G0000100\n" + end,
        "boot.hex:1: the record \":00G0000100\" holds \"G\", which is not a hexadecimal digit");
    // Four bytes are given, while the shortest record has five: the length, two address bytes, the
    // type and the checksum.
    bad("too short", X, ":00000000\n" + end, "boot.hex:1: the record \":00000000\" is too short");
    // The checksum is right for the bytes as they stand (02 + AA = AC, and 100 - AC = 54), so the
    // length is the one thing wrong.
    bad("length differs", X, ":02000000AA54\n" + end,
        "boot.hex:1: the record \":02000000AA54\" says it holds 2 data bytes, but it holds 1");
    bad("unknown type", X, record(6, 0, {}) + end,
        "boot.hex:1: the record \":00000006FA\" has the type 06");
    bad("extended address of one byte", X, record(4, 0, bytes("01")) + end,
        "boot.hex:1: the extended linear address record \":0100000401FA\" must hold 2 data bytes");
    bad("byte given twice", X, record(0, 0, bytes("01")) + record(0, 0, bytes("02")) + end,
        "boot.hex:2: the byte at address 0x0 was already given on line 1");
    // With two bytes a word, byte 0x1f is the high half of word 15 and still fits; the next byte,
    // 0x20, would be in word 16.
    bad("beyond the depth", X, record(0, 0x1f, bytes("0102")) + end,
        "boot.hex:1: the data byte at address 0x20 would be in word 16, at or beyond the depth of "
        "port A, 16 (2 bytes a word)",
        16, 16);
    // The bytes ff 1f give 1FFF. It fits the two bytes a 12-bit word takes, but bit 12 is set, so
    // it needs 13 bits.
    bad("too wide for 12 bits", X, record(0, 0, bytes("ff1f")) + end,
        "boot.hex:1: the word \"0x1FFF\" needs 13 bits; port A words are 12 bits wide", 16, 12);
}

void TestInitFormats::mifFiles_data()
{
    columns();
    const InitFormat M = InitFormat::Mif;
    const QByteArray h = "WIDTH=8;\nDEPTH=16;\n";
    good("single addresses", M, kMifHead + "0 : 3A;\nF : ff;\nEND;\n", "0=3a f=ff");
    good("a list", M, kMifHead + "1 : 1 2 3;\nEND;\n", "1=1 2=2 3=3");
    good("a range", M, kMifHead + "[2..5] : 7;\nEND;\n", "2=7 3=7 4=7 5=7");
    // The list starts over until the range is full: five addresses take 1 2 1 2 1, and the last
    // repeat may be cut short.
    good("a list repeated over a range", M, kMifHead + "[0..4] : 1 2;\nEND;\n",
         "0=1 1=2 2=1 3=2 4=1");
    good("radixes default to HEX", M, h + "CONTENT BEGIN a : 10; END;", "a=10");
    good("binary", M, h + "DATA_RADIX=BIN;\nCONTENT BEGIN 0 : 1010; END;", "0=a");
    good("octal", M, h + "DATA_RADIX=OCT;\nCONTENT BEGIN 0 : 377; END;", "0=ff");
    good("unsigned decimal", M, h + "DATA_RADIX=UNS;\nCONTENT BEGIN 0 : 255 0; END;", "0=ff 1=0");
    // Negative words are stored in two's complement: in 8 bits -1 is ff and -128 is 80.
    good("signed decimal", M, h + "DATA_RADIX=DEC;\nCONTENT BEGIN 0 : -1 -128 127; END;",
         "0=ff 1=80 2=7f");
    good("decimal addresses", M, h + "ADDRESS_RADIX=DEC;\nCONTENT BEGIN 10 : 1; [14..15] : 2; END;",
         "a=1 e=2 f=2");
    good("comments", M,
         "-- title\n% a block\ncomment %\nWIDTH=8; -- tail\nDEPTH=16;\nCONTENT BEGIN\n"
         "0 : 1; % between % 1 : 2;\nEND; -- after\n",
         "0=1 1=2");
    good("keywords in any case, blanks anywhere", M,
         "width = 8 ;\n depth=16;\ncontent\nbegin\n 0:1;\n[1 .. 2]:2 ;\nend ;", "0=1 1=2 2=2");
    good("byte-order mark", M, "\xEF\xBB\xBF" + kMifHead + "0 : 1;\nEND;\n", "0=1");
    good("no content", M, kMifHead + "END;\n", "");
    bad("width differs", M, "WIDTH=16;\nDEPTH=16;\nCONTENT BEGIN END;",
        "boot.mif:1: WIDTH=16 differs from the width of port A, 8");
    bad("depth differs", M, "WIDTH=8;\n\nDEPTH=32;\nCONTENT BEGIN END;",
        "boot.mif:3: DEPTH=32 differs from the depth of port A, 16");
    // Settings may come in any order before CONTENT, so a missing one is noticed, and reported, on
    // the line of CONTENT.
    bad("depth missing", M, "WIDTH=8;\nCONTENT BEGIN\nEND;\n",
        "boot.mif:2: DEPTH is not given before CONTENT; a .mif file gives WIDTH and DEPTH first");
    bad("width missing", M, "DEPTH=16;\nCONTENT BEGIN\nEND;\n",
        "boot.mif:2: WIDTH is not given before CONTENT; a .mif file gives WIDTH and DEPTH first");
    bad("width not a number", M, "WIDTH=0x8;\n",
        "boot.mif:1: WIDTH must be a whole decimal number, got \"0x8\"");
    bad("unknown radix", M, h + "DATA_RADIX=ASCII;\n",
        "boot.mif:3: DATA_RADIX must be BIN, HEX, OCT, DEC or UNS, got \"ASCII\"");
    bad("unknown setting", M, "FOO = 1;\n" + h,
        "boot.mif:1: expected WIDTH, DEPTH, ADDRESS_RADIX, DATA_RADIX or CONTENT, got \"FOO\"");
    bad("setting without ';'", M, "WIDTH = 8\nDEPTH=16;\n",
        "boot.mif:2: expected \";\" after WIDTH = 8, got \"DEPTH\"");
    bad("octal digit", M, h + "DATA_RADIX=OCT;\nCONTENT BEGIN\n0 : 8;\nEND;",
        "boot.mif:5: bad word \"8\": '8' is not an octal digit");
    bad("too wide", M, kMifHead + "0 : 100;\nEND;\n",
        "boot.mif:6: the word \"100\" needs 9 bits; port A words are 8 bits wide");
    // Eight bits in two's complement reach down to -128, so -129 needs a ninth.
    bad("too negative", M, h + "DATA_RADIX=DEC;\nCONTENT BEGIN\n0 : -129;\nEND;",
        "boot.mif:5: the word \"-129\" needs 9 bits; port A words are 8 bits wide");
    bad("negative unsigned", M, h + "DATA_RADIX=UNS;\nCONTENT BEGIN\n0 : -1;\nEND;",
        "boot.mif:5: bad word \"-1\": '-' is not a decimal digit");
    bad("address beyond the depth", M, kMifHead + "10 : 1;\nEND;\n",
        "boot.mif:6: the address 10 (16) is at or beyond the depth of port A, 16");
    // The word 1 goes to e and the 2 on the next line to f; the 3 would be at 16. The error names
    // the line of that word, not the line where the entry began.
    bad("a list past the depth", M, kMifHead + "e : 1\n2 3;\nEND;\n",
        "boot.mif:7: this word would be at address 10 (16), at or beyond the depth of port A, 16");
    bad("a range past the depth", M, kMifHead + "[8..10] : 1;\nEND;\n",
        "boot.mif:6: the address 10 (16) is at or beyond the depth of port A, 16");
    // A list shorter than its range is repeated, but a longer one is an error: the third word has
    // no address in [1..2].
    bad("a range with more words than addresses", M, kMifHead + "[1..2] : 1 2\n3;\nEND;\n",
        "boot.mif:7: more words than the range [1..2] has addresses");
    bad("a range backwards", M, kMifHead + "[5..2] : 1;\nEND;\n",
        "boot.mif:6: the range [5..2] runs backwards");
    // The second word is 0, the value an address has when none is given, and it still counts as
    // given twice.
    bad("address given twice", M, kMifHead + "1 : 1;\n1 : 0;\nEND;\n",
        "boot.mif:7: the address 1 was already given a word on line 6");
    bad("address not in its radix", M, kMifHead + "g : 1;\nEND;\n",
        "boot.mif:6: the address \"g\" is not a hexadecimal number (ADDRESS_RADIX)");
    bad("entry without ';'", M, kMifHead + "0 : 1\n1 : 2;\nEND;\n",
        "boot.mif:7: expected a word or \";\", got \":\"");
    bad("no word", M, kMifHead + "0 : ;\nEND;\n", "boot.mif:6: no word after \":\"");
    bad("no END", M, kMifHead + "0 : 1;\n",
        "boot.mif:6: the file ends before \"END;\": is it cut short?");
    bad("no CONTENT", M, h, "boot.mif:2: the file ends before \"CONTENT BEGIN\"");
    bad("text after END", M, kMifHead + "END;\n0 : 1;\n", "boot.mif:7: text after \"END;\": \"0\"");
    bad("block comment not closed", M, "% title\n" + h,
        "boot.mif:1: the comment \"%\" opened here is not closed");
    // The size is passed explicitly because the text holds a NUL, at which a length taken from the
    // C string would stop.
    bad("not text", M, kMifHead + QByteArray("0 : \0;", 6),
        "boot.mif:6: the byte \\x00 is not text: this is not a .mif file");
}

void TestInitFormats::coeFiles_data()
{
    columns();
    const InitFormat C = InitFormat::Coe;
    good("hexadecimal, commas", C, kCoeHead + "3a, ff,\n00, 1;\n", "0=3a 1=ff 2=0 3=1");
    // Blanks and line breaks separate words as commas do.
    good("binary, blanks", C,
         "memory_initialization_radix=2;\nmemory_initialization_vector=1010 1111\n0000;",
         "0=a 1=f 2=0");
    // Decimal words may be signed or unsigned: 255 and -1 both give ff in 8 bits.
    good("decimal, negative words", C,
         "memory_initialization_radix=10;\nmemory_initialization_vector=255, -1, -128, 127;",
         "0=ff 1=ff 2=80 3=7f");
    // After the ";" that closes a setting, the rest of the line is a comment, and so is a line
    // that starts with ";".
    good("comments", C,
         "; title\nmemory_initialization_radix = 16; the rest is a comment\n  ; more\n"
         "memory_initialization_vector =\n1,\n2 ; end\n",
         "0=1 1=2");
    good("keywords in any case", C,
         "Memory_Initialization_Radix=16;\nMEMORY_INITIALIZATION_VECTOR=a;", "0=a");
    // A comma right before the closing ";" adds no word. The row "empty word" below has a comma
    // after another comma, which is an error.
    good("a comma before the end", C, kCoeHead + "1, 2,\n;\n", "0=1 1=2");
    good("byte-order mark", C, "\xEF\xBB\xBF" + kCoeHead + "1;", "0=1");
    bad("radix 8", C, "memory_initialization_radix=8;\n",
        "boot.coe:1: memory_initialization_radix must be 2, 10 or 16, got \"8\"");
    bad("vector before the radix", C,
        "memory_initialization_vector=1;\nmemory_initialization_radix=2;\n",
        "boot.coe:1: memory_initialization_radix is not given before memory_initialization_vector");
    bad("no vector", C, "; nothing\nmemory_initialization_radix=2;\n",
        "boot.coe:2: the file gives no memory_initialization_vector");
    bad("empty word", C, kCoeHead + "1,\n,2;\n",
        "boot.coe:4: an empty word: a \",\" with no word before it");
    bad("vector not closed", C, kCoeHead + "1, 2\n",
        "boot.coe:3: the file ends inside memory_initialization_vector: its closing \";\" is "
        "missing");
    bad("hex digit", C, kCoeHead + "1, 1g;\n",
        "boot.coe:3: bad word \"1g\": 'g' is not a hexadecimal digit");
    bad("too wide", C, kCoeHead + "\n100;\n",
        "boot.coe:4: the word \"100\" needs 9 bits; port A words are 8 bits wide");
    bad("more words than the depth", C, kCoeHead + QByteArray("1, ").repeated(16) + "\n1;\n",
        "boot.coe:4: this word would be at address 10 (16), at or beyond the depth of port A, 16");
    bad("unknown keyword", C, "radix=16;\n",
        "boot.coe:1: expected memory_initialization_radix or memory_initialization_vector, got "
        "\"radix\"");
    bad("vector twice", C, kCoeHead + "1;\nmemory_initialization_vector=2;\n",
        "boot.coe:4: memory_initialization_vector is given twice (first on line 2)");
    bad("no '='", C, "memory_initialization_radix 16;\n",
        "boot.coe:1: expected \"=\" after memory_initialization_radix, got \"16\"");
}

// What the other formats brought to .mi; the rest of it is in tst_mifile.
void TestInitFormats::miFiles_data()
{
    columns();
    const InitFormat I = InitFormat::Mi;
    // "#" starts a directive on the first line and a comment after a word.
    good("comments after words", I, "#format=hex\n1 // one\n2# two\n@8   // jump\n3 #\n",
         "0=1 1=2 8=3");
    good("byte-order mark", I, "\xEF\xBB\xBF#format=hex\nff\n", "0=ff");
    // The mark is skipped at the start of a file alone; further on its bytes are part of the word.
    // No format is set here, so the words are binary.
    bad("byte-order mark further on", I,
        "1\n\xEF\xBB\xBF"
        "1\n",
        "boot.mi:2: bad word \"\\xEF\\xBB\\xBF1\": '\\xEF' is not a binary digit");
    // A line holds one word in .mi, so the blank is a wrong digit and not a separator, unlike in
    // .mem files.
    bad("comment inside a word", I, "10 1 // x\n",
        "boot.mi:1: bad word \"10 1\": ' ' is not a binary digit");
    // One byte over the limit, in zeros that would be good digits, so the length is what gets
    // reported.
    bad("a line longer than any word", I,
        "1\n" + QByteArray(int(rsdp::TextInput::kMaxLineLength) + 1, '0'),
        "boot.mi:2: the line is longer than 1048576 bytes: this is not a memory initialization "
        "file");
}

void TestInitFormats::sameWordsInEveryFormat_data()
{
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<qint64>("width");
    QTest::newRow("16 x 8") << 16LL << 8LL;
    QTest::newRow("100 x 5") << 100LL << 5LL;
    QTest::newRow("40 x 9") << 40LL << 9LL;
    // 160 bits take three limbs of 64 bits, so this size checks that no bits are lost or swapped
    // between limbs.
    QTest::newRow("4 x 160") << 4LL << 160LL;
    QTest::newRow("300 x 1") << 300LL << 1LL;
    // 70000 words of 2 bytes are 140000 bytes, past the 65536 a record's 16-bit address reaches,
    // so the Intel HEX text needs extended addresses.
    QTest::newRow("70000 x 16, past 64 KiB") << 70000LL << 16LL;
}

void TestInitFormats::sameWordsInEveryFormat()
{
    QFETCH(qint64, depth);
    QFETCH(qint64, width);
    // The seed comes from the size, 16008 for 16 x 8, so a failing row has the same content on the
    // next run.
    std::mt19937_64 random(quint64(depth * 1000 + width));
    InitFormats::Words words;
    for (qint64 address = 0; address < depth; ++address) {
        // Leaves out about a third of the addresses, so that the formats have gaps to express in
        // their own ways.
        if (random() % 3 == 0)
            continue; // a word not given
        InitFormats::Bits bits(static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = (random() & 1) != 0;
        words.emplace_back(address, bits);
    }
    // The formats with addresses allow any order, so the readers must not count on an ascending
    // one.
    std::shuffle(words.begin(), words.end(), random);
    // The non-zero words, as every reader must give them.
    auto sorted = words;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The expected content is packed directly from the bits, without any reader, so an error
    // common to all readers would still show.
    rsdp::PackedWords expected(width);
    for (const auto& [address, bits] : sorted) {
        // Bit b goes to limb b / 64 at position b % 64: bit 130 is bit 2 of limb 2. Set bits are
        // OR-ed in, so the limbs must start as zero.
        std::uint64_t* limbs = expected.append(std::uint64_t(address));
        for (std::size_t b = 0; b < bits.size(); ++b)
            if (bits[b])
                limbs[b / 64] |= std::uint64_t(1) << (b % 64);
    }
    // The reader is chosen through the file name, so this loop also checks that each writer's
    // extension leads to the matching reader.
    for (InitFormats::Format format : InitFormats::allFormats()) {
        const QString name = QStringLiteral("boot.") + InitFormats::extension(format);
        const QByteArray text = InitFormats::write(format, depth, width, words);
        rsdp::StringSource source(std::string_view(text.constData(), std::size_t(text.size())));
        rsdp::MiContent content =
            rsdp::readInitFile(rsdp::initFormatForPath(name.toStdString()), source,
                               name.toStdString(), rsdp::MiPort{"port A", depth, width});
        QVERIFY2(content.errors.empty(), qPrintable(name + ": " + errorsOf(content).join('\n')));
        // A .coe text has a 0 in each gap before its last word, while `expected` has no entry
        // there. The comparison is therefore of the non-zero words.
        QVERIFY2(wordsText(content.words, false) == wordsText(expected, false),
                 qPrintable(name));
    }
}

void TestInitFormats::readErrorIsNotAnEnd_data()
{
    QTest::addColumn<InitFormat>("format");
    QTest::addColumn<QByteArray>("text"); // a good file, then the failure
    QTest::addColumn<int>("line");        // where reading stopped
    QTest::newRow(".mi") << InitFormat::Mi << QByteArray("1\n0\n1\n") << 4;
    // The last word has no line break when the failure comes. It could be the first part of a
    // longer one, so it must not be taken as complete.
    QTest::newRow(".mem") << InitFormat::MemHex << QByteArray("1 2\n3") << 2;
    QTest::newRow("Intel HEX") << InitFormat::Hex << (record(0, 0, "\x01") + record(1, 0, {})) << 3;
    QTest::newRow(".mif") << InitFormat::Mif << (kMifHead + "0 : 1;\nEND;\n") << 8;
    QTest::newRow(".coe") << InitFormat::Coe << (kCoeHead + "1, 2;\n") << 4;
    QTest::newRow("empty .mi") << InitFormat::Mi << QByteArray() << 1;
}

void TestInitFormats::readErrorIsNotAnEnd()
{
    QFETCH(InitFormat, format);
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    FailingSource source(text, "Input/output error");
    const rsdp::MiContent content =
        rsdp::readInitFile(format, source, sourceName(format), rsdp::MiPort{"port A", 16, 8});
    const QStringList errors = errorsOf(content);
    // value(0) gives an empty string when there is no error, so the comparison fails with a
    // message instead of an invalid access.
    QCOMPARE(errors.value(0), QStringLiteral("%1:%2: the file could not be read on from here: "
                                             "Input/output error")
                                  .arg(QString::fromStdString(sourceName(format)))
                                  .arg(line));
    // Words read before the failure were good, but they must not be handed on as if they were the
    // whole file.
    QVERIFY(content.words.empty());
}

void TestInitFormats::stopsAtTheDepth_data()
{
    QTest::addColumn<InitFormat>("format");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit"); // repeated without end
    QTest::addColumn<QString>("error");
    // The port has 1024 words, so the first word too many is at 1024, which is 400 in hexadecimal.
    const char* beyond = "this word would be at address @400 (1024), at or beyond the depth";
    QTest::newRow(".mi") << InitFormat::Mi << QByteArray() << QByteArray("1\n") << beyond;
    QTest::newRow(".mem") << InitFormat::MemHex << QByteArray() << QByteArray("1 ") << beyond;
    // .mif and .coe files show addresses in their own radix.
    const char* beyondInRadix = "this word would be at address 400 (1024), at or beyond the depth";
    // One entry whose ";" never comes, so the depth has to be checked at each word, not when the
    // entry ends.
    QTest::newRow(".mif list") << InitFormat::Mif
                               << QByteArray("WIDTH=8;DEPTH=1024;CONTENT BEGIN 0 :")
                               << QByteArray(" 1") << beyondInRadix;
    QTest::newRow(".coe") << InitFormat::Coe << kCoeHead << QByteArray("1,") << beyondInRadix;
    // An endless record has no end at which it could be checked; the limit on the line length is
    // what stops it.
    QTest::newRow("Intel HEX, one long line")
        << InitFormat::Hex << QByteArray(":") << QByteArray("00")
        << "the line is longer than 1048576 bytes";
    QTest::newRow(".mem, NUL bytes") << InitFormat::MemHex << QByteArray("1\n")
                                     << QByteArray(1, '\0') << "the byte \\x00 is not text";
}

// A file that runs on without end stands for one far larger than the memory:
// reading stops within a few buffers of the fault.
void TestInitFormats::stopsAtTheDepth()
{
    QFETCH(InitFormat, format);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(QString, error);
    EndlessSource source(head, unit);
    const rsdp::MiContent content =
        rsdp::readInitFile(format, source, sourceName(format), rsdp::MiPort{"port A", 1024, 8});
    const QStringList errors = errorsOf(content);
    // Exactly one error: reading must end at the first fault, not go on to report each further
    // word.
    QVERIFY2(errors.size() == 1 && errors.first().contains(error), qPrintable(errors.join('\n')));
    // The bound is 2 * 1048576 bytes. The row with one long line has to read past 1048576 bytes
    // before its fault shows, so a limit of one line length would be too low.
    QVERIFY2(source.served() < 2 * rsdp::TextInput::kMaxLineLength,
             qPrintable(QString::number(source.served())));
}

// The same address again and again: every repeat is reported (the first
// twenty, then their count), and memory does not grow with the file.
void TestInitFormats::repeatedAddressesKeepMemoryBounded()
{
    const int repeats = 100000;
    const QByteArray text = QByteArray("@0\n1\n").repeated(repeats);
    const rsdp::MiContent content = readText(InitFormat::Mi, text, 16, 8);
    const QStringList errors = errorsOf(content);
    // Twenty errors in full and one line with the count of the rest, instead of 99999 messages.
    QCOMPARE(errors.size(), 21);
    QCOMPARE(errors.first(),
             QStringLiteral("boot.mi:4: the address @0 was already given a word on line 2"));
    // The first of the 100000 words is accepted and 20 errors are shown, which leaves 100000 - 21
    // = 99979.
    QCOMPARE(errors.last(),
             QStringLiteral("boot.mi: %1 further errors are not shown").arg(repeats - 21));
}

// A std::istream as the source: read to its end, and a stream that goes bad
// is an error, not a shorter file.
void TestInitFormats::readsAStream()
{
    std::istringstream good(kCoeHead.toStdString() + "1, 2;\n");
    rsdp::StreamSource source(good);
    const rsdp::MiContent content =
        rsdp::readInitFile(InitFormat::Coe, source, "boot.coe", rsdp::MiPort{"port A", 16, 8});
    QVERIFY2(content.errors.empty(), qPrintable(errorsOf(content).join('\n')));
    QCOMPARE(wordsText(content.words), QStringLiteral("0=1 1=2"));

    std::istringstream bad("1\n");
    bad.setstate(std::ios::badbit);
    rsdp::StreamSource badSource(bad);
    const rsdp::MiContent failed =
        rsdp::readInitFile(InitFormat::Mi, badSource, "boot.mi", rsdp::MiPort{"port A", 16, 8});
    // Compares the whole list, so a second error that merely follows from the first would fail the
    // test.
    QCOMPARE(errorsOf(failed), QStringList{"boot.mi:1: the file could not be read on from here: "
                                           "the stream could not be read"});
}

QTEST_GUILESS_MAIN(TestInitFormats)
#include "tst_initformats.moc"
