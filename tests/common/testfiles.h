#pragma once

// Whole files for test fixtures: read and written in one go.

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes, or `missing` when it cannot be read.
inline QByteArray readFile(const QString& path, const QByteArray& missing = QByteArray())
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : missing;
}

// Writes `content` as the whole file; false when any of it was not written.
inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(content) == content.size() && file.flush();
}
