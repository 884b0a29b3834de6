#include "yosysmemlib.h"

#include <QStringList>

#include <algorithm>

namespace YosysMemlib {

namespace {

// A block costs far more than any multiplexer or decoder Yosys could save
// (its mux and demux scores weigh 0.5 per bit), so Yosys picks the fewest
// blocks first, as the estimator does. Yosys adds up the costs of a candidate
// layout in a 32-bit int, and it weighs candidates of many more blocks than
// the device holds (a 512 x 5120 memory in 1-bit slices: 5120 blocks): at
// this cost, candidates up to 200000 blocks stay below 2^31.
constexpr int kBlockCost = 10000;

QString widthList(const std::vector<int>& widths)
{
    QStringList parts;
    for (int w : widths)
        parts << QString::number(w);
    return parts.join(QLatin1Char(' '));
}

// Yosys accepts a port width list only as a contiguous run of `widths`.
bool isContiguousRun(const std::vector<int>& part, const std::vector<int>& all)
{
    if (part.empty())
        return false;
    const auto first = std::find(all.begin(), all.end(), part.front());
    if (first == all.end() || std::size_t(all.end() - first) < part.size())
        return false;
    return std::equal(part.begin(), part.end(), first);
}

} // namespace

QString cellName(const rsdp::DeviceFamily& family)
{
    return QStringLiteral("$__RSDP_%1_").arg(QString::fromStdString(family.name).toUpper());
}

QString libraryFor(const rsdp::DeviceFamily& family, QString& why)
{
    const rsdp::BlockModel& b = family.block;
    const QString name = QString::fromStdString(family.name);
    if (!b.hasBlocks()) {
        why = QStringLiteral("family %1 has no rSDP blocks").arg(name);
        return {};
    }
    if (!isContiguousRun(b.writeWidths, b.widths) || !isContiguousRun(b.readWidths, b.widths)) {
        why = QStringLiteral("family %1: writeWidths and readWidths must be contiguous runs of "
                             "widths for a Yosys library").arg(name);
        return {};
    }
    QStringList lines;
    lines << QStringLiteral("# rSDP block of family %1, from the device catalogue.").arg(name)
          << QStringLiteral("ram block %1 {").arg(cellName(family))
          << QStringLiteral("    abits %1;").arg(b.addressBits)
          << QStringLiteral("    widths %1 per_port;").arg(widthList(b.widths))
          << QStringLiteral("    cost %1;").arg(kBlockCost)
          << QStringLiteral("    init any;")
          << QStringLiteral("    port sw \"W\" {")
          << QStringLiteral("        width %1;").arg(widthList(b.writeWidths))
          << QStringLiteral("        clock posedge;")
          << QStringLiteral("        clken;")
          << QStringLiteral("    }")
          << QStringLiteral("    port sr \"R\" {")
          << QStringLiteral("        width %1;").arg(widthList(b.readWidths))
          << QStringLiteral("        clock posedge;")
          << QStringLiteral("        clken;")
          << QStringLiteral("        rdsrst zero ungated;")
          << QStringLiteral("        rdarst zero;")
          << QStringLiteral("        rdinit zero;")
          << QStringLiteral("    }")
          << QStringLiteral("}");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace YosysMemlib
