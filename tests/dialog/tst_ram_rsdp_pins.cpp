// The pin symbol: fourteen rows whose bus ranges follow the four spin boxes.

#include "dialogfixture.h"

#include "utils/pinfigure.h"

#include <QTest>

using Utils::PinFigure;

namespace {

// Builds the full symbol in drawing order; only four names vary. The tests rely on the positions:
// 0 is din, 1 ada, 7 dout and 9 adb, while 2, 8 and 10 are gaps. The second argument is 1 for dout
// alone, and the gap at 8 is on the left although its neighbours are on the right.
QList<PinFigure> expectedPins(const QString& din, const QString& ada, const QString& dout,
                              const QString& adb)
{
    return {
        PinFigure(din, 0, true, Qt::AlignLeft),
        PinFigure(ada, 0, true, Qt::AlignLeft),
        PinFigure(QString(), 0, false, Qt::AlignLeft),
        PinFigure(QStringLiteral("clka"), 0, false, Qt::AlignLeft),
        PinFigure(QStringLiteral("oce"), 0, false, Qt::AlignLeft),
        PinFigure(QStringLiteral("cea"), 0, false, Qt::AlignLeft),
        PinFigure(QStringLiteral("reseta"), 0, false, Qt::AlignLeft),
        PinFigure(dout, 1, true, Qt::AlignRight),
        PinFigure(QString(), 0, false, Qt::AlignLeft),
        PinFigure(adb, 0, true, Qt::AlignRight),
        PinFigure(QString(), 0, false, Qt::AlignRight),
        PinFigure(QStringLiteral("clkb"), 0, false, Qt::AlignRight),
        PinFigure(QStringLiteral("ceb"), 0, false, Qt::AlignRight),
        PinFigure(QStringLiteral("resetb"), 0, false, Qt::AlignRight),
    };
}

// Gives one word per row as name/direction/bus/side, for the failure message. A gap shows as a
// word that starts with a slash.
QString describe(const QList<PinFigure>& pins)
{
    QStringList rows;
    for (const PinFigure& p : pins)
        rows << QStringLiteral("%1/%2/%3/%4")
                    .arg(p.name())
                    .arg(p.direction())
                    .arg(p.isBus())
                    .arg(int(p.side()));
    return rows.join(QLatin1Char(' '));
}

} // namespace

class tst_Ram_Rsdp_Pins : public QObject
{
    Q_OBJECT
private slots:
    void startValues();
    void addressWidth_data();
    void addressWidth();
    void everyPowerOfTwo();
    void widestData();
    void oneChangeOneRow();
    void inconsistentParametersAreDrawn();
};

void tst_Ram_Rsdp_Pins::startValues()
{
    DialogFixture f;
    const QList<PinFigure> pins = f.dialog->figurePins();
    const QList<PinFigure> expected =
        expectedPins("din[0:0]", "ada[0:0]", "dout[0:0]", "adb[0:0]");
    QVERIFY2(pins == expected, qPrintable(describe(pins)));
    // The gaps are empty names, not blanks.
    QCOMPARE(pins.at(2).name().size(), 0);
    QCOMPARE(pins.at(8).name().size(), 0);
    QCOMPARE(pins.at(10).name().size(), 0);
}

void tst_Ram_Rsdp_Pins::addressWidth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("range");
    // The range is [n-1:0] for the smallest n with 2^n >= depth. 1023 and 1024 words both need 10
    // bits, so [9:0]; 1025 words need 11, so [10:0].
    QTest::newRow("3") << 3 << "[1:0]";
    QTest::newRow("4") << 4 << "[1:0]";
    QTest::newRow("5") << 5 << "[2:0]";
    QTest::newRow("1023") << 1023 << "[9:0]";
    QTest::newRow("1024") << 1024 << "[9:0]";
    QTest::newRow("1025") << 1025 << "[10:0]";
    QTest::newRow("2^30") << 1073741824 << "[29:0]";
    QTest::newRow("2^30+1") << 1073741825 << "[30:0]";
    // The largest depth an int can hold still needs 31 bits, the same as 2^30+1.
    QTest::newRow("2^31-1") << 2147483647 << "[30:0]";
}

void tst_Ram_Rsdp_Pins::addressWidth()
{
    QFETCH(int, depth);
    QFETCH(QString, range);
    DialogFixture f;

    f.spin("spinBoxDepthA")->setValue(depth);
    QCOMPARE(f.dialog->figurePins().at(1).name(), "ada" + range);
    // Port B keeps its start depth of 2, which shows that the depth of port A does not leak into
    // its address row.
    QCOMPARE(f.dialog->figurePins().at(9).name(), QStringLiteral("adb[0:0]"));

    f.spin("spinBoxDepthB")->setValue(depth);
    QCOMPARE(f.dialog->figurePins().at(9).name(), "adb" + range);
}

