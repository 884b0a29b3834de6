#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSaveFile;

namespace Host {

// Writes two files so that either both are replaced or neither changes.
// Both are written completely to temporary files beside their targets
// (QSaveFile) before either is committed. Should the second commit fail after
// the first succeeded, the first file gets its old content back (or is
// removed when it did not exist before).
//
// Returns an empty text on success, else a message naming the file that failed.
QString writeFilePair(const QString& firstPath, const QByteArray& firstContent,
                      const QString& secondPath, const QByteArray& secondContent);

// The same with `commit` in place of QSaveFile::commit, so that a test can
// make a commit fail.
using CommitFunction = std::function<bool(QSaveFile&)>;
QString writeFilePair(const QString& firstPath, const QByteArray& firstContent,
                      const QString& secondPath, const QByteArray& secondContent,
                      const CommitFunction& commit);

} // namespace Host
