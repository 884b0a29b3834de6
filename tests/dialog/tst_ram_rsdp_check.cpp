// The parameter check and the resource estimate behind "Calculate".

#include "dialogfixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

namespace {

// The three rules have a fixed precedence that the rows of rules_data() pin down: equal products
// first, then the power of 2, then the limit of 32.
const char productText[] =
    "The product (Address Depth * Data Width) of the port A and port B must be equal.";
const char powerText[] = "The ratio of two ports' Data Width must be a power of 2.";
const char limitText[] = "The ratio of two ports' Data Width cannot be greater than 32.";

const char emptyBsram[] = "<span style=\"color:#000000;\">rSDP Usage: </span>";

// The list order is fixed as rSDP, DFF, LUT, MUX, and the literal lists in the tests below depend
// on it.
QStringList usageLabels(const DialogFixture& f)
{
    return {f.labelText("labelUBsram"), f.labelText("labelUDff"), f.labelText("labelULut"),
            f.labelText("labelUMux")};
}

// reservedCount gets 999, a figure that no expected label contains, so showing it in place of
// another count would fail a comparison. The message is taken as UTF-8 bytes, which matters for
// estimatorError().
IPCore::numRecord record(int rsdp, int dff, int lut, int mux, int hasError = 0,
                         const char* message = "")
{
    IPCore::numRecord r;
    r.rsdpCount = rsdp;
    r.reservedCount = 999;
    r.dffCount = dff;
    r.lutCount = lut;
    r.muxCount = mux;
    r.hasError = hasError;
    r.message = message;
    return r;
}

} // namespace

class tst_Ram_Rsdp_Check : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void estimatorArguments();
    void usageLines();
    void estimatorError();
    void calculateOnRelease();
    void checkParametersIsTheCheck();
};

// Each row gives both ports and the one message expected. Rows that break several rules settle
// which text wins: 2 x 33 against 66 x 1 has equal products of 66, but the ratio 33 is both above
// 32 and no power of 2, and the power text is expected.
void tst_Ram_Rsdp_Check::rules_data()
{
    QTest::addColumn<int>("depthA");
    QTest::addColumn<int>("widthA");
    QTest::addColumn<int>("depthB");
    QTest::addColumn<int>("widthB");
    QTest::addColumn<QString>("message"); // empty: all rules pass

    const QString pass;
    QTest::newRow("start values") << 2 << 1 << 2 << 1 << pass;
    QTest::newRow("equal ports") << 512 << 16 << 512 << 16 << pass;
    QTest::newRow("1/4") << 1024 << 8 << 256 << 32 << pass;
    // Only the ratio has to be a power of 2, not the widths: both products are 12 and 3 to 6 is
    // 1/2.
    QTest::newRow("1/2, widths not powers of two") << 4 << 3 << 2 << 6 << pass;
    QTest::newRow("3/4") << 4 << 3 << 3 << 4 << powerText;
    // Both products are 54, and the ratio of 18 to 6 is the whole number 3, so being whole is not
    // enough.
    QTest::newRow("6/18: whole but 3") << 9 << 6 << 3 << 18 << powerText;
    QTest::newRow("8") << 2 << 8 << 16 << 1 << pass;
    QTest::newRow("32") << 2 << 32 << 64 << 1 << pass;
    QTest::newRow("1/32") << 64 << 1 << 2 << 32 << pass;
    // 64 is a power of 2, so the second rule passes and only the limit is left to refuse it.
    QTest::newRow("64") << 2 << 64 << 128 << 1 << limitText;
    QTest::newRow("1/64") << 128 << 1 << 2 << 64 << limitText;
    QTest::newRow("2048") << 2 << 2048 << 4096 << 1 << limitText;
    QTest::newRow("1/2048") << 4096 << 1 << 2 << 2048 << limitText;
    // The products are 2147483648 and 2147483647. They differ by one, and the first is already too
    // large for an int.
    QTest::newRow("2^30") << 2 << 1073741824 << 2147483647 << 1 << productText;
    QTest::newRow("1/2^30") << 1073741824 << 2 << 2 << 1073741824 << limitText;
    QTest::newRow("33: power rule first") << 2 << 33 << 66 << 1 << powerText;
    // Products of 6 and 600 with a ratio of 100 break all three rules, and only the first is
    // reported.
    QTest::newRow("100: product rule first") << 2 << 3 << 2 << 300 << productText;
    QTest::newRow("unequal products") << 4 << 8 << 4 << 4 << productText;
    // Both products are exactly 2^32, which 32-bit arithmetic would turn into 0.
    QTest::newRow("2^32 bits each") << 65536 << 65536 << 131072 << 32768 << pass;
    // The products are 2^32 + 4 and 4. Their low 32 bits are the same, so a comparison cut to 32
    // bits would wrongly accept them.
    QTest::newRow("products differ beyond 32 bits") << 4 << 1073741825 << 2 << 2 << productText;
    // The largest product an int pair can give is just under 2^62, which still fits a signed
    // 64-bit integer.
    QTest::newRow("widest equal ports") << 2147483647 << 2147483647 << 2147483647 << 2147483647
                                        << pass;
}

