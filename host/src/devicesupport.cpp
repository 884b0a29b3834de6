#include "ipcore/ipcorefunctions.h"

#include "dev/devicearg.h"

#include <QRegularExpression>

// Device support: an entry names a device family or a device name, case
// insensitively, and may hold '*' wildcards ("MX*", "*"). A device that any
// unsupported entry matches is refused; otherwise an empty supported list
// admits it, and a non-empty one admits it only when one of its entries matches.

namespace IPCore {

namespace {

bool entryMatches(const QString& entry, const DEV::DeviceArg& device)
{
    const QString pattern = entry.trimmed();
    if (pattern.isEmpty())
        return false;
    QString rx = QRegularExpression::escape(pattern);
    rx.replace(QLatin1String("\\*"), QLatin1String(".*"));
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(device.family()).hasMatch() || re.match(device.device()).hasMatch();
}

bool anyMatches(const QStringList& entries, const DEV::DeviceArg& device)
{
    for (const QString& e : entries)
        if (entryMatches(e, device))
            return true;
    return false;
}

} // namespace

bool isSupported(const DEV::DeviceArg& device, const QStringList& unsupported,
                 const QStringList& supported)
{
    if (anyMatches(unsupported, device))
        return false;
    return supported.isEmpty() || anyMatches(supported, device);
}

} // namespace IPCore
