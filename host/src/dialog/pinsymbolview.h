#pragma once

#include "utils/pinfigure.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace IPCore {

// The pin symbol of a module: a box with the module name in its body, the
// left-side rows on its left edge and the right-side rows on its right edge,
// each side in list order. Buses are drawn heavier than single pins and carry
// a slash, outputs end in an arrow pointing away from the body, and a row with
// an empty name is a gap.
class PinSymbolView : public QWidget
{
    Q_OBJECT
public:
    explicit PinSymbolView(QWidget* parent = nullptr);

    void setPins(const QList<Utils::PinFigure>& pins);
    QList<Utils::PinFigure> pins() const { return m_pins; }

    void setModuleName(const QString& name);
    QString moduleName() const { return m_moduleName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Geometry {
        int rowHeight;
        int pinLength;
        int leftText;   // widest left-side name
        int rightText;  // widest right-side name
        int bodyWidth;
        int bodyHeight;
        int rows;       // rows of the taller side
    };
    Geometry geometry() const;
    QList<Utils::PinFigure> side(Qt::AlignmentFlag which) const;

    QList<Utils::PinFigure> m_pins;
    QString m_moduleName;
};

} // namespace IPCore
