#include "lockfile.h"

#include "fdwrite.h"
#include "filetransaction_p.h"
#include "host/messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host {

namespace {

// The longest pause between two attempts.
constexpr int kLongestPauseMs = 50;
// How often a waiter says again that it waits.
constexpr qint64 kSayAgainMs = 5000;
// How long an empty lock file that nobody holds may be a QLockFile holder's
// that has made the file but not yet locked and filled it.
constexpr qint64 kEmptyGraceMs = 3000;

// The locks this process holds: a second take of one is counted.
struct Held {
    int fd = -1;
    int count = 0;
    int slot = -1; // registered, so that exit and the stop signals remove it
};

QHash<QByteArray, Held>& heldLocks()
{
    static QHash<QByteArray, Held> held;
    return held;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray keyOf(const QString& path)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// What QLockFile writes: process id, program, host, machine id, boot id.
QByteArray lockContent()
{
    QByteArray program;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0)
        program = QByteArray(exe, int(n)).mid(QByteArray(exe, int(n)).lastIndexOf('/') + 1);
    return QByteArray::number(qint64(::getpid())) + '\n' + program + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
           + QSysInfo::bootUniqueId() + '\n';
}

struct Content {
    qint64 pid = 0;
    QString program;
    QString host;
};

Content parse(const QByteArray& text)
{
    Content c;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() >= 3) {
        c.pid = lines.at(0).toLongLong();
        c.program = QString::fromUtf8(lines.at(1));
        c.host = QString::fromUtf8(lines.at(2));
    }
    return c;
}

QByteArray readAll(int fd)
{
    QByteArray text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text.size() > 16384)
            break;
        text.append(buffer, int(n));
    }
    return text;
}

// "process N (command)": the command line where this machine can tell it.
QString describe(const Content& c)
{
    if (c.pid <= 0)
        return QStringLiteral("a process that left no readable process id");
    QString about;
    if (c.host.isEmpty() || c.host == QSysInfo::machineHostName()) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(c.pid));
        if (cmdline.open(QIODevice::ReadOnly)) {
            QByteArray words = cmdline.read(400);
            while (words.endsWith('\0'))
                words.chop(1);
            about = QString::fromLocal8Bit(words.replace('\0', ' '));
        }
    }
    if (about.isEmpty())
        about = c.program;
    if (!c.host.isEmpty() && c.host != QSysInfo::machineHostName())
        about += QStringLiteral(" on %1").arg(c.host);
    return about.trimmed().isEmpty() ? QStringLiteral("process %1").arg(c.pid)
                                     : QStringLiteral("process %1 (%2)").arg(c.pid).arg(about.trimmed());
}

enum class Found { Gone, Live, Error };

// Looks at an existing lock file: removes it when it is stale (Gone), else
// says who holds it.
Found inspect(const QByteArray& key, QString* holder, int* error)
{
    const int fd = ::open(key.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return Found::Gone;
        *error = errno;
        return Found::Error;
    }
    const QByteArray text = readAll(fd);
    const Content content = parse(text);
    *holder = describe(content);
    Found found = Found::Live;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // No process holds it open: its holder is gone, unless it is still
        // being made or lives on another host.
        struct stat st = {};
        struct stat named = {};
        ::fstat(fd, &st);
        const qint64 ageMs = (qint64(std::time(nullptr)) - qint64(st.st_mtime)) * 1000;
        const bool young = text.isEmpty() && ageMs < kEmptyGraceMs;
        const bool elsewhere =
            !content.host.isEmpty() && content.host != QSysInfo::machineHostName();
        if (young)
            *holder = QStringLiteral("a process that is making the lock file");
        if (!young && !elsewhere) {
            // Removed under the flock, and only the file looked at: a
            // taker that has replaced it meanwhile keeps its own.
            if (::lstat(key.constData(), &named) == 0 && named.st_ino == st.st_ino
                && named.st_dev == st.st_dev)
                ::unlink(key.constData());
            found = Found::Gone;
        }
    }
    ::close(fd);
    return found;
}

// Makes the lock file, complete, under its name: 0, EEXIST when it exists,
// else the error.
int create(const QByteArray& key, int* out, bool withoutLinks = false)
{
    const int slash = key.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? key.left(slash) : QByteArray("/");
    const QByteArray content = lockContent();
    int fd = withoutLinks ? -1 : ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        if (!withoutLinks && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        // A file system without unnamed files: as QLockFile does it.
        fd = ::open(key.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno;
    }
    int error = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    if (!error)
        error = writeWholeAndSync(fd, content);
    if (!error && unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, key.constData(), AT_SYMLINK_FOLLOW)
            != 0)
            error = errno;
    }
    if (error) {
        if (!unnamed)
            ::unlink(key.constData());
        ::close(fd);
        // A file system without hard links: made under its name, then filled.
        if (unnamed && (error == EPERM || error == EOPNOTSUPP || error == ENOSYS
                        || error == EMLINK))
            return create(key, out, true);
        return error;
    }
    *out = fd;
    return 0;
}

} // namespace

