// Batch rendering: with IPGen::renderNothingInBatch() called before the
// application exists, dialogs are shown and run as usual but nothing is ever
// painted for them, and QWidget::grab() still renders on request.

#include "batchrendering.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Counts, for the widgets of one window, the events that lead to painting.
// Installed after the batch filter, so it sees each event before that one.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int updateRequests = 0;
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_window && !m_window->isAncestorOf(widget))
            return false;
        if (event->type() == QEvent::Paint)
            ++paints;
        else if (event->type() == QEvent::UpdateRequest && widget == m_window)
            ++updateRequests;
        else if (event->type() == QEvent::Show && widget == m_window)
            ++shows;
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

class tst_BatchRendering : public QObject
{
    Q_OBJECT

private slots:
    void usesAPlatformWithoutFonts();
    void modalDialogRunsUnpainted();
    void updatesPaintNothing();
    void grabStillRenders();
};

void tst_BatchRendering::usesAPlatformWithoutFonts()
{
    if (QGuiApplication::platformName() != QLatin1String("minimal"))
        QSKIP("the minimal platform plug-in is not installed; batch runs use offscreen");
    // No font configuration was read: the platform offers no font families.
    QVERIFY(QFontDatabase().families().isEmpty());
}

void tst_BatchRendering::modalDialogRunsUnpainted()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("a label"), &dialog));
    PaintWatch watch(&dialog);
    bool visibleWhileRunning = false;
    // Accepted from its own event loop once every event queued by showing it
    // has been handled (the repaint request among them).
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            visibleWhileRunning = dialog.isVisible();
            dialog.accept();
        });
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(visibleWhileRunning);
    QCOMPARE(watch.shows, 1);
    QCOMPARE(watch.paints, 0);
}

void tst_BatchRendering::updatesPaintNothing()
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("before"), &window);
    PaintWatch watch(&window);
    window.show();
    QVERIFY(window.isVisible());
    // Showing asks for a repaint; the request is dropped.
    QTRY_VERIFY(watch.updateRequests > 0);
    label->setText(QStringLiteral("after"));
    window.update();
    label->repaint();
    // Whatever those queued, window system events included, is handled here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(watch.paints, 0);
    QCOMPARE(label->text(), QStringLiteral("after"));
}

void tst_BatchRendering::grabStillRenders()
{
    QWidget window;
    window.resize(40, 30);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    PaintWatch watch(&window);
    window.show();
    const QImage image = window.grab().toImage();
    QCOMPARE(image.size(), QSize(40, 30));
    QCOMPARE(image.pixelColor(20, 15), QColor(Qt::red));
    QVERIFY(watch.paints > 0);
}

int main(int argc, char** argv)
{
    IPGen::renderNothingInBatch();
    QApplication app(argc, argv);
    tst_BatchRendering test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_batchrendering.moc"
