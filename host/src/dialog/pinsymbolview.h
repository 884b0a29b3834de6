#pragma once

#include "host/host_global.h"
#include "utils/pinfigure.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

namespace IPCore {

// The pin symbol of a module: a box with the module name in its body, the
// left-side rows on its left edge and the right-side rows on its right edge,
// each side in list order. Buses are drawn heavier than single pins and carry
// a slash, outputs end in an arrow pointing away from the body, and a row with
// an empty name is a gap.
//
// The symbol's width does not follow its texts: it asks for room for usual
// names and fits its texts into the width it gets, cutting a name that does
// not fit with an ellipsis; the tooltip over a cut name shows it whole.
class HOST_EXPORT PinSymbolView : public QWidget
{
    Q_OBJECT
public:
    explicit PinSymbolView(QWidget* parent = nullptr);

    void setPins(const QList<Utils::PinFigure>& pins);
    QList<Utils::PinFigure> pins() const { return m_pins; }

    void setModuleName(const QString& name);
    QString moduleName() const { return m_moduleName; }

    // A text as drawn: where, what is shown, and the whole text.
    struct Label {
        QRect rect;
        QString shown;
        QString full;
        bool isCut() const { return shown != full; }
    };
    // The module name and the pin names as they are drawn at the current size.
    QVector<Label> labels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        Utils::PinFigure pin;
        int y;       // centre line
        bool right;
        Label label;
    };
    struct Layout {
        QRect body;
        int pinLength;
        Label title;
        QVector<Row> rows;  // gaps left out
    };
    // Text widths in the current font. Measuring a text shapes it, which
    // costs more than drawing the rest of the symbol, so each width is
    // measured once, when it is first needed after its text or the font
    // changed; -1 until then.
    struct Widths {
        QVector<int> pins;   // one per pin, as textWidth() gives it
        int title = -1;      // the module name, bold
        int typical = -1;    // the texts sizeHint() asks room for
        int shortest = -1;   // the texts minimumSizeHint() asks room for
    };
    Layout layout() const;
    int rowCount() const;
    int widthFor(int textWidth) const;
    const Widths& widths() const;

    QList<Utils::PinFigure> m_pins;
    QString m_moduleName;
    mutable Widths m_widths;
};

} // namespace IPCore
