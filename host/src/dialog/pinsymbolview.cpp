#include "pinsymbolview.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace IPCore {

namespace {

constexpr int margin = 8;        // around the whole symbol
constexpr int textGap = 6;       // between the edge of the body and a pin name
constexpr int nameGap = 16;      // between the pin names and the module name
constexpr qreal singleWidth = 1.0;
constexpr qreal busWidth = 3.5;

// The texts the symbol asks room for: pin names and a module name of usual
// length, and at the least those of a small memory (the dialog opens at its
// minimum size on most screens). Longer ones are cut to fit, so the symbol's
// size never follows them.
const char typicalPin[] = "dout[1023:0]";
const char typicalModule[] = "rsdp_ram_4kx32";
const char shortestPin[] = "dout[31:0]";
const char shortestModule[] = "rsdp_ram";

// A text's width rounded up, so that a text given its own width is not cut.
int textWidth(const QFont& font, const QString& text)
{
    return text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

bool isRight(const Utils::PinFigure& pin)
{
    return pin.side() == Qt::AlignRight;
}

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// Splits the room between the two pin columns and the module name: each gets
// what it needs when all fit; otherwise the pin columns get at most 3/8 each
// and the name what is left, and room one of them does not need goes to the others.
void share(int room, int& left, int& right, int& title)
{
    if (left + right + title <= room)
        return;
    const int cap = room * 3 / 8;
    int l = std::min(left, cap);
    int r = std::min(right, cap);
    int t = std::min(title, std::max(0, room - l - r));
    int spare = room - l - r - t;
    const int moreLeft = std::min(spare, left - l);
    l += moreLeft;
    spare -= moreLeft;
    r += std::min(spare, right - r);
    left = l;
    right = r;
    title = t;
}

} // namespace

PinSymbolView::PinSymbolView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void PinSymbolView::setPins(const QList<Utils::PinFigure>& pins)
{
    m_pins = pins;
    m_widths.pins.clear();
    updateGeometry();
    update();
}

void PinSymbolView::setModuleName(const QString& name)
{
    if (name == m_moduleName)
        return;
    m_moduleName = name;
    m_widths.title = -1;
    update();
}

const PinSymbolView::Widths& PinSymbolView::widths() const
{
    Widths& w = m_widths;
    if (w.pins.size() != m_pins.size()) {
        w.pins.clear();
        w.pins.reserve(m_pins.size());
        for (const Utils::PinFigure& pin : m_pins)
            w.pins.append(textWidth(font(), pin.name()));
    }
    if (w.title < 0)
        w.title = textWidth(boldOf(font()), m_moduleName);
    if (w.typical < 0 || w.shortest < 0) {
        const QFontMetrics fm(font());
        const QFontMetrics boldFm(boldOf(font()));
        w.typical = 2 * fm.horizontalAdvance(QLatin1String(typicalPin))
                    + boldFm.horizontalAdvance(QLatin1String(typicalModule));
        w.shortest = 2 * fm.horizontalAdvance(QLatin1String(shortestPin))
                     + boldFm.horizontalAdvance(QLatin1String(shortestModule));
    }
    return w;
}

void PinSymbolView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_widths = Widths();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

int PinSymbolView::rowCount() const
{
    int left = 0;
    int right = 0;
    for (const Utils::PinFigure& pin : m_pins)
        ++(isRight(pin) ? right : left);
    return std::max({left, right, 1});
}

int PinSymbolView::widthFor(int textWidth) const
{
    const int pinLength = std::max(24, fontMetrics().height() * 2);
    return 2 * margin + 2 * pinLength + 2 * textGap + 2 * nameGap + textWidth;
}

QSize PinSymbolView::sizeHint() const
{
    const int rowHeight = fontMetrics().height() + 6;
    return QSize(widthFor(widths().typical), 2 * margin + (rowCount() + 1) * rowHeight);
}

QSize PinSymbolView::minimumSizeHint() const
{
    return QSize(widthFor(widths().shortest), sizeHint().height());
}

PinSymbolView::Layout PinSymbolView::layout() const
{
    const QFontMetrics fm(font());
    const QFontMetrics boldFm(boldOf(font()));
    const int rowHeight = fm.height() + 6;
    Layout g;
    g.pinLength = std::max(24, fm.height() * 2);

    const Widths& widths = this->widths();
    int leftText = 0;
    int rightText = 0;
    for (int i = 0; i < m_pins.size(); ++i) {
        int& column = isRight(m_pins.at(i)) ? rightText : leftText;
        column = std::max(column, widths.pins.at(i));
    }
    int titleText = widths.title;
    const int room = std::max(0, width() - widthFor(0));
    share(room, leftText, rightText, titleText);

    // The body as wide as its texts need, centred in the widget.
    const int bodyWidth = 2 * textGap + 2 * nameGap + leftText + rightText + titleText;
    const int bodyHeight = (rowCount() + 1) * rowHeight;  // half a row above and below
    const int x0 = std::max(margin + g.pinLength,
                            (width() - bodyWidth) / 2);
    const int y0 = std::max(margin, (height() - bodyHeight) / 2);
    g.body = QRect(x0, y0, bodyWidth, bodyHeight);

    // The name sits between the two columns of pin names.
    const QRect titleRect(g.body.left() + textGap + leftText + nameGap, g.body.top(),
                          titleText, g.body.height());
    // A text given at least its own width is shown whole; only a narrower
    // one needs cutting.
    g.title = Label{titleRect,
                    titleText >= widths.title
                        ? m_moduleName
                        : boldFm.elidedText(m_moduleName, Qt::ElideRight, titleText),
                    m_moduleName};

    int leftRow = 0;
    int rightRow = 0;
    for (int i = 0; i < m_pins.size(); ++i) {
        const Utils::PinFigure& pin = m_pins.at(i);
        const bool right = isRight(pin);
        const int index = right ? rightRow++ : leftRow++;
        if (pin.name().isEmpty())
            continue;  // a gap
        const int y = y0 + rowHeight + index * rowHeight;
        const int columnWidth = right ? rightText : leftText;
        const QRect rect = right
            ? QRect(g.body.right() - textGap - columnWidth, y - rowHeight / 2, columnWidth,
                    rowHeight)
            : QRect(g.body.left() + textGap, y - rowHeight / 2, columnWidth, rowHeight);
        // A bus keeps both ends of its range readable: "din[21…46:0]".
        const QString shown = columnWidth >= widths.pins.at(i)
                                  ? pin.name()
                                  : fm.elidedText(pin.name(), Qt::ElideMiddle, columnWidth);
        g.rows.append(Row{pin, y, right, Label{rect, shown, pin.name()}});
    }
    return g;
}

QVector<PinSymbolView::Label> PinSymbolView::labels() const
{
    const Layout g = layout();
    QVector<Label> all{g.title};
    for (const Row& row : g.rows)
        all.append(row.label);
    return all;
}

bool PinSymbolView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        for (const Label& label : labels()) {
            if (label.isCut() && label.rect.contains(pos)) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), label.full,
                                   this, label.rect);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void PinSymbolView::paintEvent(QPaintEvent*)
{
    const Layout g = layout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(palette().color(QPalette::Window));
    p.drawRect(g.body);

    p.setFont(boldOf(font()));
    p.drawText(g.title.rect, Qt::AlignCenter, g.title.shown);
    p.setFont(font());

    for (const Row& row : g.rows) {
        const int edge = row.right ? g.body.right() : g.body.left();
        const int outer = row.right ? edge + g.pinLength : edge - g.pinLength;
        const int y = row.y;
        p.setPen(QPen(ink, row.pin.isBus() ? busWidth : singleWidth, Qt::SolidLine,
                      Qt::FlatCap));
        p.drawLine(QPointF(outer, y), QPointF(edge, y));
        if (row.pin.isBus()) {
            // The bus slash across the line.
            const qreal mid = (outer + edge) / 2.0;
            p.setPen(QPen(ink, singleWidth));
            p.drawLine(QPointF(mid - 4, y + 5), QPointF(mid + 4, y - 5));
        }
        if (row.pin.direction() == 1) {
            // An output: an arrow at the outer end pointing away from the body.
            const qreal dir = row.right ? 1.0 : -1.0;
            QPolygonF arrow;
            arrow << QPointF(outer + dir * 2, y) << QPointF(outer - dir * 7, y - 5)
                  << QPointF(outer - dir * 7, y + 5);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(arrow);
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(ink);
        p.drawText(row.label.rect,
                   Qt::AlignVCenter | (row.right ? Qt::AlignRight : Qt::AlignLeft),
                   row.label.shown);
    }
}

} // namespace IPCore