int lockTimeoutFromEnvironment(int defaultMs)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("IPGEN_LOCK_TIMEOUT", &ok);
    return ok && seconds >= 0 ? seconds * 1000 : defaultMs;
}

LockFile::LockFile(const QString& path, const QString& what, const QString& guarded)
    : m_path(path), m_what(what), m_guarded(guarded)
{
}

LockFile::~LockFile()
{
    release();
}

QString LockFile::take(int timeoutMs)
{
    m_made = false;
    m_creationError = 0;
    if (m_held)
        return {};
    const QByteArray key = keyOf(m_path);
    const QString shown = QDir::toNativeSeparators(m_path);
    Held& mine = heldLocks()[key];
    if (mine.count > 0) {
        ++mine.count;
        m_held = true;
        return {};
    }
    heldLocks().remove(key);
    // Taken within a commit of another unit (the project's, within an
    // instance's): the journal names it, so that a kill leaves it to be freed.
    if (Transaction::isJournaled()) {
        const QString problem = Transaction::announceLock(key);
        if (!problem.isEmpty())
            return problem;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 saidAt = -1;
    int pause = 1;
    for (;;) {
        int fd = -1;
        const int made = create(key, &fd);
        if (made == 0) {
            heldLocks().insert(key, Held{fd, 1, registerTemporary(key)});
            m_held = true;
            m_made = true;
            if (saidAt >= 0)
                Host::info(QStringLiteral("%1: got the lock after %2 s")
                               .arg(m_guarded)
                               .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
            return {};
        }
        if (made != EEXIST) {
            m_creationError = made;
            return QStringLiteral("%1: cannot create the lock file %2: %3")
                .arg(m_guarded, shown, reason(made));
        }
        QString holder;
        int error = 0;
        const Found found = inspect(key, &holder, &error);
        if (found == Found::Error)
            return QStringLiteral("%1: cannot read the lock file %2: %3")
                .arg(m_guarded, shown, reason(error));
        if (found == Found::Gone)
            continue;
        if (const int signal = Transaction::stopSignal())
            return QStringLiteral("%1: stopped by %2 while waiting for %3")
                .arg(m_guarded, Transaction::signalName(signal), holder);
        const qint64 elapsed = timer.elapsed();
        if (elapsed >= timeoutMs)
            return QStringLiteral("%1: locked by %2 for more than %3 s; %4 was not changed. "
                                  "If that process is gone from this machine, remove %5")
                .arg(m_guarded, holder)
                .arg(timeoutMs / 1000.0)
                .arg(m_what, shown);
        if (saidAt < 0) {
            Host::info(QStringLiteral("%1: waiting for %2, which holds the lock %3")
                           .arg(m_guarded, holder, shown));
            saidAt = elapsed;
        } else if (elapsed - saidAt >= kSayAgainMs) {
            Host::info(QStringLiteral("%1: still waiting for %2 (%3 s of at most %4 s)")
                           .arg(m_guarded, holder)
                           .arg(elapsed / 1000)
                           .arg(timeoutMs / 1000));
            saidAt = elapsed;
        }
        // Waiters that wake at different times do not collide again.
        QThread::msleep(1 + QRandomGenerator::global()->bounded(pause));
        pause = std::min(pause * 2, kLongestPauseMs);
    }
}

void LockFile::release()
{
    if (!m_held)
        return;
    m_held = false;
    const QByteArray key = keyOf(m_path);
    auto it = heldLocks().find(key);
    if (it == heldLocks().end() || --it->count > 0)
        return;
    const int fd = it->fd;
    const int slot = it->slot;
    heldLocks().erase(it);
    // Only the file this process made: one that has taken its place
    // (removed by hand, made again by another process) stays.
    struct stat own = {};
    struct stat named = {};
    if (::fstat(fd, &own) == 0 && ::lstat(key.constData(), &named) == 0
        && own.st_ino == named.st_ino && own.st_dev == named.st_dev)
        ::unlink(key.constData());
    unregisterTemporary(slot); // after: a stop signal until then removes it too
    ::close(fd);
}

QString LockFile::holder(const QString& path)
{
    const QByteArray key = keyOf(path);
    if (heldLocks().value(key).count > 0)
        return describe(parse(lockContent()));
    const int fd = ::open(key.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    const QByteArray text = readAll(fd);
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held ? describe(parse(text)) : QString();
}

} // namespace Host
