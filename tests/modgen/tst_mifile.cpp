// The .mi reader: what each line form means, and the message for each fault.

#include "modgen/mifile.h"
#include "wordstext.h"

#include <QtTest>

namespace {

// Runs the .mi reader on texts held in memory and checks the words or the error messages it
// returns. Each test goes through this helper, which fixes the file name and the port name, so
// expected messages start with "boot.mi" and speak of "port A". Two tables cover valid line forms
// and single faults on tiny files; the remaining tests cover the cap on messages and files long
// enough to outgrow the reader's buffer.
rsdp::MiContent read(const QByteArray& text, qint64 depth, qint64 width)
{
    // The view borrows the bytes of the text, which must stay alive during the call; passing the
    // size means no terminating zero is relied on.
    return rsdp::readMiFile(std::string_view(text.constData(), std::size_t(text.size())),
                            "boot.mi", rsdp::MiPort{"port A", depth, width});
}

} // namespace

class TestMiFile : public QObject
{
    Q_OBJECT

private slots:
    void readsWords_data();
    void readsWords();
    void reportsFaults_data();
    void reportsFaults();
    void limitsMessages();
    void longFilesKeepTheirLines_data();
    void longFilesKeepTheirLines();
};

void TestMiFile::readsWords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<qint64>("width");
    // Expected words are written address=value, both in hexadecimal without leading zeros and in
    // ascending address order, whatever order the file gives them in.
    QTest::addColumn<QString>("words");
    QTest::newRow("binary by default") << QByteArray("101\n0\n11111111\n") << 4LL << 8LL
                                       << "0=5 1=0 2=ff";
    QTest::newRow("hex, keys and values in any case")
        << QByteArray("#FORMAT=Hex\n#Depth=4\n#width=8\nA5\n0f\n") << 4LL << 8LL << "0=a5 1=f";
    QTest::newRow("blanks around entries and '='")
        << QByteArray("  #format = hex  \n\n\t 3a \t\n   \n") << 4LL << 8LL << "0=3a";
    // None of the three comment lines is a directive, "#formats" included, so 11 stays binary and
    // gives 3. Read as hexadecimal it would need 5 bits and not fit the 2-bit port.
    QTest::newRow("comments") << QByteArray("// title\n# note: not a directive\n#formats=hex\n11\n")
                              << 4LL << 2LL << "0=3";
    // The word after @2 goes to address 2 and the next one to 3; @0 then moves back to the start.
    QTest::newRow("addresses continue") << QByteArray("#format=hex\n@2\n1\n2\n@0\n3\n") << 4LL
                                        << 4LL << "0=3 2=1 3=2";
    QTest::newRow("underscores between digits")
        << QByteArray("#format=hex\n1_2_34\n1111_0000\n") << 2LL << 32LL << "0=1234 1=11110000";
    // Only significant bits count against the width: seven digits fit a 3-bit port because 0000101
    // is 5. The last line also shows that a comment starting with "#" may follow data, where a
    // directive may not.
    QTest::newRow("leading zeros beyond the width")
        << QByteArray("0000101\n#ignored because it is a comment\n") << 2LL << 3LL << "0=5";
    QTest::newRow("crlf") << QByteArray("#format=hex\r\nff\r\n@1\r\n7\r\n") << 2LL << 8LL
                          << "0=ff 1=7";
    // Addresses are hexadecimal, so @f is 15, the last one at depth 16.
    QTest::newRow("last word at the end") << QByteArray("@f\n1\n") << 16LL << 1LL << "f=1";
    QTest::newRow("empty file") << QByteArray() << 4LL << 4LL << "";
    QTest::newRow("wide word")
        << QByteArray("#format=hex\n123456789abcdef0123456789abcdef\n") << 2LL << 124LL
        << "0=123456789abcdef0123456789abcdef";
    // Words at the edges of one 64-bit limb.
    QTest::newRow("one full limb") << QByteArray("#format=hex\nffffffffffffffff\n") << 1LL
                                   << 64LL << "0=ffffffffffffffff";
    // A one followed by 64 zeros needs 65 bits, so the second limb holds just its lowest bit.
    QTest::newRow("one bit into the second limb")
        << QByteArray("1" + QByteArray(64, '0') + "\n") << 1LL << 65LL << "0=10000000000000000";
    // After the first word, lines that are nothing but digits take a shorter
    // way; every other form of line still means what it means at the start.
    QTest::newRow("each form of line after the first word")
        << QByteArray("#format=hex\n1\n  2\n3 // three\nA_B\nC# note\n@6\nF\r\n") << 8LL << 8LL
        << "0=1 1=2 2=3 3=ab 4=c 6=f";
    QTest::newRow("full limbs after the first word")
        << QByteArray("#format=hex\n0\nFFFFFFFFFFFFFFFF\n0123456789abcdef\n") << 3LL << 64LL
        << "0=0 1=ffffffffffffffff 2=123456789abcdef";
    QTest::newRow("binary words after the first, 64 digits")
        << QByteArray("0\n" + QByteArray(64, '1') + "\n1" + QByteArray(63, '0') + "\n") << 3LL
        << 64LL << "0=0 1=ffffffffffffffff 2=8000000000000000";
    // Twenty hexadecimal digits could take 80 bits, but the value a5 needs only 8, so the width
    // must be judged after leading zeros and underscores are dropped.
    QTest::newRow("more digits than a limb, most of them leading zeros")
        << QByteArray("#format=hex\n0000_0000_0000_0000_00a5\n") << 1LL << 8LL << "0=a5";
}

