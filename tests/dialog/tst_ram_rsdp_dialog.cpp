// The dialog frame: its meta-object, what construction leaves behind, the
// memory-file chooser, and the core running it.

#include "dialogfixture.h"

#include "ram_rsdp.h"

#include "utils/fileutils.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QPointer>
#include <QTranslator>

#include <functional>

namespace {

// Puts "tr:" before each text that goes through translation, so a translated text can be told from
// a plain one: "Calculate" becomes "tr:Calculate".
class MarkingTranslator : public QTranslator
{
public:
    // No catalogue is loaded, so the base class would report this translator as empty. Qt counts
    // installing an empty translator as a failure and sends no language change event for it.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        return QStringLiteral("tr:") + QString::fromUtf8(sourceText);
    }
};

// Runs an action on each rSDP dialog that is shown while it lives, from the
// dialog's own modal loop (queued when its Show event passes).
class DialogWatcher : public QObject
{
public:
    explicit DialogWatcher(std::function<void(ModRsdp::Ram_Rsdp_Dialog*)> action)
        : m_action(std::move(action))
    {
        // A filter on the application sees the events of its objects before they do. This finds
        // the dialog even though the core builds it and hands out no pointer.
        qApp->installEventFilter(this);
    }
    ~DialogWatcher() override { qApp->removeEventFilter(this); }
    // Counts Show events at once, in the filter itself, so the number is right even if the queued
    // action has not run or finds the dialog gone.
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<ModRsdp::Ram_Rsdp_Dialog*>(watched)) {
                ++shown;
                // The dialog may be destroyed or closed between its Show event and the queued
                // call. The guarded pointer turns null in the first case, and isVisible() covers
                // the second.
                QPointer<ModRsdp::Ram_Rsdp_Dialog> guard(dialog);
                // Queued because the Show event arrives before the modal loop runs, and an action
                // such as reject() is meant to end that loop. With this watcher as context, the
                // call is dropped if the watcher goes first.
                QMetaObject::invokeMethod(
                    this, [this, guard] { if (guard && guard->isVisible()) m_action(guard); },
                    Qt::QueuedConnection);
            }
        }
        // The base class returns false, so the event goes on to the dialog as if nobody watched.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(ModRsdp::Ram_Rsdp_Dialog*)> m_action;
};

// A page does not know its own tab title, so the tab widgets below the dialog are searched for the
// one that holds it. The result is empty if none does.
QString tabTitleOf(QWidget* dialog, QWidget* page)
{
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        const int index = tabs->indexOf(page);
        if (index >= 0)
            return tabs->tabText(index);
    }
    return QString();
}

// The label's rich text before an estimate: the prefix with no figure behind it.
const char emptyBsram[] = "<span style=\"color:#000000;\">rSDP Usage: </span>";

} // namespace

class tst_Ram_Rsdp_Dialog : public QObject
{
    Q_OBJECT
private slots:
    void metaObject();
    void construction();
    void missingCatalogueKeys();
    void textsOfTheFrameAreNotTranslated();
    void spinBoxesTakeTheFullRange();
    void byteEnableNeverShown();
    void chooseMemoryFile();
    void createFromCore();
    void openRefusedShowsNothing();
};

