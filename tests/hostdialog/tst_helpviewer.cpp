// The help viewer: it fits the screen in both directions whatever size it
// kept, keeps the size the user gave it, lists the document's headings and
// goes to one, and finds text with Ctrl+F, F3 and Shift+F3, round the end.

#include "host/helpviewer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QImage>
#include <QTextImageFormat>
#include <QTextFragment>
#include <QtTest>

namespace {

// The word "ports" occurs three times when case is ignored: in the intro, in the heading "Ports"
// and in the last line. The find test counts on that number. The 3000 filler paragraphs push
// "Last" far below the first view, so that reaching it needs scrolling.
const QByteArray kGuide = "# Guide\n\nIntro text about ports.\n\n"
                          "## Ports\n\nPort A writes.\n\n### Port B\n\nPort B reads.\n\n"
                          "## Timing\n\nLatency one or two.\n\n"
                          + QByteArray(3000, '\n').replace("\n", "Filler line.\n\n")
                          + "## Last\n\nThe end about ports.\n";

} // namespace

class tst_HelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void keepsItsSize();
    void contentsFromHeadings();
    void findBar();
    void picturesFitTheWidth();

private:
    QString m_guide;
    QTemporaryDir m_dir;
};

void tst_HelpViewer::initTestCase()
{
    // Sends QStandardPaths to its test locations before a viewer is made, to keep the run apart
    // from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    m_guide = m_dir.filePath("guide.md");
    QFile f(m_guide);
    // The file is closed by the destructor of f at the end of this function, so its content is
    // complete before the first test reads it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kGuide);
}

void tst_HelpViewer::init()
{
    // Runs before each test function and each data row. Removing the key also removes
    // "helpViewer/size" below it, so a size kept by one test does not reach the next.
    QSettings().remove("helpViewer");
}

void tst_HelpViewer::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("kept"); // the size of an earlier run; invalid: none
    // A default QSize is -1 by -1 and so invalid; the test then writes no setting.
    QTest::newRow("first opening") << QSize();
    QTest::newRow("kept on a larger screen") << QSize(3000, 2500);
    // Here only the height has to shrink: a width of 500 fits a usual screen and must stay as it
    // was kept.
    QTest::newRow("too tall only") << QSize(500, 2500);
}

void tst_HelpViewer::fitsTheScreen()
{
    QFETCH(QSize, kept);
    if (kept.isValid())
        QSettings().setValue("helpViewer/size", kept);
    QWidget owner;
    Host::HelpViewer* viewer = Host::showHelp(&owner, m_guide, "Guide");
    const QRect free = QApplication::primaryScreen()->availableGeometry();
    // The frame geometry includes the title bar and borders, which must be on the screen too, not
    // just the contents.
    QVERIFY2(free.contains(viewer->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2+%3+%4 on %5x%6")
                            .arg(viewer->frameGeometry().width())
                            .arg(viewer->frameGeometry().height())
                            .arg(viewer->frameGeometry().x())
                            .arg(viewer->frameGeometry().y())
                            .arg(free.width())
                            .arg(free.height())));
    // The width has to be unchanged only where it fits. On a screen 1920 wide, 500 is compared,
    // while 3000 had to be reduced and is left out.
    if (kept.isValid() && kept.width() < free.width())
        QCOMPARE(viewer->width(), kept.width());
}

void tst_HelpViewer::keepsItsSize()
{
    const QSize given(500, 400);
    {
        // The inner block ends the life of the first owner, so the size checked after it has to
        // come from what was kept and not from this viewer.
        QWidget owner;
        Host::HelpViewer* viewer = Host::showHelp(&owner, m_guide, "Guide");
        viewer->resize(given);
        // Closing must leave the viewer alive, since the same pointer is expected from the next
        // showHelp().
        viewer->close();
        // The same owner shows the same viewer, at the size it had.
        QCOMPARE(Host::showHelp(&owner, m_guide, "Guide"), viewer);
        QCOMPARE(viewer->size(), given);
    }
    // And a new one, in a later run, too.
    QWidget owner;
    QCOMPARE(Host::showHelp(&owner, m_guide, "Guide")->size(), given);
}

void tst_HelpViewer::contentsFromHeadings()
{
    QWidget owner;
    Host::HelpViewer* viewer = Host::showHelp(&owner, m_guide, "Guide");
    QTreeWidget* contents = viewer->contents();
    QVERIFY(contents->isVisible());
    // The single first-level heading is the root, second-level ones are its children, and "Port B"
    // hangs below "Ports".
    QCOMPARE(contents->topLevelItemCount(), 1);
    QTreeWidgetItem* top = contents->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("Guide"));
    QStringList second;
    for (int i = 0; i < top->childCount(); ++i)
        second << top->child(i)->text(0);
    QCOMPARE(second, (QStringList{"Ports", "Timing", "Last"}));
    QCOMPARE(top->child(0)->childCount(), 1);
    QCOMPARE(top->child(0)->child(0)->text(0), QStringLiteral("Port B"));

    // Choosing the last heading shows it: far down, at the top of the view.
    QScrollBar* bar = viewer->browser()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // The signal is emitted by hand in place of a double click. The checks follow without running
    // the event loop, so the viewer has to react within the call.
    emit contents->itemActivated(top->child(2), 0);
    QVERIFY(bar->value() > 0);
    const QRect cursor = viewer->browser()->cursorRect();
    // Both rectangles are in viewport coordinates, so this tells whether the cursor is really in
    // view after the jump.
    QVERIFY(viewer->browser()->viewport()->rect().contains(cursor.center()));
    QCOMPARE(viewer->browser()->textCursor().block().text(), QStringLiteral("Last"));

    // A document without headings shows no list.
    const QString plain = m_dir.filePath("plain.txt");
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no headings here\n");
    f.close();
    // The same owner is passed and the old pointer is checked, so the existing viewer must take
    // the new document and hide its list.
    Host::showHelp(&owner, plain, "Plain");
    QVERIFY(!viewer->contents()->isVisible());
}