void tst_Ram_Rsdp_Check::rules()
{
    QFETCH(int, depthA);
    QFETCH(int, widthA);
    QFETCH(int, depthB);
    QFETCH(int, widthB);
    QFETCH(QString, message);

    DialogFixture f;
    f.answer = record(1, 2, 3, 4);
    // setValue() clamps to the box's range, so the large rows only test what they say if the
    // dialog's boxes accept values up to 2147483647.
    f.setPorts(depthA, widthA, depthB, widthB);
    // Taken after the ports are set, so that the comparison below covers the calculation alone.
    const QStringList before = usageLabels(f);

    const bool ok = f.calculate();

    if (message.isEmpty()) {
        QVERIFY(ok);
        QVERIFY(f.catcher.boxes().isEmpty());
        QCOMPARE(f.calls.size(), 1);
        QCOMPARE(f.labelText("labelUMux"), QStringLiteral("MUX Usage: 4"));
        return;
    }
    QVERIFY(!ok);
    // A broken rule stops the calculation before the estimator is asked, which is also why the
    // labels keep their texts.
    QVERIFY(f.calls.isEmpty());
    QCOMPARE(usageLabels(f), before);
    QCOMPARE(f.catcher.boxes().size(), 1);
    const Host::CaughtBox box = f.catcher.boxes().at(0);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, message);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::Ok);
    QCOMPARE(f.boxParents.parents.size(), 1);
    QCOMPARE(f.boxParents.parents.at(0).data(), static_cast<QWidget*>(f.dialog.get()));
}

void tst_Ram_Rsdp_Check::estimatorArguments()
{
    DialogFixture f;
    QVERIFY(f.calculate());
    QCOMPARE(f.calls.size(), 1);
    // A copy, because the second calculation appends to the list and may move its elements.
    Host::CalSdpCall call = f.calls.at(0);
    QCOMPARE(QString::fromStdString(call.device), f.device.device());
    QVERIFY(!call.device.empty());
    QCOMPARE(call.depthA, 2);
    QCOMPARE(call.widthA, 1);
    QCOMPARE(call.depthB, 2);
    QCOMPARE(call.widthB, 1);
    QCOMPARE(call.pipeline, false);
    QCOMPARE(call.reserved0, 0);
    QCOMPARE(call.reserved1, false);
    QCOMPARE(call.reserved2, false);

    // Distinct values show that no two arguments are swapped.
    f.setPorts(1024, 8, 256, 32);
    // Index 1 is the Pipeline entry; the first call was made with Bypass at index 0 and so had
    // pipeline false.
    f.widget<QComboBox>("comBoxReadMode")->setCurrentIndex(1);
    QVERIFY(f.calculate());
    QCOMPARE(f.calls.size(), 2);
    call = f.calls.at(1);
    QCOMPARE(call.depthA, 1024);
    QCOMPARE(call.widthA, 8);
    QCOMPARE(call.depthB, 256);
    QCOMPARE(call.widthB, 32);
    QCOMPARE(call.pipeline, true);

    // The real estimator answers for the device: a small RAM fits.
    f.replace = false;
    // With replace off the hook still logs the call but returns false, which leaves the answer to
    // the host's own estimator.
    QVERIFY(f.calculate());
    QVERIFY(f.catcher.boxes().isEmpty());
    QVERIFY(f.labelText("labelUBsram").contains(QStringLiteral("#000000")));
}

void tst_Ram_Rsdp_Check::usageLines()
{
    DialogFixture f;
    // Zero and a negative count are included to show that figures are printed as they come, with
    // no clamping and no special text.
    f.answer = record(7, 123456, 0, -1);
    QVERIFY(f.calculate());
    QCOMPARE(usageLabels(f),
             QStringList({QStringLiteral("<span style=\"color:#000000;\">rSDP Usage: 7</span>"),
                          QStringLiteral("DFF Usage: 123456"), QStringLiteral("LUT Usage: 0"),
                          QStringLiteral("MUX Usage: -1")}));
    // AutoText lets the label recognise the span as rich text; as plain text the tags would be
    // visible.
    QCOMPARE(f.widget<QLabel>("labelUBsram")->textFormat(), Qt::AutoText);
}

