#include "ipcore/modulegendialog.h"
#include "pinsymbolview.h"
#include "utils/pinfigure.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

using Utils::PinFigure;
using Pins = QList<PinFigure>;

// The pin symbol as the base dialog shows it: rows, weights, sides and gaps,
// checked on rendered images of the view.
class tst_PinSymbolView : public QObject
{
    Q_OBJECT
private slots:
    void rowsAreReplaced();
    void busIsHeavierThanSinglePin();
    void outputIsMarked();
    void rowsStandOnTheirSide();
    void gapsTakeARowAndDrawNothing();
    void moduleNameInTheBody();
    void sizeFollowsTheRows();
    void longNamesAreCut_data();
    void longNamesAreCut();
    void textsFollowTheFont();

private:
    static QWidget* view(IPCore::ModuleGenDialog& dlg)
    {
        return dlg.findChild<QWidget*>(QStringLiteral("pinSymbolView"));
    }
    // Renders rows at a fixed size, so that two renderings can be compared. The
    // view is taken out of its scroll area, which would size it otherwise.
    static QImage render(const Pins& pins, const QString& module = QString(),
                         QSize size = QSize(400, 200))
    {
        std::unique_ptr<QWidget> v;
        {
            IPCore::ModuleGenDialog dlg;
            dlg.uiSetModuleName(module);
            dlg.uiSetFigurePins(pins);
            v.reset(view(dlg));
            v->setParent(nullptr);
        }
        v->resize(size);
        return v->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int firstInkColumn(const QImage& img)
    {
        for (int x = 0; x < img.width(); ++x)
            if (ink(img, x, x + 1) > 0)
                return x;
        return -1;
    }
    static int lastInkColumn(const QImage& img)
    {
        for (int x = img.width() - 1; x >= 0; --x)
            if (ink(img, x, x + 1) > 0)
                return x;
        return -1;
    }
    // Dark pixels in the columns [x0, x1).
    static int ink(const QImage& img, int x0 = 0, int x1 = -1)
    {
        if (x1 < 0)
            x1 = img.width();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    }
};

void tst_PinSymbolView::rowsAreReplaced()
{
    IPCore::ModuleGenDialog dlg;
    QVERIFY(view(dlg));
    QVERIFY(dlg.figurePins().isEmpty());
    const Pins first{PinFigure("din[7:0]", 0, true, Qt::AlignLeft),
                     PinFigure("", 0, false, Qt::AlignLeft),
                     PinFigure("dout[7:0]", 1, true, Qt::AlignRight)};
    dlg.uiSetFigurePins(first);
    QCOMPARE(dlg.figurePins(), first);
    const Pins second{PinFigure("clk", 0, false, Qt::AlignLeft)};
    dlg.uiSetFigurePins(second);
    QCOMPARE(dlg.figurePins(), second);
    dlg.uiSetFigurePins({});
    QVERIFY(dlg.figurePins().isEmpty());
}

void tst_PinSymbolView::busIsHeavierThanSinglePin()
{
    const QImage single = render({PinFigure("data", 0, false, Qt::AlignLeft)});
    const QImage bus = render({PinFigure("data", 0, true, Qt::AlignLeft)});
    QVERIFY(single != bus);
    QVERIFY2(ink(bus) > ink(single), qPrintable(QString("%1 %2").arg(ink(bus)).arg(ink(single))));
}

void tst_PinSymbolView::outputIsMarked()
{
    const QImage in = render({PinFigure("q", 0, false, Qt::AlignRight)});
    const QImage out = render({PinFigure("q", 1, false, Qt::AlignRight)});
    QVERIFY(in != out);
    QVERIFY(ink(out) > ink(in));
}

void tst_PinSymbolView::rowsStandOnTheirSide()
{
    // Both symbols have the same body; only the side of the pin differs.
    const QImage left = render({PinFigure("a", 0, true, Qt::AlignLeft)});
    const QImage right = render({PinFigure("a", 0, true, Qt::AlignRight)});
    const int bodyLeft = firstInkColumn(right);
    const int bodyRight = lastInkColumn(left);
    QVERIFY(bodyLeft < bodyRight);
    QVERIFY(firstInkColumn(left) < bodyLeft - 10);
    QVERIFY(lastInkColumn(right) > bodyRight + 10);
}

void tst_PinSymbolView::gapsTakeARowAndDrawNothing()
{
    IPCore::ModuleGenDialog dlg;
    QWidget* v = view(dlg);
    dlg.uiSetFigurePins({PinFigure("a", 0, false, Qt::AlignLeft),
                         PinFigure("b", 0, false, Qt::AlignLeft)});
    const int twoRows = v->sizeHint().height();
    dlg.uiSetFigurePins({PinFigure("a", 0, false, Qt::AlignLeft),
                         PinFigure("", 0, false, Qt::AlignLeft),
                         PinFigure("b", 0, false, Qt::AlignLeft)});
    QVERIFY(v->sizeHint().height() > twoRows);

    // A side of gaps has no pins: only the body is drawn.
    const QImage gaps = render({PinFigure("", 0, false, Qt::AlignLeft),
                                PinFigure("", 0, false, Qt::AlignRight)});
    const QImage body = render({});
    QCOMPARE(ink(gaps), ink(body));
    // Each side stacks its own rows in list order: rows of the other side in
    // between take no place, a gap on the same side does.
    const PinFigure a("a", 0, false, Qt::AlignLeft), b("b", 0, false, Qt::AlignLeft),
        x("x", 0, false, Qt::AlignRight), gap("", 0, false, Qt::AlignLeft);
    const QImage interleaved = render({a, x, b});
    QCOMPARE(interleaved, render({a, b, x}));
    QVERIFY(interleaved != render({a, gap, b, x}));
    QVERIFY(interleaved != render({b, a, x}));
}

void tst_PinSymbolView::moduleNameInTheBody()
{
    const Pins pins{PinFigure("a", 0, false, Qt::AlignLeft),
                    PinFigure("b", 0, false, Qt::AlignRight)};
    const QImage unnamed = render(pins);
    const QImage named = render(pins, "my_ram");
    QVERIFY(ink(named, 150, 250) > ink(unnamed, 150, 250));

    // The name follows the user's typing, but the symbol's size does not.
    IPCore::ModuleGenDialog dlg;
    dlg.uiSetFigurePins(pins);
    QWidget* v = view(dlg);
    const QSize before = v->sizeHint();
    dlg.findChild<QLineEdit*>("editModuleName")->setText(QString(64, 'm'));
    QCOMPARE(v->sizeHint(), before);
    QCOMPARE(static_cast<IPCore::PinSymbolView*>(v)->moduleName(), QString(64, 'm'));
}

void tst_PinSymbolView::sizeFollowsTheRows()
{
    IPCore::ModuleGenDialog dlg;
    QWidget* v = view(dlg);
    dlg.uiSetFigurePins({PinFigure("din[0:0]", 0, true, Qt::AlignLeft)});
    const QSize small = v->sizeHint();
    dlg.uiSetFigurePins({PinFigure("din[2147483646:0]", 0, true, Qt::AlignLeft),
                         PinFigure("", 0, false, Qt::AlignLeft),
                         PinFigure("dout[2147483646:0]", 1, true, Qt::AlignRight)});
    // More rows make it taller; longer names do not make it wider.
    QCOMPARE(v->sizeHint().width(), small.width());
    QVERIFY(v->sizeHint().height() > small.height());
    QVERIFY(v->minimumSizeHint().width() <= v->sizeHint().width());
}

void tst_PinSymbolView::longNamesAreCut_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("cut");
    const QString wide = "din[2147483646:0]";
    const QString out = "dout[2147483646:0]";
    const QString longName(64, 'm');
    QTest::newRow("all fit when wide") << "ram" << wide << out << 900 << QStringList();
    QTest::newRow("short names at the hint") << "ram" << "din[7:0]" << "dout[7:0]" << 0
                                             << QStringList();
    QTest::newRow("largest widths, long name, at the hint") << longName << wide << out << 0
                                                            << QStringList{longName, wide, out};
    QTest::newRow("long module name at the hint") << longName << "din[7:0]" << "dout[7:0]" << 0
                                                  << QStringList{longName};
    QTest::newRow("everything long, narrow") << longName << wide << out << -1
                                             << QStringList{longName, wide, out};
}

