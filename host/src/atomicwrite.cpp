#include "atomicwrite.h"

#include "filetransaction_p.h"
#include "host/writtenfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("%1: cannot write the file: %2").arg(path, why);
}

// One file on its way: where it goes and what is left of the attempt.
struct Pending {
    QString shown;      // the path as the caller named it
    QByteArray target;  // the file to replace, symbolic links resolved
    QByteArray temp;    // the new content, until it is renamed over the target
    QByteArray hold;    // a hard link to the old file, until all are in place
    bool existed = false;
    mode_t mode = 0;    // of the existing file
    gid_t group = 0;    // of the existing file
    int slot = -1;      // of the temporary file, registered for exit and signals
};

QString stopped(const QString& shown, int signal)
{
    return failure(shown, QStringLiteral("stopped by %1").arg(Transaction::signalName(signal)));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// The name and the whole path, with a temporary file's suffix, within the
// limits of the file system that holds `path`.
QString checkLength(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int nameLength = path.size() - slash - 1;
    long nameMax = ::pathconf(dir.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    if (nameLength + kTemporarySuffixLength > nameMax)
        return QStringLiteral("the file name is too long: %1 bytes, %2 with the suffix of its "
                              "temporary file, and the file system allows %3")
            .arg(nameLength)
            .arg(nameLength + kTemporarySuffixLength)
            .arg(nameMax);
    if (path.size() + kTemporarySuffixLength >= PATH_MAX)
        return QStringLiteral("the path is too long: %1 bytes, %2 with the suffix of its "
                              "temporary file, and the system allows %3")
            .arg(path.size())
            .arg(path.size() + kTemporarySuffixLength)
            .arg(PATH_MAX - 1);
    return {};
}

// Finds the file that `file.shown` stands for and checks that it can be
// replaced.
QString resolve(Pending& file)
{
    const QByteArray named = QFile::encodeName(QFileInfo(file.shown).absoluteFilePath());
    QString problem = checkLength(named);
    if (!problem.isEmpty())
        return failure(file.shown, problem);
    file.target = named;
    struct stat st;
    if (::lstat(named.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return failure(file.shown, reason(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(named.constData(), nullptr);
        if (!real) {
            const int error = errno;
            if (error != ENOENT)
                return failure(file.shown, QStringLiteral("it is a symbolic link that cannot be "
                                                          "followed: %1")
                                               .arg(reason(error)));
            const QString points = QFileInfo(file.shown).symLinkTarget();
            return failure(file.shown,
                           QStringLiteral("it is a symbolic link to \"%1\", which does not exist; "
                                          "remove the link or create the file it points to")
                               .arg(points));
        }
        file.target = real;
        std::free(real);
        problem = checkLength(file.target);
        if (!problem.isEmpty())
            return failure(file.shown, QStringLiteral("its link target %1: %2")
                                           .arg(QFile::decodeName(file.target), problem));
        if (::stat(file.target.constData(), &st) != 0)
            return failure(file.shown, reason(errno));
    }
    if (!S_ISREG(st.st_mode))
        return failure(file.shown, kindOf(st.st_mode));
    if (::access(file.target.constData(), W_OK) != 0)
        return failure(file.shown, QStringLiteral("%1 (the file's mode is %2)")
                                       .arg(reason(errno))
                                       .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
    file.existed = true;
    file.mode = st.st_mode & 07777;
    file.group = st.st_gid;
    return {};
}

// `target` with a random suffix of kTemporarySuffixLength bytes.
QByteArray beside(const QByteArray& target)
{
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + '.';
    for (int i = 1; i < kTemporarySuffixLength; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name;
}

// Bytes written between two starts of write-back of a large file.
constexpr off_t kWriteBackStep = off_t(1) << 20;

// Writes the new content into a temporary file beside the target, synced and
// closed.
QString writeTemporary(Pending& file, const FileToWrite& content)
{
    int fd = -1;
    const bool journaled = Transaction::isJournaled();
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        file.temp = beside(file.target);
        // Named in the journal before it exists, so that a kill leaves none.
        if (journaled) {
            const QString problem = Transaction::announceTemporary(file.temp);
            if (!problem.isEmpty()) {
                file.temp.clear();
                return problem;
            }
        }
        fd = ::open(file.temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    file.existed ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        file.temp.clear();
        return failure(file.shown, reason(error));
    }
    file.slot = registerTemporary(file.temp);
    int error = 0;
    int stopSignal = 0;
    if (file.existed) {
        // The group first: changing it may clear the set-group-ID bit.
        if (::fchown(fd, uid_t(-1), file.group) != 0 && errno != EPERM)
            error = errno;
        if (!error && ::fchmod(fd, file.mode) != 0)
            error = errno;
    }
    off_t written = 0;  // bytes in the file so far
    off_t flushing = 0; // bytes whose write-back has been started
    const PieceWriter writeAll = [fd, &error, &written, &flushing, &stopSignal](
                                     const char* data, std::size_t left) {
        if (!error && (stopSignal = Transaction::stopSignal()) != 0)
            error = EINTR;
        while (!error && left > 0) {
            const ssize_t n = ::write(fd, data, std::min<std::size_t>(left, 1 << 30));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            data += n;
            left -= std::size_t(n);
            written += n;
        }
#ifdef __linux__
        // A large file's write-back starts while the rest is still being
        // written, so that the sync at the end waits for less. Only a start:
        // the sync alone says whether the data is on disk.
        if (!error && written - flushing >= kWriteBackStep) {
            ::sync_file_range(fd, flushing, written - flushing, SYNC_FILE_RANGE_WRITE);
            flushing = written;
        }
#endif
        return !error;
    };
    if (!error) {
        const bool written = content.pieces ? content.pieces(writeAll)
                                            : writeAll(content.content.constData(),
                                                       std::size_t(content.content.size()));
        if (!written && !error)
            error = EIO; // the text stopped short although every write went through
    }
    // EINVAL: a file system that cannot sync; the data is written all the same.
    if (!error && ::fdatasync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        return {};
    ::unlink(file.temp.constData());
    unregisterTemporary(file.slot);
    file.slot = -1;
    file.temp.clear();
    return stopSignal ? stopped(file.shown, stopSignal) : failure(file.shown, reason(error));
}

// Copies the old file to `file.hold`, mode and group included: for file
// systems without hard links.
int copyOld(Pending& file, bool named)
{
    const int in = ::open(file.target.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        if (!named)
            file.hold = beside(file.target);
        out = ::open(file.hold.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && (errno != EEXIST || named))
            break;
    }
    int error = out < 0 ? errno : 0;
    if (!error && ::fchown(out, uid_t(-1), file.group) != 0 && errno != EPERM)
        error = errno;
    if (!error && ::fchmod(out, file.mode) != 0)
        error = errno;
    char buffer[1 << 16];
    while (!error) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        for (ssize_t done = 0; !error && done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                error = w < 0 ? errno : EIO;
            else
                done += w;
        }
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && !error)
        error = errno;
    if (error && out >= 0)
        ::unlink(file.hold.constData());
    return error;
}

// Keeps the old file under a second name while the others are replaced: a
// hard link, or a copy where the file system has no hard links.
// `named`: under the name that file.hold has already (the journal's).
QString holdOld(Pending& file, bool named = false)
{
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!named)
            file.hold = beside(file.target);
        if (::link(file.target.constData(), file.hold.constData()) == 0)
            return {};
        error = errno;
        if (error != EEXIST || named)
            break;
    }
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK)
        error = copyOld(file, named);
    if (!error)
        return {};
    file.hold.clear();
    return failure(file.shown,
                   QStringLiteral("cannot keep the old file while replacing it: %1")
                       .arg(reason(error)));
}

// Removes what is left of an attempt.
void discard(QVector<Pending>& files)
{
    for (Pending& file : files) {
        if (!file.temp.isEmpty())
            ::unlink(file.temp.constData());
        unregisterTemporary(file.slot);
        file.slot = -1;
        if (!file.hold.isEmpty())
            ::unlink(file.hold.constData());
        file.temp.clear();
        file.hold.clear();
    }
}

// Puts the files before `failed` back as they were; a note on each that
// could not be.
QString rollBack(QVector<Pending>& files, int failed)
{
    QString notes;
    for (int i = 0; i < failed; ++i) {
        Pending& file = files[i];
        const int done = file.existed ? ::rename(file.hold.constData(), file.target.constData())
                                      : ::unlink(file.target.constData());
        if (done == 0) {
            file.hold.clear();
            continue;
        }
        const int error = errno;
        if (file.existed) {
            notes += QStringLiteral("; %1 could not be restored (%2): its old content is in %3")
                         .arg(file.shown, reason(error), QFile::decodeName(file.hold));
            file.hold.clear(); // kept for the user
        } else {
            notes += QStringLiteral("; %1 could not be removed again: %2")
                         .arg(file.shown, reason(error));
        }
    }
    return notes;
}

} // namespace

namespace {

// Syncs the directories that hold `files`, so that their renames last.
QString syncDirectories(const QVector<Pending>& files)
{
    QSet<QByteArray> done;
    for (const Pending& file : files) {
        const int slash = file.target.lastIndexOf('/');
        const QByteArray dir = slash > 0 ? file.target.left(slash) : QByteArray("/");
        if (done.contains(dir))
            continue;
        done.insert(dir);
        const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return failure(file.shown, reason(errno));
        const int synced = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (synced != 0 && error != EINVAL)
            return failure(file.shown, QStringLiteral("cannot sync its directory: %1")
                                           .arg(reason(error)));
    }
    return {};
}

// The replacements within a transaction on a unit: each announced to its
// journal first; a failure leaves the rest to the transaction's roll back.
QString replaceJournaled(QVector<Pending>& pending, const QVector<FileToWrite>& files)
{
    QVector<QPair<QByteArray, QByteArray>> records;
    QVector<bool> toHold(pending.size(), false);
    for (int i = 0; i < pending.size(); ++i) {
        Pending& file = pending[i];
        if (Transaction::hasReplaced(file.target))
            continue; // its first old content is kept already
        if (files.at(i).shared && !files.at(i).pieces) {
            const QString problem = Transaction::announceShared(
                file.target,
                QCryptographicHash::hash(files.at(i).content, QCryptographicHash::Sha256).toHex());
            if (!problem.isEmpty())
                return problem;
        }
        toHold[i] = file.existed;
        if (file.existed)
            file.hold = beside(file.target);
        records.append(qMakePair(file.target, file.hold));
    }
    QString problem = Transaction::announceReplacements(records);
    if (!problem.isEmpty()) {
        for (Pending& file : pending)
            file.hold.clear();
        return problem;
    }
    for (int i = 0; i < pending.size(); ++i) {
        if (!toHold.at(i))
            continue;
        problem = holdOld(pending[i], true);
        if (!problem.isEmpty())
            return problem;
    }
    int done = 0;
    for (; done < pending.size(); ++done) {
        Pending& file = pending[done];
        if (::rename(file.temp.constData(), file.target.constData()) != 0) {
            problem = failure(file.shown, reason(errno));
            break;
        }
        unregisterTemporary(file.slot);
        file.slot = -1;
        file.temp.clear();
    }
    if (problem.isEmpty())
        problem = syncDirectories(pending);
    // What is in place, and every old file, now belong to the transaction.
    for (int i = 0; i < pending.size(); ++i) {
        Pending& file = pending[i];
        if (i < done || !file.hold.isEmpty())
            Transaction::replaced(file.shown, file.target, QByteArray());
        file.hold.clear();
    }
    return problem;
}

} // namespace

QString writeFilesAtomically(const QVector<FileToWrite>& files)
{
    const QString blocked = Transaction::blocked();
    if (!blocked.isEmpty())
        return blocked;
    QVector<Pending> pending(files.size());
    for (int i = 0; i < files.size(); ++i) {
        pending[i].shown = files.at(i).path;
        const QString problem = resolve(pending[i]);
        if (!problem.isEmpty())
            return problem;
    }
    if (const int signal = Transaction::stopSignal())
        return stopped(pending.isEmpty() ? QString() : pending.first().shown, signal);
    for (int i = 0; i < files.size(); ++i) {
        const QString problem = writeTemporary(pending[i], files.at(i));
        if (!problem.isEmpty()) {
            discard(pending);
            return problem;
        }
    }
    if (const int signal = Transaction::stopSignal()) {
        discard(pending);
        return stopped(pending.first().shown, signal);
    }
    if (Transaction::isJournaled()) {
        const QString problem = replaceJournaled(pending, files);
        discard(pending);
        if (!problem.isEmpty())
            return problem;
        for (const FileToWrite& file : files)
            recordWrittenFile(file.path);
        return {};
    }
    // Only the last file is replaced with nothing after it that could fail;
    // within a transaction, a later write may still undo it.
    const bool inTransaction = Transaction::isOpen();
    const int toHold = inTransaction ? files.size() : files.size() - 1;
    for (int i = 0; i < toHold; ++i) {
        if (!pending.at(i).existed)
            continue;
        const QString problem = holdOld(pending[i]);
        if (!problem.isEmpty()) {
            discard(pending);
            return problem;
        }
    }
    for (int i = 0; i < files.size(); ++i) {
        Pending& file = pending[i];
        if (::rename(file.temp.constData(), file.target.constData()) == 0) {
            unregisterTemporary(file.slot);
            file.slot = -1;
            file.temp.clear();
            continue;
        }
        QString problem = failure(file.shown, reason(errno));
        problem += rollBack(pending, i);
        discard(pending);
        return problem;
    }
    if (inTransaction) {
        // The old files now belong to the transaction.
        for (Pending& file : pending) {
            Transaction::replaced(file.shown, file.target, file.hold);
            file.hold.clear();
        }
    }
    discard(pending); // the hard links to the old files
    for (const FileToWrite& file : files)
        recordWrittenFile(file.path);
    return {};
}

QString writeFileAtomically(const QString& path, const QByteArray& content)
{
    return writeFilesAtomically({FileToWrite{path, content}});
}

QString pathLengthProblem(const QString& path)
{
    return checkLength(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
}

} // namespace Host
