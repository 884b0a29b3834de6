/*
 * Derives the pin rows of the figure from the four port values and hands them to the base dialog.
 * This happens on each value change without checking the port rules, so the figure also follows
 * combinations that the resource check would refuse.
 */
#include "ram_rsdp_dialog.h"

#include "ui_ram_rsdp_config.h"

#include "utils/pinfigure.h"

#include <QList>
#include <QtAlgorithms>

namespace ModRsdp {

namespace {
// Address bits that select one of depth words, the smallest n with 2^n >= depth:
// the bit length of depth - 1, exact for every depth from 2 to 2147483647.
int addressWidth(int depth)
{
    // For depth 1000, 999 has 22 leading zeros in 32 bits, which leaves 10 address bits; depth
    // 1024 also gives 10, and 1025 gives 11.
    return 32 - int(qCountLeadingZeroBits(quint32(depth - 1)));
}
} // namespace

void Ram_Rsdp_Dialog::refreshFigure()
{
    const int widthA = ui->spinBoxWidthA->value();
    const int widthB = ui->spinBoxWidthB->value();
    const int addrA = addressWidth(ui->spinBoxDepthA->value());
    const int addrB = addressWidth(ui->spinBoxDepthB->value());

    // upper is the highest bit index, so a width of 8 is passed as 7 and gives din[7:0].
    const auto bus = [](const char* format, int upper) {
        return QString::fromLatin1(format).arg(QString::number(upper, 10));
    };
    const QString gap;

    QList<Utils::PinFigure> pins;
    // The third argument is true just for the four rows with a bit range; dout takes its range
    // from width B because port B reads.
    pins << Utils::PinFigure(bus("din[%1:0]", widthA - 1), 0, true, Qt::AlignLeft)
         << Utils::PinFigure(bus("ada[%1:0]", addrA - 1), 0, true, Qt::AlignLeft)
         << Utils::PinFigure(gap, 0, false, Qt::AlignLeft)
         << Utils::PinFigure(QStringLiteral("clka"), 0, false, Qt::AlignLeft)
         << Utils::PinFigure(QStringLiteral("oce"), 0, false, Qt::AlignLeft)
         << Utils::PinFigure(QStringLiteral("cea"), 0, false, Qt::AlignLeft)
         << Utils::PinFigure(QStringLiteral("reseta"), 0, false, Qt::AlignLeft)
         << Utils::PinFigure(bus("dout[%1:0]", widthB - 1), 1, true, Qt::AlignRight)
         << Utils::PinFigure(gap, 0, false, Qt::AlignLeft)
         << Utils::PinFigure(bus("adb[%1:0]", addrB - 1), 0, true, Qt::AlignRight)
         << Utils::PinFigure(gap, 0, false, Qt::AlignRight)
         << Utils::PinFigure(QStringLiteral("clkb"), 0, false, Qt::AlignRight)
         << Utils::PinFigure(QStringLiteral("ceb"), 0, false, Qt::AlignRight)
         << Utils::PinFigure(QStringLiteral("resetb"), 0, false, Qt::AlignRight);
    uiSetFigurePins(pins);
}

} // namespace ModRsdp
