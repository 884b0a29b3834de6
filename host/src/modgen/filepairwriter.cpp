#include "filepairwriter.h"

namespace Host {

QString writeFilePair(const QString& firstPath, const QByteArray& firstContent,
                      const QString& secondPath, const QByteArray& secondContent)
{
    return writeFilesAtomically(
        {FileToWrite{firstPath, firstContent}, FileToWrite{secondPath, secondContent}});
}

} // namespace Host