void TestMiFile::readsWords()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, depth);
    QFETCH(qint64, width);
    QFETCH(QString, words);
    const rsdp::MiContent content = read(text, depth, width);
    QStringList errors;
    for (const std::string& e : content.errors)
        errors << QString::fromStdString(e);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(wordsText(content.words), words);
}

void TestMiFile::reportsFaults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message"); // the first error
    // The expected message may stop early, as several rows do, since reportsFaults compares only
    // its length. The text is taken up to its first zero byte, so a row cannot contain one.
    const auto row = [](const char* name, const char* text, const char* message) {
        QTest::newRow(name) << QByteArray(text) << QString::fromUtf8(message);
    };
    // The port: 16 words of 8 bits.
    row("binary digit", "1\n102\n", "boot.mi:2: bad word \"102\": '2' is not a binary digit");
    row("hex digit", "#format=hex\n1g\n",
        "boot.mi:2: bad word \"1g\": 'g' is not a hexadecimal digit");
    row("blank inside", "10 01\n", "boot.mi:1: bad word \"10 01\": ' ' is not a binary digit");
    row("leading underscore", "_01\n", "boot.mi:1: bad word \"_01\": \"_\" is allowed only between digits");
    row("trailing underscore", "01_\n", "boot.mi:1: bad word \"01_\": \"_\" is allowed only between");
    row("double underscore", "0__1\n", "boot.mi:1: bad word \"0__1\": \"_\" is allowed only between");
    row("too wide", "#format=hex\n1ff\n", "boot.mi:2: the word \"1ff\" needs 9 bits; port A words are 8 bits wide");
    // This row and the next two put the fault after a good word, where lines of plain digits take
    // the reader's shorter way, and expect the same wording as at the start.
    row("too wide after a word", "#format=hex\nff\n1ff\n",
        "boot.mi:3: the word \"1ff\" needs 9 bits; port A words are 8 bits wide");
    row("hex digit after a word", "#format=hex\nff\nfG\n",
        "boot.mi:3: bad word \"fG\": 'G' is not a hexadecimal digit");
    row("control byte after a word", "1\n1\x01\n",
        "boot.mi:2: bad word \"1\\x01\": '\\x01' is not a binary digit");
    // Without its three leading zeros the word has 17 digits, a 1 above a full limb: 65 bits. A
    // reader that kept only the low 64 bits would see a and accept it.
    row("too wide by more digits than a limb", "#format=hex\n0001000000000000000a\n",
        "boot.mi:2: the word \"0001000000000000000a\" needs 65 bits; port A words are 8 bits "
        "wide");
    // Addresses run from @0 to @f here, so @10, which is 16, is the first one out of range.
    row("address at depth", "@10\n1\n",
        "boot.mi:1: the address @10 (16) is at or beyond the depth of port A, 16");
    row("address not hex", "@1x\n", "boot.mi:1: the address \"@1x\" must be \"@\" followed by hexadecimal digits");
    row("address empty", "@\n", "boot.mi:1: the address \"@\" must be \"@\" followed by hexadecimal");
    // Seventeen digits do not fit 64 bits, so this message gives the address as written, without a
    // decimal value.
    row("address overflow", "@123456789abcdef01\n",
        "boot.mi:1: the address \"@123456789abcdef01\" is at or beyond the depth of port A, 16");
    row("words run past the depth", "@e\n1\n1\n1\n",
        "boot.mi:4: this word would be at address @10 (16), at or beyond the depth of port A, 16");
    row("depth differs", "#depth=8\n", "boot.mi:1: #depth=8 differs from the depth of port A, 16");
    row("width differs", "#width=16\n", "boot.mi:1: #width=16 differs from the width of port A, 8");
    row("depth not a number", "#depth=0x10\n", "boot.mi:1: #depth must be a whole decimal number, got \"0x10\"");
    row("format unknown", "#format=oct\n", "boot.mi:1: #format must be \"bin\" or \"hex\", got \"oct\"");
    row("directive after data", "1\n#format=hex\n",
        "boot.mi:2: \"#format=hex\" comes after the first data word (line 1); directives come first");
    row("address given twice", "1\n@3\n1\n@0\n1\n",
        "boot.mi:5: the address @0 was already given a word on line 1");
}

