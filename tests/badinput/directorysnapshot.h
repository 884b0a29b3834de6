#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Every file below a directory with its content, to show afterwards that a
// run created, changed or removed nothing.
class DirectorySnapshot
{
public:
    explicit DirectorySnapshot(const QString& dir);

    // What differs from `before`, one line per file ("created: x", "changed: x",
    // "removed: x"), sorted; paths relative to the directory. Files named in
    // `allowed` may differ.
    QStringList differencesFrom(const DirectorySnapshot& before,
                                const QStringList& allowed = {}) const;

private:
    QMap<QString, QByteArray> m_files; // relative path -> content
};
