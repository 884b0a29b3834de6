#include "pinsymbolview.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace IPCore {

namespace {

constexpr int margin = 8;        // around the whole symbol
constexpr int textGap = 6;       // between the edge of the body and a pin name
constexpr int nameGap = 16;      // between the pin names and the module name
constexpr qreal singleWidth = 1.0;
constexpr qreal busWidth = 3.5;

bool isRight(const Utils::PinFigure& pin)
{
    return pin.side() == Qt::AlignRight;
}

} // namespace

PinSymbolView::PinSymbolView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void PinSymbolView::setPins(const QList<Utils::PinFigure>& pins)
{
    m_pins = pins;
    updateGeometry();
    update();
}

void PinSymbolView::setModuleName(const QString& name)
{
    if (name == m_moduleName)
        return;
    m_moduleName = name;
    updateGeometry();
    update();
}

QList<Utils::PinFigure> PinSymbolView::side(Qt::AlignmentFlag which) const
{
    QList<Utils::PinFigure> rows;
    for (const Utils::PinFigure& pin : m_pins)
        if (isRight(pin) == (which == Qt::AlignRight))
            rows.append(pin);
    return rows;
}

PinSymbolView::Geometry PinSymbolView::geometry() const
{
    const QFontMetrics fm(font());
    Geometry g;
    g.rowHeight = fm.height() + 6;
    g.pinLength = std::max(24, fm.height() * 2);
    g.leftText = 0;
    g.rightText = 0;
    int left = 0;
    int right = 0;
    for (const Utils::PinFigure& pin : m_pins) {
        const int w = fm.horizontalAdvance(pin.name());
        if (isRight(pin)) {
            g.rightText = std::max(g.rightText, w);
            ++right;
        } else {
            g.leftText = std::max(g.leftText, w);
            ++left;
        }
    }
    g.rows = std::max({left, right, 1});
    const QFont bold = [this] { QFont f = font(); f.setBold(true); return f; }();
    const int title = QFontMetrics(bold).horizontalAdvance(m_moduleName);
    g.bodyWidth = 2 * textGap + g.leftText + g.rightText + title + 2 * nameGap;
    g.bodyHeight = g.rows * g.rowHeight + g.rowHeight;  // half a row above and below
    return g;
}

QSize PinSymbolView::sizeHint() const
{
    const Geometry g = geometry();
    return QSize(2 * margin + 2 * g.pinLength + g.bodyWidth, 2 * margin + g.bodyHeight);
}

QSize PinSymbolView::minimumSizeHint() const
{
    return sizeHint();
}

void PinSymbolView::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Centre the symbol in the widget.
    const QSize hint = sizeHint();
    const int x0 = std::max(0, (width() - hint.width()) / 2) + margin + g.pinLength;
    const int y0 = std::max(0, (height() - hint.height()) / 2) + margin;
    const QRect body(x0, y0, g.bodyWidth, g.bodyHeight);

    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(palette().color(QPalette::Window));
    p.drawRect(body);

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // The name sits between the two columns of pin names.
    const QRect title(body.left() + textGap + g.leftText + nameGap, body.top(),
                      g.bodyWidth - 2 * (textGap + nameGap) - g.leftText - g.rightText,
                      body.height());
    p.drawText(title, Qt::AlignCenter, m_moduleName);
    p.setFont(font());

    const auto drawSide = [&](const QList<Utils::PinFigure>& rows, bool right) {
        const int edge = right ? body.right() : body.left();
        const int outer = right ? edge + g.pinLength : edge - g.pinLength;
        for (int i = 0; i < rows.size(); ++i) {
            const Utils::PinFigure& pin = rows.at(i);
            if (pin.name().isEmpty())
                continue;  // a gap
            const int y = y0 + g.rowHeight + i * g.rowHeight;
            p.setPen(QPen(ink, pin.isBus() ? busWidth : singleWidth, Qt::SolidLine,
                          Qt::FlatCap));
            p.drawLine(QPointF(outer, y), QPointF(edge, y));
            if (pin.isBus()) {
                // The bus slash across the line.
                const qreal mid = (outer + edge) / 2.0;
                p.setPen(QPen(ink, singleWidth));
                p.drawLine(QPointF(mid - 4, y + 5), QPointF(mid + 4, y - 5));
            }
            if (pin.direction() == 1) {
                // An output: an arrow at the outer end pointing away from the body.
                const qreal dir = right ? 1.0 : -1.0;
                QPolygonF arrow;
                arrow << QPointF(outer + dir * 2, y) << QPointF(outer - dir * 7, y - 5)
                      << QPointF(outer - dir * 7, y + 5);
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawPolygon(arrow);
                p.setBrush(Qt::NoBrush);
            }
            p.setPen(ink);
            const QRect text = right
                ? QRect(edge - textGap - g.rightText, y - g.rowHeight / 2, g.rightText,
                        g.rowHeight)
                : QRect(edge + textGap, y - g.rowHeight / 2, g.leftText, g.rowHeight);
            p.drawText(text, Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft),
                       pin.name());
        }
    };
    drawSide(side(Qt::AlignLeft), false);
    drawSide(side(Qt::AlignRight), true);
}

} // namespace IPCore