void tst_HelpViewer::findBar()
{
    QWidget owner;
    Host::HelpViewer* viewer = Host::showHelp(&owner, m_guide, "Guide");
    // Keyboard focus needs an active window; without this wait focusWidget() could still be null
    // below.
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QVERIFY(!viewer->findBar()->isVisible());
    QTest::keySequence(viewer, QKeySequence::Find);
    QVERIFY(viewer->findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(viewer->findField()));

    // No Enter is pressed: the search has to follow the typing, and the match is selected after
    // the last letter.
    QTest::keyClicks(viewer->findField(), "ports");
    QTextCursor found = viewer->browser()->textCursor();
    QCOMPARE(found.selectedText().toLower(), QStringLiteral("ports"));
    const int first = found.selectionStart();
    // F3: the next one ("Ports" heading), then the last, then round to the first.
    QList<int> starts;
    // From the intro match, the three presses give the heading, the last line and, round the end,
    // the intro again.
    for (int i = 0; i < 3; ++i) {
        QTest::keySequence(viewer, QKeySequence::FindNext);
        starts << viewer->browser()->textCursor().selectionStart();
    }
    QVERIFY(starts.at(0) > first);
    QVERIFY(starts.at(1) > starts.at(0));
    QCOMPARE(starts.at(2), first);
    // Going back from the first match wraps the other way, to the last one.
    QTest::keySequence(viewer, QKeySequence::FindPrevious);
    QCOMPARE(viewer->browser()->textCursor().selectionStart(), starts.at(1));

    // A search without a match returns false, says so in the label and leaves the earlier
    // selection in place.
    viewer->findField()->setText("no such words");
    QVERIFY(!viewer->findNext());
    QCOMPARE(viewer->findChild<QLabel*>("helpFindResult")->text(), QStringLiteral("Not found"));
    QCOMPARE(viewer->browser()->textCursor().selectionStart(), starts.at(1));

    // Escape closes the bar, not the viewer.
    viewer->findField()->setFocus();
    QTest::keyClick(viewer->findField(), Qt::Key_Escape);
    QVERIFY(!viewer->findBar()->isVisible());
    QVERIFY(viewer->isVisible());
}

// A picture wider than the text is shown at the text's width, in
// proportion; a narrow one at its own size; nothing scrolls sideways.
void tst_HelpViewer::picturesFitTheWidth()
{
    // The pictures are saved beside the document, because its links to them are relative.
    for (const auto& [name, size] : {std::pair<const char*, QSize>{"wide.png", QSize(2400, 600)},
                                     std::pair<const char*, QSize>{"small.png", QSize(100, 50)}}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(m_dir.filePath(name)));
    }
    const QString doc = m_dir.filePath("pictures.md");
    QFile f(doc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# Pictures\n\n![wide](wide.png)\n\ntext\n\n![small](small.png)\n");
    f.close();
    QWidget owner;
    Host::HelpViewer* viewer = Host::showHelp(&owner, doc, "Pictures");
    QTextBrowser* browser = viewer->browser();
    // Two widths show that the pictures are fitted again on a resize, not just when the document
    // is loaded.
    for (const int width : {500, 700}) {
        viewer->resize(width, 400);
        // Lets the resize and the layout that follows it run before the sizes are read.
        QCoreApplication::processEvents();
        QList<QSize> shown;
        // A picture is a text fragment whose format is an image format. The walk follows the
        // document, so the wide picture comes first and the small one last.
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                if (image.isValid())
                    shown << QSize(int(image.width()), int(image.height()));
            }
        QCOMPARE(shown.size(), 2);
        // The lower bound catches a picture shrunk far more than needed, which the upper bound
        // alone would accept.
        QVERIFY2(shown.first().width() <= browser->viewport()->width()
                     && shown.first().width() > browser->viewport()->width() / 2,
                 qPrintable(QString::number(shown.first().width())));
        // 2400 by 600 is four to one. Rounding to whole pixels may cost a little: 470 by 117 gives
        // 468 against 470, a difference of 2.
        QVERIFY(qAbs(shown.first().height() * 4 - shown.first().width()) < 4); // in proportion
        QCOMPARE(shown.last(), QSize(100, 50));
        QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
    }
    // This is the picture's own width, not the width it was shown at.
    QCOMPARE(viewer->widestPicture(), 2400);
}

QTEST_MAIN(tst_HelpViewer)
#include "tst_helpviewer.moc"