void tst_Ram_Rsdp_Dialog::metaObject()
{
    DialogFixture f;
    const QMetaObject* mo = f.dialog->metaObject();
    QCOMPARE(mo->className(), "ModRsdp::Ram_Rsdp_Dialog");
    QCOMPARE(mo->superClass(), &IPCore::ModuleGenDialog::staticMetaObject);
    // methodCount() includes inherited methods and methodOffset() is the index of the first own
    // one, so the difference counts what the dialog class itself adds.
    QCOMPARE(mo->methodCount() - mo->methodOffset(), 4);

    const struct {
        const char* signature;
        int returnType;
        QMetaMethod::Access access;
    } slots_[] = {
        {"accept()", QMetaType::Void, QMetaMethod::Public},
        {"calculateResourcesUsage()", QMetaType::Bool, QMetaMethod::Private},
        {"onBrowseMemoryFile()", QMetaType::Void, QMetaMethod::Private},
        {"refreshFigure()", QMetaType::Void, QMetaMethod::Private},
    };
    // The meta-object lists slots in the order of their declaration, so the rows above must follow
    // the class. Reordering the slots there fails here, even if nothing else changes.
    for (int i = 0; i < 4; ++i) {
        const QMetaMethod m = mo->method(mo->methodOffset() + i);
        QCOMPARE(m.methodSignature(), QByteArray(slots_[i].signature));
        QCOMPARE(m.returnType(), slots_[i].returnType);
        QCOMPARE(m.access(), slots_[i].access);
        QCOMPARE(m.methodType(), QMetaMethod::Slot);
    }
    // The cast by name has to return the address of this very object, because qobject_cast and
    // inherits rest on the same class data.
    QCOMPARE(f.dialog->qt_metacast("ModRsdp::Ram_Rsdp_Dialog"),
             static_cast<void*>(f.dialog.get()));
    QVERIFY(f.dialog->inherits("IPCore::ModuleGenDialog"));

    // The slot's result reaches a caller through the meta-object.
    f.answer.hasError = 1;
    QCOMPARE(f.calculate(), false);
    f.answer.hasError = 0;
    QCOMPARE(f.calculate(), true);
}

void tst_Ram_Rsdp_Dialog::construction()
{
    DialogFixture f;
    ModRsdp::Ram_Rsdp_Dialog& dialog = *f.dialog;

    QCOMPARE(dialog.findChild<QLabel*>("labelCatalogue")->text(),
             QStringLiteral("Semi-Dual-Port RAM (test)"));
    QCOMPARE(dialog.moduleName(), QStringLiteral("sdp_test"));
    QCOMPARE(dialog.fileName(), QStringLiteral("sdp_test_file"));
    QCOMPARE(dialog.helpFile, QStringLiteral("sdp_help.html"));

    auto* page = dialog.findChild<QWidget*>("ModRsdp__Ram_Rsdp_Config");
    QVERIFY(page);
    // The page's object name reads like a class name, but its meta-object is that of QWidget
    // itself, so the page is no subclass with a meta-object of its own.
    QCOMPARE(page->metaObject(), &QWidget::staticMetaObject);
    QCOMPARE(tabTitleOf(&dialog, page), QStringLiteral("Options"));
    QVERIFY(page->isAncestorOf(f.spin("spinBoxDepthA")));

    // The usage labels start empty, in the formats that the estimate fills.
    QCOMPARE(f.labelText("labelUBsram"), QString::fromLatin1(emptyBsram));
    QCOMPARE(f.labelText("labelUDff"), QStringLiteral("DFF Usage: "));
    QCOMPARE(f.labelText("labelULut"), QStringLiteral("LUT Usage: "));
    QCOMPARE(f.labelText("labelUMux"), QStringLiteral("MUX Usage: "));

    // The start values equal the minimums that spinBoxesTakeTheFullRange() checks: two words of
    // one bit on either port.
    QCOMPARE(f.spin("spinBoxDepthA")->value(), 2);
    QCOMPARE(f.spin("spinBoxWidthA")->value(), 1);
    QCOMPARE(f.spin("spinBoxDepthB")->value(), 2);
    QCOMPARE(f.spin("spinBoxWidthB")->value(), 1);

    // The pin symbol is drawn for the start values before anything is changed;
    // construction itself asks for no estimate.
    QCOMPARE(dialog.figurePins().size(), 14);
    QCOMPARE(dialog.figurePins().at(0).name(), QStringLiteral("din[0:0]"));
    QVERIFY(f.calls.isEmpty());
    QVERIFY(f.catcher.boxes().isEmpty());
}

void tst_Ram_Rsdp_Dialog::missingCatalogueKeys()
{
    // With an empty catalogue the texts taken from it come out empty, while the tab title and the
    // fourteen pin rows do not depend on it.
    DialogFixture f(QMap<QString, QVariant>{});
    QVERIFY(f.dialog->findChild<QLabel*>("labelCatalogue")->text().isEmpty());
    QVERIFY(f.dialog->moduleName().isEmpty());
    QVERIFY(f.dialog->fileName().isEmpty());
    QVERIFY(f.dialog->helpFile.isEmpty());
    QCOMPARE(tabTitleOf(f.dialog.get(), f.dialog->findChild<QWidget*>("ModRsdp__Ram_Rsdp_Config")),
             QStringLiteral("Options"));
    QCOMPARE(f.dialog->figurePins().size(), 14);
}

