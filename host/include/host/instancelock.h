#pragma once

#include "host/host_global.h"

#include <QString>

#include <memory>

namespace Host {

class LockFile;

// The lock of one instance: a lock file "<name>.ipc.lock" beside its .ipc
// (the scheme of host/src/lockfile.h). Every writer of the instance (OK in a
// configuration dialog, create, regenerate, retarget, the test bench) holds
// it while it works, and so do verify and the test bench while they read
// the instance's files; a Host::FileTransaction on the instance takes it
// itself. Within a process it is counted: a second take succeeds at once.
//
// Calling sequence:
//     Host::InstanceLock lock(instanceFile);
//     const QString locked = lock.take();
//     if (!locked.isEmpty()) { Host::error(locked); return failure; }
//     ... read and write the instance ...   // freed by the destructor
//
// take() waits for a live holder at most instanceLockTimeout(), saying at
// once that it waits and for whom (process id and command line), and again
// every few seconds; then it fails, naming the holder. Once it holds the
// lock, it finishes or rolls back a commit that a killed process left
// (its journal "<name>.ipc.journal"), so the instance is whole, old or new.
// An instance whose directory does not exist, or that this process may not
// write, needs no lock: take() succeeds (its writers fail with their own
// messages; a reader reads unlocked).
class HOST_EXPORT InstanceLock
{
public:
    explicit InstanceLock(const QString& instanceFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    QString take();

    // "<dir>/<name>.ipc.lock", the directory with symbolic links resolved.
    static QString lockFileOf(const QString& instanceFile);
    static QString journalOf(const QString& instanceFile);

private:
    QString m_instance;
    std::unique_ptr<LockFile> m_lock;
};

// Who works on the instance now: empty when nobody holds its lock, else
// "process N (command line)". For a window that shows a busy instance as busy.
HOST_EXPORT QString instanceBusyWith(const QString& instanceFile);

// When nobody holds the instance's lock, takes it for a moment and finishes
// or rolls back a commit that a killed process left; a window calls it when
// it opens an instance. Empty when the instance is whole (or busy: its
// holder has done this already), else what could not be put right.
HOST_EXPORT QString recoverInstance(const QString& instanceFile);

// How long take() waits, in milliseconds: IPGEN_LOCK_TIMEOUT (seconds) from
// the environment, else 10 minutes, the default time limit of a proof that
// holds the lock.
HOST_EXPORT int instanceLockTimeout();
HOST_EXPORT void setInstanceLockTimeout(int milliseconds);

} // namespace Host
