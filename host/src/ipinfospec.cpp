#include "ipcore/ipcorefunctions.h"

#include "host/inputfiles.h"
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
    Host::recordInputFile(path);
    return map;
}

bool checkCommonInfo(const QMap<QString, QVariant>& info)
{
    // Each key is checked as the core reads it: the identifier and the name
    // as texts (a list there would read as empty), the category as a list of
    // texts (a single text is a list of one).
    struct Required {
        const char* key;
        bool list;
    };
    const Required required[] = {
        {"ipcore.id", false}, {"ipcore.name", false}, {"ipcore.category", true}};
    for (const Required& r : required) {
        const QLatin1String key(r.key);
        const QVariant v = info.value(key);
        if (!r.list && (v.type() == QVariant::List || v.type() == QVariant::StringList)) {
            Host::error(QStringLiteral("IP catalogue: \"%1\" must be a text, not a list").arg(key));
            return false;
        }
        const bool empty = r.list ? v.toStringList().join(QString()).trimmed().isEmpty()
                                  : v.toString().trimmed().isEmpty();
        if (empty) {
            Host::error(QStringLiteral("IP catalogue: \"%1\" is missing or empty").arg(key));
            return false;
        }
    }
    return true;
}

} // namespace IPCore
