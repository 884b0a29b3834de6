/*
 * Keeps one process-wide list of input files as clean absolute paths, in order of first recording;
 * a path already listed is not added again.
 */
#include "host/inputfiles.h"

#include <QDir>
#include <QFileInfo>

namespace Host {

namespace {

QStringList& recorded()
{
    static QStringList files;
    return files;
}

} // namespace

void recordInputFile(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!recorded().contains(clean))
        recorded().append(clean);
}

QStringList inputFiles()
{
    return recorded();
}

} // namespace Host
