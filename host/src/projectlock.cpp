#include "projectlock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Host {

namespace {

// The longest pause between two attempts: the lock is held for one small
// file's read and write, so waiters look again soon.
constexpr int kLongestPauseMs = 50;

// How much later than its lock file's time a process must have started for
// the lock not to be its: the boot time the system gives is in whole
// seconds, and a file server's clock may be a little off this machine's. A
// process id comes round again only after the system has used up the others,
// so the lock of a killed holder is that old long before its id is reused.
constexpr qint64 kClockSlackMs = 60 * 1000;

// When the process `pid` of this machine started, or invalid when that
// cannot be told.
QDateTime processStart(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return QDateTime();
    // "pid (name) state ppid ...": the name may hold anything, so the fields
    // are counted from its last ")"; the start, in clock ticks after boot,
    // is the 22nd field, the 20th after the name.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return QDateTime();
    for (const QByteArray& line : system.readAll().split('\n'))
        if (line.startsWith("btime ")) {
            const qint64 boot = line.mid(6).trimmed().toLongLong(&ok);
            if (!ok)
                return QDateTime();
            return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / perSecond);
        }
#else
    Q_UNUSED(pid);
#endif
    return QDateTime();
}

} // namespace

QString ProjectLock::lockFileOf(const QString& projectFile)
{
    // A project reached through a symbolic link is written through it (the
    // file it points to is replaced): its lock is the one beside that file,
    // whatever name a process knows the project by.
    const QString target = QFileInfo(projectFile).canonicalFilePath();
    return (target.isEmpty() ? projectFile : target) + QStringLiteral(".lock");
}

ProjectLock::ProjectLock(const QString& projectFile)
    : m_project(projectFile), m_lock(lockFileOf(projectFile))
{
    m_lock.setStaleLockTime(0);
}

bool ProjectLock::staleToo() const
{
    // QLockFile takes a lock whose process is gone, or whose process id now
    // belongs to another program. One whose process id a later run of the
    // same program got (many runs on a busy machine, a container restarted)
    // looks live to it; but a holder writes its lock after it has started.
    // Nor does it take one that names no process (its holder was killed
    // between making the file and writing it); a holder writes it at once.
    const QDateTime written = QFileInfo(lockFileOf(m_project)).lastModified();
    if (!written.isValid())
        return false;
    qint64 pid = 0;
    QString host;
    QString app;
    if (!m_lock.getLockInfo(&pid, &host, &app))
        return written.msecsTo(QDateTime::currentDateTime()) > kClockSlackMs;
    if (host != QSysInfo::machineHostName())
        return false;
    const QDateTime started = processStart(pid);
    return started.isValid() && written.msecsTo(started) > kClockSlackMs;
}

QString ProjectLock::holderText() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    if (!m_lock.getLockInfo(&pid, &host, &app))
        return QStringLiteral("a process that left no readable process id");
    QString text = QStringLiteral("process %1").arg(pid);
    QStringList about;
    if (!app.isEmpty())
        about << app;
    if (!host.isEmpty())
        about << QStringLiteral("on %1").arg(host);
    if (!about.isEmpty())
        text += QStringLiteral(" (%1)").arg(about.join(QLatin1Char(' ')));
    return text;
}

QString ProjectLock::take(int timeoutMs)
{
    const QString lockFile = QDir::toNativeSeparators(lockFileOf(m_project));
    QElapsedTimer timer;
    timer.start();
    int pause = 1;
    for (;;) {
        // tryLock(0) also removes a lock whose process is gone. It gives no
        // reason when the lock file cannot be written; errno still holds it.
        errno = 0;
        if (m_lock.tryLock(0))
            return QString();
        const int cause = errno;
        switch (m_lock.error()) {
        case QLockFile::NoError:
        case QLockFile::LockFailedError:
            if (staleToo() && m_lock.removeStaleLockFile())
                continue;
            break;
        case QLockFile::PermissionError:
            return QStringLiteral("%1: cannot create the lock file %2: permission denied")
                .arg(QDir::toNativeSeparators(m_project), lockFile);
        case QLockFile::UnknownError:
            return QStringLiteral("%1: cannot create the lock file %2: %3")
                .arg(QDir::toNativeSeparators(m_project), lockFile,
                     cause != 0 ? QString::fromLocal8Bit(std::strerror(cause))
                                : QStringLiteral("the system gave no reason"));
        }
        if (timer.elapsed() >= timeoutMs)
            return QStringLiteral("%1: locked by %2 for more than %3 s; the project was not "
                                  "changed. If that process is gone from this machine, "
                                  "remove %4")
                .arg(QDir::toNativeSeparators(m_project), holderText())
                .arg(timeoutMs / 1000.0)
                .arg(lockFile);
        // Waiters that wake at different times do not collide again.
        QThread::msleep(1 + QRandomGenerator::global()->bounded(pause));
        pause = std::min(pause * 2, kLongestPauseMs);
    }
}

} // namespace Host
