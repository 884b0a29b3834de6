/*
 * Reads a directory tree into a map of contents and compares two such maps, so that a caller takes
 * one object before a run and one after it, then asks the later one what differs.
 */
#include "directorysnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

DirectorySnapshot::DirectorySnapshot(const QString& dir)
{
    const QDir root(dir);
    // Hidden and System bring in dot files and broken links. Only files are recorded, so an empty
    // directory is no difference.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An unreadable file counts by its name alone.
        m_files.insert(root.relativeFilePath(path),
                       file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
}

QStringList DirectorySnapshot::differencesFrom(const DirectorySnapshot& before,
                                               const QStringList& allowed) const
{
    // The union of both key sets: a removed file is known only to `before`, a created one only to
    // this snapshot.
    QSet<QString> names;
    for (auto it = m_files.begin(); it != m_files.end(); ++it)
        names.insert(it.key());
    for (auto it = before.m_files.begin(); it != before.m_files.end(); ++it)
        names.insert(it.key());
    QStringList lines;
    for (const QString& name : names) {
        if (allowed.contains(name))
            continue;
        if (!before.m_files.contains(name))
            lines << QStringLiteral("created: ") + name;
        else if (!m_files.contains(name))
            lines << QStringLiteral("removed: ") + name;
        else if (m_files.value(name) != before.m_files.value(name))
            lines << QStringLiteral("changed: ") + name;
    }
    // QSet has no fixed order; sorting makes the report repeatable.
    lines.sort();
    return lines;
}
