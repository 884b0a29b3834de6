#include "ipcore/ipcorefunctions.h"

#include "host/messages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Catalogue files (".ipspec") are JSON objects. Nested objects are flattened
// into dotted keys, so {"ipcore": {"doc": {"summary": "x"}}} gives the key
// "ipcore.doc.summary". Arrays become QVariantLists (of texts, numbers, ...),
// numbers stay numbers, booleans stay booleans, null becomes an invalid QVariant.

namespace IPCore {

namespace {

void flatten(const QJsonObject& obj, const QString& prefix, QMap<QString, QVariant>& out)
{
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out);
        else
            out.insert(key, it.value().toVariant());
    }
}

} // namespace

QMap<QString, QVariant> processIPInfoSpec(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("%1: cannot read the catalogue: %2").arg(path, file.errorString()));
        return {};
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError) {
        Host::error(QStringLiteral("%1: offset %2: %3").arg(path).arg(err.offset).arg(err.errorString()));
        return {};
    }
    if (!doc.isObject()) {
        Host::error(QStringLiteral("%1: offset 0: the catalogue must be a JSON object").arg(path));
        return {};
    }
    QMap<QString, QVariant> map;
    flatten(doc.object(), QString(), map);
    return map;
}

bool checkCommonInfo(const QMap<QString, QVariant>& info)
{
    const char* const required[] = {"ipcore.id", "ipcore.name", "ipcore.category"};
    for (const char* key : required) {
        const QVariant v = info.value(QLatin1String(key));
        const bool empty = v.type() == QVariant::List || v.type() == QVariant::StringList
                               ? v.toStringList().join(QString()).trimmed().isEmpty()
                               : v.toString().trimmed().isEmpty();
        if (empty) {
            Host::error(QStringLiteral("IP catalogue: \"%1\" is missing or empty")
                            .arg(QLatin1String(key)));
            return false;
        }
    }
    return true;
}

} // namespace IPCore
