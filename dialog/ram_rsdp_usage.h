#pragma once

#include <QString>

namespace ModRsdp {

// Texts of the four resource usage labels. The constructor shows them with
// empty counts; the estimate fills in its figures. The rSDP line is rich text
// and the only coloured one.
namespace UsageText {

inline QString black() { return QStringLiteral("#000000"); }
inline QString red() { return QStringLiteral("#ff0000"); }

inline QString rsdp(const QString& colour, const QString& count)
{
    return QStringLiteral("<span style=\"color:%1;\">rSDP Usage: %2</span>").arg(colour, count);
}
inline QString dff(const QString& count) { return QStringLiteral("DFF Usage: %1").arg(count); }
inline QString lut(const QString& count) { return QStringLiteral("LUT Usage: %1").arg(count); }
inline QString mux(const QString& count) { return QStringLiteral("MUX Usage: %1").arg(count); }

} // namespace UsageText
} // namespace ModRsdp