// A failed estimate shows its figures with a red rSDP line, then the
// estimator's text; the next good one turns the line black again.
void tst_Ram_Rsdp_Check::estimatorError()
{
    DialogFixture f;
    // The literal is split before the C because C is a hex digit and would otherwise become part
    // of the \xb5 escape.
    f.answer = record(40, 5, 6, 7, 1, "MX40 has 32 rSDP blocks, 40 needed (\xc2\xb5" "C)");
    QVERIFY(!f.calculate());
    QCOMPARE(usageLabels(f),
             QStringList({QStringLiteral("<span style=\"color:#ff0000;\">rSDP Usage: 40</span>"),
                          QStringLiteral("DFF Usage: 5"), QStringLiteral("LUT Usage: 6"),
                          QStringLiteral("MUX Usage: 7")}));
    QCOMPARE(f.catcher.boxes().size(), 1);
    const Host::CaughtBox box = f.catcher.boxes().at(0);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QString::fromUtf8("MX40 has 32 rSDP blocks, 40 needed (\xc2\xb5" "C)"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::Ok);
    // value(0) yields a null pointer for an empty list, so a missing record fails the comparison
    // instead of asserting inside at().
    QCOMPARE(f.boxParents.parents.value(0).data(), static_cast<QWidget*>(f.dialog.get()));

    f.answer = record(2, 0, 0, 0);
    QVERIFY(f.calculate());
    QCOMPARE(f.labelText("labelUBsram"),
             QStringLiteral("<span style=\"color:#000000;\">rSDP Usage: 2</span>"));
    // Still the one box from the failed estimate; the good one adds none.
    QCOMPARE(f.catcher.boxes().size(), 1);

    // A failing rule after a good estimate keeps its figures.
    f.spin("spinBoxWidthA")->setValue(2);
    // Port A now holds 2 x 2 = 4 bits against 2 x 1 = 2, so the product rule refuses it and the
    // call count below stays at 2.
    QVERIFY(!f.calculate());
    QCOMPARE(f.labelText("labelUBsram"),
             QStringLiteral("<span style=\"color:#000000;\">rSDP Usage: 2</span>"));
    QCOMPARE(f.calls.size(), 2);
}

// "Calculate" acts when the button is released, also when the pointer leaves
// it while pressed, and never on the press itself.
void tst_Ram_Rsdp_Check::calculateOnRelease()
{
    DialogFixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // The host's first estimate on showing a new instance is queued; let it run.
    bool flushed = false;
    QTimer::singleShot(0, [&flushed] { flushed = true; });
    QTRY_VERIFY(flushed);
    // Drops the calls made while showing, so the counts below belong to the button alone.
    f.calls.clear();

    auto* button = f.widget<QPushButton>("btnCalculate");
    const QPoint inside = button->rect().center();
    const QPoint outside(button->width() + 50, button->height() + 50);

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(f.calls.size(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(f.calls.size(), 1);

    // Dragging off the button releases it without a click.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside);
    // The move is built by hand so that it carries the held left button; without that the button
    // would not treat it as a drag. Leaving the pressed button emits released at once, hence the
    // second call.
    QMouseEvent drag(QEvent::MouseMove, outside, button->mapToGlobal(outside), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &drag);
    QCOMPARE(f.calls.size(), 2);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, outside);
    // The button is no longer down by now, so letting go outside emits nothing more.
    QCOMPARE(f.calls.size(), 2);

    // An invalid configuration: one box, labels as they were.
    f.spin("spinBoxWidthA")->setValue(3);
    // Width 3 makes the products 6 and 2. The labels are read after the edit, so only the click
    // can change them.
    const QStringList before = usageLabels(f);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(f.catcher.boxes().size(), 1);
    QCOMPARE(f.catcher.boxes().at(0).text, QString::fromLatin1(productText));
    QCOMPARE(usageLabels(f), before);
    QCOMPARE(f.calls.size(), 2);
}

void tst_Ram_Rsdp_Check::checkParametersIsTheCheck()
{
    DialogFixture f;
    QVERIFY(f.dialog->checkParameters());
    QCOMPARE(f.calls.size(), 1);
    // Only the estimator's verdict changes here; the ports still satisfy all the rules, so this
    // failure comes from the record.
    f.answer.hasError = 1;
    QVERIFY(!f.dialog->checkParameters());
    f.answer.hasError = 0;
    f.spin("spinBoxDepthB")->setValue(4);
    QVERIFY(!f.dialog->checkParameters());
    // Three checks but two calls: with depth B at 4 the products are 2 and 4, and the last check
    // ends before the estimator. Both failures showed a box, the estimator's first.
    QCOMPARE(f.calls.size(), 2);
    QCOMPARE(f.catcher.boxes().size(), 2);
    QCOMPARE(f.catcher.boxes().at(1).text, QString::fromLatin1(productText));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(tst_Ram_Rsdp_Check)
#include "tst_ram_rsdp_check.moc"
