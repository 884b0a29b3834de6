#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

namespace IPGen {

// The files of one directory (not its subdirectories) with their size and
// times, to tell afterwards which files a run wrote.
class OutputSnapshot
{
public:
    explicit OutputSnapshot(const QString& dir);

    // Absolute paths of the files of this snapshot that `before` lacks or
    // that changed since it, sorted.
    QStringList writtenSince(const OutputSnapshot& before) const;

private:
    struct Stamp {
        qint64 size = 0;
        QDateTime modified;
        QDateTime metadataChanged;
        bool operator==(const Stamp& o) const
        {
            return size == o.size && modified == o.modified
                   && metadataChanged == o.metadataChanged;
        }
    };
    QMap<QString, Stamp> m_files;  // absolute path -> stamp; QMap keeps them sorted
};

} // namespace IPGen
