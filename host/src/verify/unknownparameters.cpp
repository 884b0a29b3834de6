/*
 * Walks the cells of one module in a Yosys JSON netlist and stops at the first parameter whose
 * value holds an x or z digit.
 */
#include "unknownparameters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Host {

QString unknownParameter(const QByteArray& netlistJson, const QString& moduleName)
{
    // JSON that does not parse, or a module name not in it, gives empty objects: the loops then
    // run zero times and the result is empty.
    const QJsonObject module = QJsonDocument::fromJson(netlistJson).object()
                                   .value(QStringLiteral("modules")).toObject()
                                   .value(moduleName).toObject();
    // write_json gives a constant as binary digits; a string that could be
    // read as one gets a space at its end.
    static const QRegularExpression unknownBits(QStringLiteral("^[01xz]*[xz][01xz]*$"));
    const QJsonObject cells = module.value(QStringLiteral("cells")).toObject();
    for (auto c = cells.begin(); c != cells.end(); ++c) {
        const QJsonObject cell = c.value().toObject();
        const QJsonObject parameters = cell.value(QStringLiteral("parameters")).toObject();
        for (auto p = parameters.begin(); p != parameters.end(); ++p) {
            if (p.key().startsWith(QLatin1String("INIT")))
                continue;
            // "10x1" matches; "1011" and "x " (with its space) do not, nor does a value that is no
            // JSON string, which toString() turns into an empty one.
            if (unknownBits.match(p.value().toString()).hasMatch())
                return QStringLiteral("%1 (%2): parameter %3")
                    .arg(c.key(), cell.value(QStringLiteral("type")).toString(), p.key());
        }
    }
    return QString();
}

} // namespace Host