// The tab title, the usage formats and the check's messages are plain texts;
// only the form itself is translated.
void tst_Ram_Rsdp_Dialog::textsOfTheFrameAreNotTranslated()
{
    MarkingTranslator translator;
    // Installed before the fixture builds the dialog, so that the form's texts are looked up
    // through it. The inner block ends the dialog's life before the translator is removed again.
    QCoreApplication::installTranslator(&translator);
    {
        DialogFixture f;
        QCOMPARE(f.widget<QPushButton>("btnCalculate")->text(), QStringLiteral("tr:Calculate"));
        QCOMPARE(tabTitleOf(f.dialog.get(),
                            f.dialog->findChild<QWidget*>("ModRsdp__Ram_Rsdp_Config")),
                 QStringLiteral("Options"));
        QCOMPARE(f.labelText("labelUBsram"), QString::fromLatin1(emptyBsram));
        QCOMPARE(f.labelText("labelUMux"), QStringLiteral("MUX Usage: "));

        f.answer.rsdpCount = 1;
        QVERIFY(f.calculate());
        QCOMPARE(f.labelText("labelUDff"), QStringLiteral("DFF Usage: 0"));

        // Depth 2 by width 3 gives 6 bits on port A against 2 by 1, so 2 bits, on port B. The
        // unequal products make the calculation return false and raise one message box.
        f.spin("spinBoxWidthA")->setValue(3);
        QVERIFY(!f.calculate());
        QCOMPARE(f.catcher.boxes().size(), 1);
        QCOMPARE(f.catcher.boxes().at(0).title, QStringLiteral("Error"));
        QVERIFY(f.catcher.boxes().at(0).text.startsWith(QStringLiteral("The product")));
    }
    QCoreApplication::removeTranslator(&translator);
}

void tst_Ram_Rsdp_Dialog::spinBoxesTakeTheFullRange()
{
    DialogFixture f;
    // Focus and key events need a window that is really on screen, hence the wait before any
    // typing.
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));

    const struct { const char* name; int minimum; } boxes[] = {
        {"spinBoxDepthA", 2}, {"spinBoxWidthA", 1}, {"spinBoxDepthB", 2}, {"spinBoxWidthB", 1}};
    for (const auto& b : boxes) {
        QSpinBox* box = f.spin(b.name);
        QCOMPARE(box->minimum(), b.minimum);
        // The largest int, which is also the largest value a QSpinBox can hold.
        QCOMPARE(box->maximum(), 2147483647);
        box->setValue(2147483647);
        QCOMPARE(box->value(), 2147483647);

        // Typing one more than the maximum is refused at its last digit.
        box->setFocus();
        // Selecting the old text makes the typed digits replace it instead of being added to it.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("2147483648"));
        // The first nine digits are a valid number within the range. The tenth would make
        // 2147483648, above the maximum, so the validator drops that key and the text stays at
        // nine digits.
        QCOMPARE(box->text(), QStringLiteral("214748364"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("2147483647"));
        QCOMPARE(box->value(), 2147483647);
    }
}

void tst_Ram_Rsdp_Dialog::byteEnableNeverShown()
{
    DialogFixture f;
    auto* group = f.widget<QGroupBox>("grpBoxByteEnable");
    // isHidden() tells of the group's own hidden state and so means something before the dialog is
    // shown. isVisible() is false for any child of an unshown dialog, so it is tested only after
    // show().
    QVERIFY(group->isHidden());
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QVERIFY(!group->isVisible());
    QVERIFY(f.dialog->checkParameters());
    QVERIFY(group->isHidden());
}