void TestMiFile::reportsFaults()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    // The messages in the table depend on this port size, 16 words of 8 bits.
    const rsdp::MiContent content = read(text, 16, 8);
    QVERIFY(!content.errors.empty());
    QCOMPARE(QString::fromStdString(content.errors.front()).left(message.size()), message);
    QVERIFY(content.words.empty()); // nothing half-read is handed on
}

void TestMiFile::limitsMessages()
{
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += "2\n";
    const rsdp::MiContent content = read(text, 64, 8);
    // The digit 2 is not binary, so all 50 lines are faults: 20 are reported and one closing line
    // counts the other 30.
    QCOMPARE(content.errors.size(), std::size_t(21));
    QCOMPARE(QString::fromStdString(content.errors.back()),
             QStringLiteral("boot.mi: 30 further errors are not shown"));
}

// Files far longer than the reader's buffer, whose lines of plain words are
// taken in runs from it: every word arrives at its address, and a fault far
// down is reported on its own line, whatever ends the lines and whatever
// breaks a run.
void TestMiFile::longFilesKeepTheirLines_data()
{
    QTest::addColumn<QByteArray>("newline");
    QTest::addColumn<QByteArray>("interruption"); // every 1000th line
    QTest::addColumn<QByteArray>("fault");        // the line at the end
    QTest::addColumn<QString>("message");
    QTest::newRow("LF, a comment, a bad digit")
        << QByteArray("\n") << QByteArray("// a note") << QByteArray("12x4")
        << "bad word \"12x4\": 'x' is not a hexadecimal digit";
    QTest::newRow("CRLF, a blank line, too wide")
        << QByteArray("\r\n") << QByteArray("") << QByteArray("1ffff")
        << "the word \"1ffff\" needs 17 bits; port A words are 16 bits wide";
    // @ffff is the last address at depth 65536, so the word 1 still fits and the 2 is the fault,
    // two lines below the start of this text.
    QTest::newRow("LF, a word with a comment, beyond the depth")
        << QByteArray("\n") << QByteArray("0 // zero") << QByteArray("@ffff\n1\n2")
        << "this word would be at address @10000 (65536), at or beyond the depth";
}

void TestMiFile::longFilesKeepTheirLines()
{
    QFETCH(QByteArray, newline);
    QFETCH(QByteArray, interruption);
    QFETCH(QByteArray, fault);
    QFETCH(QString, message);
    // 40000 lines of about 6 bytes: several times the reader's buffer.
    QByteArray text = "#format=hex" + newline;
    int line = 1;
    std::uint64_t address = 0;
    std::uint64_t sum = 0; // of address times value, for every word read
    while (line < 40000) {
        ++line;
        if (line % 1000 == 0) {
            text += interruption + newline;
            // An interruption that is itself a word takes an address, or the words after it would
            // be expected one too low. Its value 0 adds nothing to the sum.
            if (interruption.startsWith('0'))
                ++address; // a word of 0
            continue;
        }
        // Takes bits 16 to 31 of the product, which spreads the values: address 0 gives 0 and
        // address 1 gives 9e37. Written without leading zeros, they also vary the length of the
        // lines.
        const quint16 value = quint16(address * 2654435761u >> 16);
        text += QByteArray::number(value, 16) + newline;
        // Weighting by address makes the sum change when two different values trade places, which
        // a plain sum would miss.
        sum += address * value;
        ++address;
    }
    // The depth exceeds the number of words written, so a clean read is expected before the fault
    // is appended.
    const rsdp::MiContent good = read(text, 65536, 16);
    QVERIFY(good.errors.empty());
    QCOMPARE(good.words.size(), std::size_t(address));
    std::uint64_t readSum = 0;
    // The words are 16 bits wide, so the first limb holds the whole value.
    for (std::size_t i = 0; i < good.words.size(); ++i)
        readSum += good.words.address(i) * good.words.limbs(i)[0];
    QCOMPARE(readSum, sum);

    const rsdp::MiContent bad = read(text + fault + newline, 65536, 16);
    QVERIFY(!bad.errors.empty());
    const int faultLine = line + 1 + int(fault.count('\n'));
    const QString expected = QStringLiteral("boot.mi:%1: ").arg(faultLine) + message;
    QCOMPARE(QString::fromStdString(bad.errors.front()).left(expected.size()), expected);
}

// The class is declared in a source file, so the .moc include below has to stay for its slots to
// be found.
QTEST_GUILESS_MAIN(TestMiFile)
#include "tst_mifile.moc"
