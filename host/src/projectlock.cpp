#include "projectlock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Host {

namespace {

// The longest pause between two attempts: the lock is held for one small
// file's read and write, so waiters look again soon.
constexpr int kLongestPauseMs = 50;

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
