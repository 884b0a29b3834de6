/*
 * Checks a catcher that answers message boxes while it lives, so that modal calls return without a
 * user. The tests open boxes through the static functions, exec() or open(), and compare what Qt
 * returns with the CaughtBox on record. The answer is the policy's choice if the box has that
 * button, else the default button, else the first one; the observer is told after the box is
 * recorded. A catcher has to exist before the box is shown, because a modal call blocks until
 * something answers it.
 */
#include "host/messageboxcatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using Host::CaughtBox;
using Host::MessageBoxCatcher;

// Lets QtTest keep these types in data columns, for addColumn() and QFETCH.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)

class tst_MessageBoxCatcher : public QObject
{
    Q_OBJECT
private slots:
    void staticBoxes_data();
    void staticBoxes();
    void policy_data();
    void policy();
    void observerSeesEachAnsweredBox();
    void boxWithoutButtonsGetsOk();
    void customButtonBox();
    void stopsWatchingWhenDestroyed();
    void twoCatchersAnswerOnce();
};

// Which static function to call.
enum Kind { Information, Warning, Critical, Question };
// Has to follow the enum, at global scope.
Q_DECLARE_METATYPE(Kind)

static QMessageBox::StandardButton callStatic(Kind kind, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton def)
{
    // The four functions share a signature but are separate statics, so the data rows name one by
    // its Kind.
    switch (kind) {
    case Information: return QMessageBox::information(nullptr, title, text, buttons, def);
    case Warning: return QMessageBox::warning(nullptr, title, text, buttons, def);
    case Critical: return QMessageBox::critical(nullptr, title, text, buttons, def);
    case Question: return QMessageBox::question(nullptr, title, text, buttons, def);
    }
    // Reached only by a value outside the enum; it gives that path a return value.
    return QMessageBox::NoButton;
}

void tst_MessageBoxCatcher::staticBoxes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("given");   // passed as default
    QTest::addColumn<QMessageBox::StandardButton>("shown");   // the box's default button
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    // A lone Ok is converted to the flags type because QtTest checks each value in a row against
    // the type of its column.
    QTest::newRow("warning Ok") << Warning << QMessageBox::StandardButtons(QMessageBox::Ok)
                                << QMessageBox::Ok << QMessageBox::Ok << QMessageBox::Ok;
    QTest::newRow("question, No default")
        << Question << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::No
        << QMessageBox::No << QMessageBox::No;
    // Without a named default Qt makes only an accepting button (Ok) the default;
    // Yes is not one, so the first button answers.
    QTest::newRow("question, no default named")
        << Question << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::NoButton
        << QMessageBox::NoButton << QMessageBox::Yes;
    // Cancel is named first, yet Ok is expected: the box's own default comes before the
    // first-button rule.
    QTest::newRow("warning Cancel|Ok, no default named")
        << Warning << (QMessageBox::Cancel | QMessageBox::Ok) << QMessageBox::NoButton
        << QMessageBox::Ok << QMessageBox::Ok;
    // The reverse case: a named default wins over Ok, although Ok is the accepting button.
    QTest::newRow("critical, Cancel default")
        << Critical << (QMessageBox::Ok | QMessageBox::Cancel) << QMessageBox::Cancel
        << QMessageBox::Cancel << QMessageBox::Cancel;
    QTest::newRow("information, Retry default")
        << Information << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Retry)
        << QMessageBox::Retry << QMessageBox::Retry << QMessageBox::Retry;
}

void tst_MessageBoxCatcher::staticBoxes()
{
    QFETCH(Kind, kind);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, given);
    QFETCH(QMessageBox::StandardButton, shown);
    QFETCH(QMessageBox::StandardButton, answer);

    // Created before the call below, which runs a modal loop and would otherwise wait for a user.
    MessageBoxCatcher catcher;
    const QMessageBox::StandardButton result =
        callStatic(kind, QStringLiteral("The title"), QStringLiteral("The text"), buttons, given);

    // The value Qt hands to the caller and the answer on record are checked separately; they have
    // to agree.
    QCOMPARE(result, answer);
    QCOMPARE(catcher.boxes().size(), 1);
    const CaughtBox box = catcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("The title"));
    QCOMPARE(box.text, QStringLiteral("The text"));
    QCOMPARE(box.buttons, buttons);
    // This is the default the box really had, which can differ from the one passed in: NoButton
    // given with Cancel|Ok shows Ok.
    QCOMPARE(box.defaultButton, shown);
    QCOMPARE(box.answer, answer);

    catcher.clear();
    QVERIFY(catcher.boxes().isEmpty());
}

void tst_MessageBoxCatcher::policy_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("choice");
    QTest::addColumn<QMessageBox::StandardButton>("expected");
    QTest::newRow("Yes") << QMessageBox::Yes << QMessageBox::Yes;
    QTest::newRow("the default") << QMessageBox::No << QMessageBox::No;
    // A button the box lacks, or none, falls back to the default button.
    QTest::newRow("absent button") << QMessageBox::Abort << QMessageBox::No;
    QTest::newRow("NoButton") << QMessageBox::NoButton << QMessageBox::No;
}

