#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

namespace Core {

class HOST_EXPORT MimeType
{
public:
    MimeType() = default;
    MimeType(const QString& type, const QString& comment, const QStringList& patterns);

    QString type() const { return m_type; }
    bool isNull() const { return m_type.isEmpty(); }
    QStringList patterns() const { return m_patterns; }
    // File-dialog filter, e.g. "Memory Initialization File (*.mi)"; empty for a null type.
    QString filterString() const;

private:
    QString m_type;
    QString m_comment;
    QStringList m_patterns;
};

class HOST_EXPORT MimeDatabase
{
public:
    // The type, or a null MimeType when unknown.
    MimeType findByType(const QString& type) const;
};

class HOST_EXPORT IdeCore
{
public:
    static MimeDatabase* mimeDatabase();
};

} // namespace Core
