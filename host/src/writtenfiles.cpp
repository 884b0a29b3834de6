/*
 * Keeps one process-wide list of absolute file paths with no duplicates: recording a path again
 * moves it to the end, so the order follows the latest recording of each file.
 */
#include "host/writtenfiles.h"

#include <QFileInfo>

namespace Host {

namespace {

QStringList& recorded()
{
    static QStringList files;
    return files;
}

} // namespace

void recordWrittenFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList& files = recorded();
    files.removeAll(absolute);
    files.append(absolute);
}

QStringList writtenFiles()
{
    return recorded();
}

void forgetWrittenFile(const QString& path)
{
    recorded().removeAll(QFileInfo(path).absoluteFilePath());
}

void clearWrittenFiles()
{
    recorded().clear();
}

} // namespace Host