// Texts that do not fit are cut with an ellipsis, drawn inside the widget, and
// their tooltips show them whole; texts that fit are not cut.
void tst_PinSymbolView::longNamesAreCut()
{
    QFETCH(QString, module);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, width);  // 0: the size hint; -1: the minimum size hint
    QFETCH(QStringList, cut);

    IPCore::PinSymbolView v;
    v.setModuleName(module);
    v.setPins({PinFigure(left, 0, true, Qt::AlignLeft), PinFigure(right, 1, true, Qt::AlignRight)});
    const int w = width > 0    ? width
                  : width == 0 ? v.sizeHint().width()
                               : v.minimumSizeHint().width();
    v.resize(w, v.sizeHint().height());

    QStringList cutNow;
    for (const IPCore::PinSymbolView::Label& label : v.labels()) {
        QVERIFY(QRect(QPoint(0, 0), v.size()).contains(label.rect));
        QFont font = v.font();
        font.setBold(label.full == module);
        QVERIFY(QFontMetrics(font).horizontalAdvance(label.shown) <= label.rect.width());
        if (!label.isCut())
            continue;
        cutNow << label.full;
        QVERIFY(label.shown.contains(QChar(0x2026)));
        QHelpEvent help(QEvent::ToolTip, label.rect.center(), v.mapToGlobal(label.rect.center()));
        QApplication::sendEvent(&v, &help);
        QCOMPARE(QToolTip::text(), label.full);
    }
    std::sort(cutNow.begin(), cutNow.end());
    std::sort(cut.begin(), cut.end());
    QCOMPARE(cutNow, cut);

    // All of it is painted inside the widget.
    const QImage img = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(ink(img) > 0);
    QCOMPARE(ink(img, 0, 4), 0);
    QCOMPARE(ink(img, img.width() - 4), 0);
}

// Names are measured in the font the symbol has when it draws them: after a
// larger font, a name that fitted before is cut to fit again.
void tst_PinSymbolView::textsFollowTheFont()
{
    IPCore::PinSymbolView v;
    v.setModuleName("rsdp_ram");
    v.setPins({PinFigure("din[31:0]", 0, true, Qt::AlignLeft),
               PinFigure("dout[31:0]", 1, true, Qt::AlignRight)});
    v.resize(v.sizeHint());
    for (const IPCore::PinSymbolView::Label& label : v.labels())
        QVERIFY(!label.isCut());
    const QSize small = v.sizeHint();

    QFont big = v.font();
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 3);
    else
        big.setPixelSize(big.pixelSize() * 3);
    v.setFont(big);
    QVERIFY(v.sizeHint().width() > small.width());
    QStringList cut;
    for (const IPCore::PinSymbolView::Label& label : v.labels()) {
        QFont font = big;
        font.setBold(label.full == v.moduleName());
        QVERIFY2(QFontMetrics(font).horizontalAdvance(label.shown) <= label.rect.width(),
                 qPrintable(label.shown));
        if (label.isCut())
            cut << label.full;
    }
    QVERIFY(!cut.isEmpty());
}

QTEST_MAIN(tst_PinSymbolView)
#include "tst_pinsymbolview.moc"
