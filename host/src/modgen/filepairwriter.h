#pragma once

#include "atomicwrite.h"

namespace Host {

// Writes a module and its template so that either both are replaced or
// neither changes (writeFilesAtomically() with two files; a generator with
// more files to write passes them all there).
//
// Returns an empty text on success, else a message naming the file that failed.
QString writeFilePair(const QString& firstPath, const QByteArray& firstContent,
                      const QString& secondPath, const QByteArray& secondContent);

} // namespace Host