// 2^k takes k address bits, never k + 1; one word more takes k + 1.
void tst_Ram_Rsdp_Pins::everyPowerOfTwo()
{
    DialogFixture f;
    QSpinBox* depthA = f.spin("spinBoxDepthA");
    QSpinBox* depthB = f.spin("spinBoxDepthB");
    // Stops at 30 because 2^31 does not fit in an int, while 2^30 + 1 still does.
    for (int k = 1; k <= 30; ++k) {
        const int power = 1 << k;
        depthA->setValue(power);
        depthB->setValue(power);
        const QString exact = QStringLiteral("[%1:0]").arg(k - 1);
        QCOMPARE(f.dialog->figurePins().at(1).name(), "ada" + exact);
        QCOMPARE(f.dialog->figurePins().at(9).name(), "adb" + exact);

        depthA->setValue(power + 1);
        QCOMPARE(f.dialog->figurePins().at(1).name(), QStringLiteral("ada[%1:0]").arg(k));
        // For k = 1, one word less would be a depth of 1, below the spin box minimum of 2. From k
        // = 2 on, 2^k - 1 words still need k bits: 7 words take 3, so [2:0].
        if (k > 1) {
            depthB->setValue(power - 1);
            QCOMPARE(f.dialog->figurePins().at(9).name(), QStringLiteral("adb[%1:0]").arg(k - 1));
        }
    }
}

void tst_Ram_Rsdp_Pins::widestData()
{
    DialogFixture f;
    f.spin("spinBoxWidthA")->setValue(2147483647);
    f.spin("spinBoxWidthB")->setValue(2147483647);
    // The top index is the width less one, so even the largest int does not overflow here.
    QCOMPARE(f.dialog->figurePins().at(0).name(), QStringLiteral("din[2147483646:0]"));
    QCOMPARE(f.dialog->figurePins().at(7).name(), QStringLiteral("dout[2147483646:0]"));
}

// Every change hands over all fourteen rows again; only the affected one differs.
void tst_Ram_Rsdp_Pins::oneChangeOneRow()
{
    DialogFixture f;
    // The arguments are depth A, width A, depth B, width B. 16 words take 4 address bits and 64
    // take 6, giving ada[3:0] and adb[5:0].
    f.setPorts(16, 8, 64, 2);
    QList<PinFigure> expected = expectedPins("din[7:0]", "ada[3:0]", "dout[1:0]", "adb[5:0]");
    QVERIFY2(f.dialog->figurePins() == expected, qPrintable(describe(f.dialog->figurePins())));

    // One word past 16 needs a fifth address bit. The products of the two ports no longer match
    // from here on, and the symbol still follows.
    f.spin("spinBoxDepthA")->setValue(17);
    expected[1] = PinFigure(QStringLiteral("ada[4:0]"), 0, true, Qt::AlignLeft);
    QVERIFY2(f.dialog->figurePins() == expected, qPrintable(describe(f.dialog->figurePins())));

    f.spin("spinBoxWidthB")->setValue(12);
    expected[7] = PinFigure(QStringLiteral("dout[11:0]"), 1, true, Qt::AlignRight);
    QVERIFY2(f.dialog->figurePins() == expected, qPrintable(describe(f.dialog->figurePins())));

    f.spin("spinBoxWidthA")->setValue(1);
    expected[0] = PinFigure(QStringLiteral("din[0:0]"), 0, true, Qt::AlignLeft);
    // Two changes are made before the next comparison, so rows 0 and 9 are both updated in the
    // expected list.
    f.spin("spinBoxDepthB")->setValue(2);
    expected[9] = PinFigure(QStringLiteral("adb[0:0]"), 0, true, Qt::AlignRight);
    QVERIFY2(f.dialog->figurePins() == expected, qPrintable(describe(f.dialog->figurePins())));
}

void tst_Ram_Rsdp_Pins::inconsistentParametersAreDrawn()
{
    DialogFixture f;
    // Port A holds 4 * 3 = 12 bits and port B 3 * 5 = 15. Three words still take two address bits,
    // so adb is [1:0].
    f.setPorts(4, 3, 3, 5); // unequal products, ratio not a power of two
    QCOMPARE(f.dialog->figurePins(),
             expectedPins("din[2:0]", "ada[1:0]", "dout[4:0]", "adb[1:0]"));
    // Drawing neither checks the parameters nor asks for an estimate: no message box and no
    // recorded call.
    QVERIFY(f.catcher.boxes().isEmpty());
    QVERIFY(f.calls.isEmpty());
}

QTEST_MAIN(tst_Ram_Rsdp_Pins)
#include "tst_ram_rsdp_pins.moc"