void tst_MessageBoxCatcher::policy()
{
    QFETCH(QMessageBox::StandardButton, choice);
    QFETCH(QMessageBox::StandardButton, expected);

    MessageBoxCatcher catcher;
    QList<CaughtBox> asked;
    // The policy sees the box before it is answered, and what it returns is a wish: Abort on a
    // Yes/No box ends as No. The lambda holds references to asked and choice, so both must be
    // alive whenever a box is shown.
    catcher.setPolicy([&](const CaughtBox& box) {
        asked << box;
        return choice;
    });
    const auto result = QMessageBox::question(nullptr, QStringLiteral("Overwrite"),
                                              QStringLiteral("Overwrite x.v?"),
                                              QMessageBox::Yes | QMessageBox::No,
                                              QMessageBox::No);
    QCOMPARE(result, expected);
    // A choice the box cannot honour does not lead to a second question.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Overwrite"));
    QCOMPARE(asked.first().defaultButton, QMessageBox::No);
    QCOMPARE(catcher.boxes().size(), 1);
    // The record holds the button used, not the one the policy asked for.
    QCOMPARE(catcher.boxes().first().answer, expected);
}

void tst_MessageBoxCatcher::observerSeesEachAnsweredBox()
{
    MessageBoxCatcher catcher;
    QList<CaughtBox> seen;
    // No real count is -1, so an observer that is never called would show.
    int recordedWhenObserved = -1;
    catcher.setObserver([&](const CaughtBox& box) {
        seen << box;
        // Read inside the callback to prove the order: 1 at the first box and 2 at the second, so
        // each box is already on record when the observer hears of it.
        recordedWhenObserved = catcher.boxes().size();
    });
    QMessageBox::warning(nullptr, QStringLiteral("Error"), QStringLiteral("first"));
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QStringLiteral("second"));

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).text, QStringLiteral("first"));
    QCOMPARE(seen.at(1).text, QStringLiteral("second"));
    QCOMPARE(seen.at(1).answer, QMessageBox::Ok);
    QCOMPARE(recordedWhenObserved, 2);
    QCOMPARE(catcher.boxes().size(), 2);
}

void tst_MessageBoxCatcher::boxWithoutButtonsGetsOk()
{
    MessageBoxCatcher catcher;
    // QMessageBox adds an Ok button by itself when it is shown without buttons, and that gives the
    // catcher something to press.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Bare"), QStringLiteral("no buttons"));
    const int result = box.exec();
    QCOMPARE(result, int(QMessageBox::Ok));
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().answer, QMessageBox::Ok);
}

void tst_MessageBoxCatcher::customButtonBox()
{
    MessageBoxCatcher catcher;
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Custom"));
    box.setText(QStringLiteral("Pick one"));
    // A button made from a text and a role has no StandardButton value, so it can appear neither
    // in the recorded buttons nor as the recorded answer.
    QPushButton* keep = box.addButton(QStringLiteral("Keep"), QMessageBox::RejectRole);
    box.addButton(QMessageBox::Discard);
    box.setDefaultButton(keep);
    box.exec();
    // The return value of exec() is of no use for a custom button; clickedButton() tells which one
    // was pressed.
    QCOMPARE(box.clickedButton(), keep);
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().buttons,
             QMessageBox::StandardButtons(QMessageBox::Discard));
    // NoButton here means a button without a standard value, not a box left unanswered.
    QCOMPARE(catcher.boxes().first().answer, QMessageBox::NoButton);
}

void tst_MessageBoxCatcher::stopsWatchingWhenDestroyed()
{
    {
        MessageBoxCatcher catcher;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Left open"), QStringLiteral("text"),
                    QMessageBox::Ok);
    // open() returns at once, where exec() would block for good with no catcher alive.
    box.open();
    // A catcher would have queued its answer when the box was shown.
    bool flushed = false;
    // Fires once the event loop turns, so an answer queued by the show would have been delivered
    // before the visibility check.
    QTimer::singleShot(0, [&flushed] { flushed = true; });
    QTRY_VERIFY(flushed);
    QVERIFY(box.isVisible());
    // Nothing else closes this box.
    box.done(QMessageBox::Ok);
}

void tst_MessageBoxCatcher::twoCatchersAnswerOnce()
{
    MessageBoxCatcher outer;
    MessageBoxCatcher inner;
    const auto result = QMessageBox::question(nullptr, QStringLiteral("Overwrite"),
                                              QStringLiteral("x"),
                                              QMessageBox::Yes | QMessageBox::No,
                                              QMessageBox::No);
    QCOMPARE(result, QMessageBox::No);
    // The sum is compared because it does not matter which of the two takes the box, only that one
    // does.
    QCOMPARE(outer.boxes().size() + inner.boxes().size(), 1);
    QMessageBox::warning(nullptr, QStringLiteral("Error"), QStringLiteral("again"));
    // One more box adds one record, not two, so the catcher that stayed out the first time did not
    // keep a late answer.
    QCOMPARE(outer.boxes().size() + inner.boxes().size(), 2);
}

// This main creates a QApplication, which widgets need.
QTEST_MAIN(tst_MessageBoxCatcher)
#include "tst_messageboxcatcher.moc"
