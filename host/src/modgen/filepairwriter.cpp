/*
 * Replaces two files as a pair. Both contents go to temporary files first, then the two are
 * committed in turn, and the first file's old content is written back if the second commit fails.
 * The overload with a commit function lets the caller decide how a commit is done.
 */
#include "filepairwriter.h"

#include "host/writtenfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>


namespace Host {

namespace {

QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("%1: cannot write the file: %2").arg(path, why);
}

// Opens a save file for `path` and writes `content` into it, uncommitted.
QString prepare(QSaveFile& file, const QByteArray& content)
{
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.fileName(), file.errorString());
    // A short write counts as a failure; the target itself stays unchanged until the commit.
    if (file.write(content) != content.size())
        return failure(file.fileName(), file.errorString());
    return {};
}

// Puts back what `path` held before it was replaced.
void restore(const QString& path, bool existed, const QByteArray& oldContent)
{
    // A file that was not there before is removed, so the first half of a failed pair does not
    // stay behind.
    if (!existed) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(oldContent) == oldContent.size())
        file.commit();
}

} // namespace

QString writeFilePair(const QString& firstPath, const QByteArray& firstContent,
                      const QString& secondPath, const QByteArray& secondContent)
{
    return writeFilePair(firstPath, firstContent, secondPath, secondContent,
                         [](QSaveFile& file) { return file.commit(); });
}

QString writeFilePair(const QString& firstPath, const QByteArray& firstContent,
                      const QString& secondPath, const QByteArray& secondContent,
                      const CommitFunction& commit)
{
    QSaveFile first(firstPath);
    QSaveFile second(secondPath);
    // Both are prepared before either is committed, so a missing directory or a write error shows
    // while both old files still stand.
    QString problem = prepare(first, firstContent);
    if (problem.isEmpty())
        problem = prepare(second, secondContent);
    if (!problem.isEmpty())
        return problem; // the destructors drop both temporary files

    // Keep the first file's old content until the second one is in place.
    const bool existed = QFileInfo::exists(firstPath);
    // This has to be read before the first commit, which replaces the file. If it cannot be
    // opened, the function returns with nothing changed.
    QByteArray oldContent;
    if (existed) {
        QFile old(firstPath);
        if (!old.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: cannot read the file before replacing it: %2")
                .arg(firstPath, old.errorString());
        oldContent = old.readAll();
    }
    if (!commit(first))
        return failure(firstPath, first.errorString());
    if (!commit(second)) {
        const QString why = failure(secondPath, second.errorString());
        restore(firstPath, existed, oldContent);
        return why;
    }
    // Both are recorded only once both are in place.
    Host::recordWrittenFile(firstPath);
    Host::recordWrittenFile(secondPath);
    return {};
}

} // namespace Host
