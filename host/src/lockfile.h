#pragma once

#include <QByteArray>
#include <QString>

namespace Host {

// An exclusive lock on a file, held as a lock file beside it, the scheme
// that the project's and every instance's locks share.
//
// Calling sequence: LockFile lock(path, "the project"); lock.take(ms) (empty
// on success, else why not); ... the guarded work ...; the destructor (or
// release()) frees it.
//
// The lock file never exists without its content: it is written whole and
// synced as a file without a name (O_TMPFILE) and then linked under its name,
// which fails when the name exists (on a file system without such files or
// without hard links, it is made under its name and then filled, as QLockFile
// does). Its content is QLockFile's (process id,
// program, host, machine and boot ids, a line each), so QLockFile holders and
// this one exclude each other. While held, the file is kept open under an
// flock(); a lock file that no process holds so (its holder was killed) is
// stale and taken over at once, unless it is empty and younger than a few
// seconds (a QLockFile holder makes the file before it locks and fills it) or
// names another host. Locks are counted within a process: taking one that
// the process holds already succeeds at once.
//
// While it waits for a live holder, the taker says so at once through
// Host::info() ("waiting for process N (command) ..."), again every few
// seconds, and gives up after the time given, naming the holder.
class LockFile
{
public:
    // `path`: the lock file; `what`: how messages name what it guards
    // ("the project", "the instance"); `guarded`: that file, as shown.
    LockFile(const QString& path, const QString& what, const QString& guarded);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    QString take(int timeoutMs);
    void release();
    bool isHeld() const { return m_held; }
    // Whether the last take() made the lock file (else this process held it already).
    bool madeIt() const { return m_made; }
    // The system's reason when the last take() could not make the lock file, else 0.
    int creationError() const { return m_creationError; }
    QString path() const { return m_path; }

    // Who holds the lock at `path` now: empty when nobody (no file, or a
    // stale one), else "process N (command)".
    static QString holder(const QString& path);

private:
    QString m_path;
    QString m_what;
    QString m_guarded;
    bool m_held = false;
    bool m_made = false;
    int m_creationError = 0;
};

// Host seams: how long lock takers wait, in milliseconds, unless the
// environment's IPGEN_LOCK_TIMEOUT (seconds) says otherwise.
int lockTimeoutFromEnvironment(int defaultMs);

} // namespace Host
