#include "ram_rsdp_dialog.h"
#include "ram_rsdp_usage.h"

#include "ui_ram_rsdp_config.h"

#include "dev/devicearg.h"
#include "ipcore/ipcorefunctions.h"

#include <QMessageBox>

namespace ModRsdp {

namespace {
// Port A and port B must hold the same number of bits. Each product can reach
// about 4.6e18, so both are formed in 64 bits.
bool sameCapacity(int depthA, int widthA, int depthB, int widthB)
{
    return qint64(depthA) * widthA == qint64(depthB) * widthB;
}

// widthA / widthB is 2^k for a whole k (of either sign): the larger width is
// an exact multiple of the smaller one, by a power of two.
bool ratioIsPowerOfTwo(int widthA, int widthB)
{
    const int larger = qMax(widthA, widthB);
    const int smaller = qMin(widthA, widthB);
    if (larger % smaller != 0)
        return false;
    const int quotient = larger / smaller;
    return (quotient & (quotient - 1)) == 0;
}

// True when numerator / denominator is greater than 32, compared exactly.
bool ratioAbove32(int numerator, int denominator)
{
    return qint64(numerator) > 32 * qint64(denominator);
}
} // namespace

bool Ram_Rsdp_Dialog::calculateResourcesUsage()
{
    const int depthA = ui->spinBoxDepthA->value();
    const int depthB = ui->spinBoxDepthB->value();
    const int widthA = ui->spinBoxWidthA->value();
    const int widthB = ui->spinBoxWidthB->value();

    const auto fail = [this](const QString& text) {
        QMessageBox::warning(this, QStringLiteral("Error"), text, QMessageBox::Ok,
                             QMessageBox::Ok);
        return false;
    };

    if (!sameCapacity(depthA, widthA, depthB, widthB))
        return fail(QStringLiteral("The product (Address Depth * Data Width) of the port A "
                                   "and port B must be equal."));
    if (!ratioIsPowerOfTwo(widthA, widthB))
        return fail(QStringLiteral("The ratio of two ports' Data Width must be a power of 2."));
    if (ratioAbove32(widthA, widthB) || ratioAbove32(widthB, widthA))
        return fail(
            QStringLiteral("The ratio of two ports' Data Width cannot be greater than 32."));

    const bool pipeline = ui->comBoxReadMode->currentIndex() != 0;
    const IPCore::numRecord usage = IPCore::calSdp(device().device().toStdString(), depthA,
                                                   widthA, depthB, widthB, pipeline, 0, false,
                                                   false);

    const QString colour = usage.hasError ? UsageText::red() : UsageText::black();
    ui->labelUBsram->setText(UsageText::rsdp(colour, QString::number(usage.rsdpCount)));
    ui->labelUDff->setText(UsageText::dff(QString::number(usage.dffCount)));
    ui->labelULut->setText(UsageText::lut(QString::number(usage.lutCount)));
    ui->labelUMux->setText(UsageText::mux(QString::number(usage.muxCount)));

    if (usage.hasError)
        return fail(QString::fromStdString(usage.message));
    return true;
}

} // namespace ModRsdp
