/*
 * Keeps a commit of several files recoverable after a stop at any step. The writing side appends a
 * record to the journal, synced, before each step it announces: create() first, then the add
 * methods, then addCommit() once every file is in place. The static recover() reads the records
 * back. With a commit record it finishes by deleting the old copies; without one it puts them
 * back, newest first. The journal is removed last, and only when nothing failed, so recovery can
 * be run again.
 */
#include "journal.h"

#include "fdwrite.h"
#include "lockfile.h"
#include "host/messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host {

namespace {

// recover() compares the first line with this exactly; after a change here it refuses journals
// already on disk.
const QByteArray kHeader = "RSDP-JOURNAL 1";

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Blanks, line breaks and '%' are encoded, so a record can be split at its blanks and the journal
// at its line breaks: "/a b/x.v" becomes "/a%20b/x.v". unfield() undoes it.
QByteArray field(const QByteArray& raw)
{
    return raw.toPercentEncoding("/.-_~", " ");
}

QByteArray unfield(const QByteArray& text)
{
    return QByteArray::fromPercentEncoding(text);
}

QString shown(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

QByteArray directoryOf(const QByteArray& path)
{
    // "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
    const int slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
}

// Syncs a directory, so that the renames and removals in it last.
void syncDirectory(const QByteArray& dir)
{
    // A failure is not reported: the renames have been made by then, and only their lasting
    // through a crash is at stake.
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// `exists` tells whether the file could be opened; the hash is empty when it could not. The hex is
// in lower case, and recover() compares it byte for byte with the recorded one.
QByteArray sha256Of(const QByteArray& path, bool* exists)
{
    QFile file(QFile::decodeName(path));
    *exists = file.open(QIODevice::ReadOnly);
    if (!*exists)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// True for two hard links to one file: an inode number is unique only within its device, so both
// are compared. lstat() looks at a symbolic link itself, and a missing name gives false.
bool sameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa = {};
    struct stat sb = {};
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0
           && sa.st_ino == sb.st_ino && sa.st_dev == sb.st_dev;
}

// A file already gone counts as removed, which lets recovery repeat steps that an earlier,
// interrupted one had done. `error` is set only on failure.
bool removeIfThere(const QByteArray& path, int* error)
{
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return true;
    *error = errno;
    return false;
}

} // namespace

Journal::Journal(const QString& path) : m_path(path) {}

// Closes the descriptor only; the journal stays on disk for recover() to act on.
Journal::~Journal()
{
    close();
}

QString Journal::create()
{
    const QByteArray name = QFile::encodeName(m_path);
    // O_EXCL makes this fail when a journal is there already, so the records of an unfinished
    // commit are not overwritten; they must be recovered first.
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return QStringLiteral("%1: cannot make the journal of the commit: %2")
            .arg(QDir::toNativeSeparators(m_path), reason(errno));
    QString problem = append(kHeader + '\n');
    if (problem.isEmpty()) {
        // The journal's name must last before any step it guards is made.
        const int dir = ::open(directoryOf(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            // EINVAL means that the file system cannot sync a directory, which is no reason to
            // refuse the commit.
            if (::fsync(dir) != 0 && errno != EINVAL)
                problem = QStringLiteral("%1: cannot make the journal of the commit: %2")
                              .arg(QDir::toNativeSeparators(m_path), reason(errno));
            ::close(dir);
        }
    }
    // No step has been announced yet, so the new journal can simply go, and does not block the
    // next create().
    if (!problem.isEmpty()) {
        close();
        ::unlink(name.constData());
    }
    return problem;
}

// Returns only after the data is synced, so a caller that waits for an empty result may make the
// step it has just announced.
QString Journal::append(const QByteArray& lines)
{
    const int error = writeWholeAndSync(m_fd, lines);
    if (!error)
        return {};
    return QStringLiteral("%1: cannot write the journal of the commit: %2")
        .arg(QDir::toNativeSeparators(m_path), reason(error));
}

QString Journal::addTemporary(const QByteArray& file)
{
    return append("temp " + field(file) + '\n');
}

// All records go out in one append, hence one sync for the whole batch. "-" stands for a target
// that did not exist before, as in "file /p/b.v -". An empty list writes nothing and succeeds.
QString Journal::addReplacements(const QVector<QPair<QByteArray, QByteArray>>& targetAndOld)
{
    QByteArray lines;
    for (const auto& entry : targetAndOld)
        lines += "file " + field(entry.first) + ' '
                 + (entry.second.isEmpty() ? QByteArray("-") : field(entry.second)) + '\n';
    return lines.isEmpty() ? QString() : append(lines);
}

// Adds to a "file" record of the same target and does nothing alone: recover() looks the hash up
// while it goes through the replacements. Hex digits need no encoding.
QString Journal::addShared(const QByteArray& target, const QByteArray& sha256Hex)
{
    return append("shared " + field(target) + ' ' + sha256Hex + '\n');
}

QString Journal::addLock(const QByteArray& lockFile)
{
    return append("lock " + field(lockFile) + '\n');
}

// The turning point: before this record lasts, recovery restores the old files; after it, recovery
// deletes them. It must therefore follow the last replacement.
QString Journal::addCommit()
{
    // The length before the record, to which the file is cut back if the append fails, even after
    // a partial write.
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    const QString problem = append("commit\n");
    // Not known to last: taken back, so that the roll back that follows
    // does not find it.
    if (!problem.isEmpty() && (before < 0 || ::ftruncate(m_fd, before) != 0))
        return problem + QStringLiteral("; and it cannot be taken back: %1").arg(reason(errno));
    return problem;
}

void Journal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second call harmless, such as the destructor's after an explicit close().
    m_fd = -1;
}

// Finishes or undoes the commit that the journal describes and returns one problem for each step
// that failed; empty means done, or no journal. `restored`, when given, collects the targets put
// back or removed. A failed step does not stop the others. The caller should hold the lock that
// guards the journal, as nothing here keeps a second recovery away.
QVector<Journal::Problem> Journal::recover(const QString& path, bool* committedOut,
                                           QVector<QByteArray>* restored)
{
    const QByteArray name = QFile::encodeName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return {};
        return {{name, QStringLiteral("%1: cannot read the journal of an unfinished commit: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())}};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // A record counts only with its line break. A journal ending in "commit" without one is thus
    // rolled back, while "commit\n" splits into "commit" and an empty last piece, which is dropped
    // here. An empty file leaves no lines at all: nothing is undone and the journal goes.
    lines.removeLast(); // after the last line break: empty, or a line cut short

    QVector<QByteArray> temporaries;
    QVector<QPair<QByteArray, QByteArray>> files; // target, old ("" when none)
    QHash<QByteArray, QByteArray> shared;         // target -> hash of the new content
    QVector<QByteArray> locks;
    bool committed = false;
    // All records are read before any file is touched, so a journal with one unknown line is
    // refused with the files as they were.
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines.at(i).split(' ');
        if (i == 0) {
            if (lines.at(0) != kHeader)
                return {{name, QStringLiteral("%1: not a journal of this program; remove it by "
                                              "hand if it is not yours")
                                   .arg(QDir::toNativeSeparators(path))}};
            continue;
        }
        // The word count must match as well as the name; paths hold no bare blanks, so a record
        // with more or fewer words is not one that was written here.
        if (words.at(0) == "temp" && words.size() == 2)
            temporaries << unfield(words.at(1));
        else if (words.at(0) == "file" && words.size() == 3)
            files << qMakePair(unfield(words.at(1)),
                               words.at(2) == "-" ? QByteArray() : unfield(words.at(2)));
        else if (words.at(0) == "shared" && words.size() == 3)
            shared.insert(unfield(words.at(1)), words.at(2));
        else if (words.at(0) == "lock" && words.size() == 2)
            locks << unfield(words.at(1));
        else if (words.at(0) == "commit" && words.size() == 1)
            committed = true;
        else
            return {{name, QStringLiteral("%1: line %2: not a journal record: %3")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(i + 1)
                               .arg(QString::fromUtf8(lines.at(i).left(80)))}};
    }
    if (committedOut)
        *committedOut = committed;

    QVector<Problem> problems;
    // Filled only by a roll back, the branch that renames or removes targets.
    QSet<QByteArray> directories;
    if (committed) {
        // The new files are in place and stay; only the second names of the old ones are left to
        // delete.
        for (const auto& entry : files) {
            int error = 0;
            if (!entry.second.isEmpty() && !removeIfThere(entry.second, &error))
                problems << Problem{entry.first,
                                    QStringLiteral("%1: cannot remove the old copy %2: %3")
                                        .arg(shown(entry.first), shown(entry.second),
                                             reason(error))};
        }
    } else {
        // Newest first, so a target listed twice ends with its oldest content: with old copies o1
        // and then o2, o2 is put back first and o1 then replaces it.
        for (int i = files.size() - 1; i >= 0; --i) {
            const QByteArray& target = files.at(i).first;
            const QByteArray& old = files.at(i).second;
            directories.insert(directoryOf(target));
            // The target did not exist before the commit, so undoing means removing it. It is also
            // listed in `restored` when it had not been made yet.
            if (old.isEmpty()) {
                int error = 0;
                if (!removeIfThere(target, &error))
                    problems << Problem{target, QStringLiteral("%1: could not be removed again: %2")
                                                    .arg(shown(target), reason(error))};
                else if (restored)
                    *restored << target;
                continue;
            }
            if (::access(old.constData(), F_OK) != 0)
                continue; // never made, or put back already
            if (sameFile(old, target)) {
                // Killed before the target was replaced: rename() would
                // leave both names of the one file.
                int error = 0;
                if (!removeIfThere(old, &error))
                    problems << Problem{target, QStringLiteral("%1: cannot remove the old copy "
                                                               "%2: %3")
                                                    .arg(shown(target), shown(old), reason(error))};
                continue;
            }
            // Only a file shared with other units needs a lock of its own and a look at its
            // content, as others may have written to it after the run stopped.
            if (shared.contains(target)) {
                // Another unit may have changed it since: its change stays.
                LockFile lock(QFile::decodeName(target) + QStringLiteral(".lock"),
                              QStringLiteral("the project"), shown(target));
                // Up to a minute (60000 ms) is passed in for the wait. Without the lock the target
                // is left alone; the problem keeps the journal and the old copy for a later try.
                const QString locked = lock.take(lockTimeoutFromEnvironment(60 * 1000));
                if (!locked.isEmpty()) {
                    problems << Problem{target, locked};
                    continue;
                }
                bool exists = false;
                // The order matters: sha256Of() sets `exists`, which is read after it. A hash
                // other than the recorded one means someone else's content; a target that cannot
                // be opened has none to keep, and the old file is put back.
                if (sha256Of(target, &exists) != shared.value(target) && exists) {
                    Host::warning(QStringLiteral("%1: changed by another process since; its "
                                                 "content stays as it is now")
                                      .arg(shown(target)));
                    ::unlink(old.constData());
                    // Only a warning and not a problem, so this target does not keep the journal
                    // from being removed.
                    continue;
                }
                // rename() replaces the target in one step, so a reader sees either the new or the
                // old content. If it fails, the old copy keeps its name, which the message gives.
                if (std::rename(old.constData(), target.constData()) != 0)
                    problems << Problem{target,
                                        QStringLiteral("%1: could not be put back as it was "
                                                       "(%2); its old content is in %3")
                                            .arg(shown(target), reason(errno), shown(old))};
                else if (restored)
                    *restored << target;
                continue;
            }
            if (std::rename(old.constData(), target.constData()) != 0)
                problems << Problem{target, QStringLiteral("%1: could not be put back as it was "
                                                           "(%2); its old content is in %3")
                                                .arg(shown(target), reason(errno), shown(old))};
            else if (restored)
                *restored << target;
        }
    }
    // Done after a commit too. A temporary file that was already renamed to its target is gone
    // under this name, which counts as success.
    for (const QByteArray& temp : temporaries) {
        int error = 0;
        if (!removeIfThere(temp, &error))
            problems << Problem{temp, QStringLiteral("%1: cannot remove the temporary file: %2")
                                          .arg(shown(temp), reason(error))};
    }
    // Must come before the journal is removed: if the removal lasted through a crash and the
    // renames did not, nothing would be left to repeat them from.
    for (const QByteArray& dir : directories)
        syncDirectory(dir);
    // A lock the stopped run held goes once taken over; a live holder's stays.
    for (const QByteArray& lockFile : locks)
        LockFile(QFile::decodeName(lockFile), QStringLiteral("the project"), shown(lockFile))
            .take(0);
    // After any problem the journal stays, so that the next recovery finds the same records and
    // retries what is left.
    if (problems.isEmpty() && ::unlink(name.constData()) != 0 && errno != ENOENT)
        problems << Problem{name, QStringLiteral("%1: cannot remove the journal: %2")
                                      .arg(QDir::toNativeSeparators(path), reason(errno))};
    return problems;
}

} // namespace Host