void tst_Ram_Rsdp_Dialog::chooseMemoryFile()
{
    DialogFixture f;
    struct Request { QString caption, dir, filter; };
    QList<Request> requests;
    QString reply;
    // Records what the chooser is asked for and answers with the current reply. Both are captured
    // by reference, so changing reply below changes the next answer.
    Utils::FileUtils::setOpenFileHook(
        [&](const QString& caption, const QString& dir, const QString& filter) {
            requests << Request{caption, dir, filter};
            return reply;
        });

    auto* edit = f.widget<QLineEdit>("editMemoryFile");
    auto* browse = f.widget<QPushButton>("btnBrowseMemoryFile");

    reply = QStringLiteral("D:/designs/mem files/init.mi");
    browse->click();
    QCOMPARE(edit->text(), reply); // unchanged: forward slashes and blank kept

    // An empty path leaves the earlier one in the edit.
    reply.clear(); // cancelled
    browse->click();
    QCOMPARE(edit->text(), QStringLiteral("D:/designs/mem files/init.mi"));

    // Puts an empty function in place of the hook above, which refers to locals that end with this
    // test.
    Utils::FileUtils::setOpenFileHook({});

    QCOMPARE(requests.size(), 2);
    for (const Request& r : requests) {
        QCOMPARE(r.caption, QStringLiteral("Select Memory File"));
        QCOMPARE(r.filter, QStringLiteral("Memory Initialization File (*.mi *.mem *.memh *.vmem *.memb *.bin *.hex *.ihx *.ihex "
                                          "*.mif *.coe *.raw *.img);; All File (*.*)"));
    }
    // The chooser starts from the edit's text at the time of the click: empty at first, then the
    // file chosen before.
    QCOMPARE(requests.at(0).dir, QString());
    QCOMPARE(requests.at(1).dir, QStringLiteral("D:/designs/mem files/init.mi"));
}

// The core's create runs this dialog modally with the catalogue of rsdp.ipspec.
void tst_Ram_Rsdp_Dialog::createFromCore()
{
    ModRsdp::Ram_RSDP core(QStringLiteral(RSDP_PLUGIN_DIR));
    QVERIFY(core.init());
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(QStringLiteral("MX40-CS256-C6"));
    QVERIFY(device.isValid());
    QTemporaryDir dir;
    Host::MessageBoxCatcher catcher;

    QString seenClass, seenTab, seenPins;
    bool modal = false;
    // The values are copied out while the dialog is up, since create() returns only after the
    // modal loop has ended and the dialog need not exist by then.
    DialogWatcher watcher([&](ModRsdp::Ram_Rsdp_Dialog* dialog) {
        seenClass = QString::fromLatin1(dialog->metaObject()->className());
        modal = dialog->isModal();
        seenTab = tabTitleOf(dialog, dialog->findChild<QWidget*>("ModRsdp__Ram_Rsdp_Config"));
        // Row 1 is the address of port A. The default pin has an empty name, so a list that is too
        // short fails the comparison below instead of reading past its end.
        seenPins = dialog->figurePins().value(1, Utils::PinFigure({}, 0, false, Qt::AlignLeft))
                       .name();
        // Ends the modal loop; without it create() would wait for a user.
        dialog->reject();
    });
    core.create(dir.path(), device);
    QCOMPARE(watcher.shown, 1);

    QCOMPARE(seenClass, QStringLiteral("ModRsdp::Ram_Rsdp_Dialog"));
    QVERIFY(modal);
    QCOMPARE(seenTab, QStringLiteral("Options"));
    QCOMPARE(seenPins, QStringLiteral("ada[0:0]"));
    QVERIFY(!QApplication::activeModalWidget());
}

// A configuration file that the dialog refuses keeps the dialog from showing.
void tst_Ram_Rsdp_Dialog::openRefusedShowsNothing()
{
    ModRsdp::Ram_RSDP core(QStringLiteral(RSDP_PLUGIN_DIR));
    QVERIFY(core.init());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("old.ipc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("version=2.0\n");
    // Closing writes the buffered line to disk before the core reads the file.
    file.close();

    Host::MessageBoxCatcher catcher;
    // If the dialog did appear, rejecting it lets the test fail on the count instead of hanging in
    // the modal loop.
    DialogWatcher watcher([](ModRsdp::Ram_Rsdp_Dialog* dialog) { dialog->reject(); });
    core.open(dir.path(), file.fileName());
    QCOMPARE(watcher.shown, 0);
}

QTEST_MAIN(tst_Ram_Rsdp_Dialog)
#include "tst_ram_rsdp_dialog.moc"
