// The configuration dialog on a small screen (the offscreen platform's, and
// again at QT_SCALE_FACTOR=2, which halves it): the dialog lies on the
// screen, its buttons in view, and the body scrolls to every field. On a
// large one (QT_SCALE_FACTOR=0.5) it shows whole.

#include "dialogfixture.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

class tst_DialogFit : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheScreen();
};

void tst_DialogFit::fitsTheScreen()
{
    DialogFixture f;
    ModRsdp::Ram_Rsdp_Dialog* dialog = f.dialog.get();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QRect free = dialog->screen()->availableGeometry();
    const QString where = QStringLiteral("dialog %1x%2 at %3,%4 on a free area of %5x%6")
                              .arg(dialog->width()).arg(dialog->height())
                              .arg(dialog->x()).arg(dialog->y())
                              .arg(free.width()).arg(free.height());
    QVERIFY2(free.contains(dialog->geometry()), qPrintable(where));

    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(buttons->buttons().size(), 3);
    for (QAbstractButton* b : buttons->buttons()) {
        const QRect at(b->mapTo(dialog, QPoint()), b->size());
        QVERIFY2(b->isVisible() && dialog->rect().contains(at), qPrintable(b->text() + ", " + where));
    }

    // Content larger than the room scrolls; every field can be brought into view.
    auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
    QVERIFY(body);
    const QSize content = body->widget()->minimumSizeHint();
    const QSize room = body->viewport()->size();
    const bool larger = content.width() > room.width() || content.height() > room.height();
    QCOMPARE(body->horizontalScrollBar()->maximum() > 0
                 || body->verticalScrollBar()->maximum() > 0,
             larger);
    // Where the screen has room for the whole dialog (QT_SCALE_FACTOR=0.5
    // doubles the offscreen screen, and RSDP_TEST_ROOMY_SCREEN says so), all
    // of it shows and nothing scrolls: the core's pages, added after the
    // dialog was made, count in the size it opens with.
    QCoreApplication::processEvents();
    const QSize whole = dialog->sizeHint();
    const bool roomy = free.width() >= whole.width() && free.height() >= whole.height();
    QCOMPARE(roomy, qEnvironmentVariableIsSet("RSDP_TEST_ROOMY_SCREEN"));
    if (roomy) {
        QVERIFY2(dialog->width() >= whole.width() && dialog->height() >= whole.height(),
                 qPrintable(where));
        QCOMPARE(body->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(body->verticalScrollBar()->maximum(), 0);
    }
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    for (const char* name : {"spinBoxDepthA", "spinBoxWidthB", "editMemoryFile"}) {
        QWidget* w = dialog->findChild<QWidget*>(QLatin1String(name));
        QVERIFY(w);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(w))
                tabs->setCurrentIndex(i);
        body->ensureWidgetVisible(w, 0, 0);
        QCoreApplication::processEvents();
        const QRect at(w->mapTo(body->viewport(), QPoint()), w->size());
        QVERIFY2(body->viewport()->rect().intersects(at), name);
    }
}

QTEST_MAIN(tst_DialogFit)
#include "tst_dialogfit.moc"
