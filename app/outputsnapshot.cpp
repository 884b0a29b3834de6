/*
 * Records size and times of a directory's files, so that comparing two snapshots shows which files
 * were written between them.
 */
#include "outputsnapshot.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

OutputSnapshot::OutputSnapshot(const QString& dir)
{
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : entries) {
        Stamp s;
        s.size = f.size();
        s.modified = f.lastModified();
        s.metadataChanged = f.metadataChangeTime();
        m_files.insert(QDir::cleanPath(f.absoluteFilePath()), s);
    }
}

QStringList OutputSnapshot::writtenSince(const OutputSnapshot& before) const
{
    QStringList written;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        const auto old = before.m_files.constFind(it.key());
        // The metadata time counts too, so a rewrite that leaves size and modification time alike
        // can still show. Files that vanished are not reported.
        if (old == before.m_files.cend() || !(old.value() == it.value()))
            written << it.key();
    }
    return written;
}

} // namespace IPGen
