#pragma once

#include "lockfile.h"

#include <QString>

namespace Host {

// The exclusive lock on a project file: a lock file named after the project
// with ".lock" appended, beside it (beside the file a symbolic link points
// to), in the scheme of lockfile.h: never empty, taken over at once from a
// holder that is gone, waited for, with a message at once and every few
// seconds, while its holder lives. It is held only while one change is made
// (read the file, change, replace it) and freed when the object goes. Once
// taken, it finishes or rolls back a change of the project that a killed
// process left (its journal "<project>.journal"), so that no temporary file
// of it stays.
//
// The lock file lives on the project's file system and is seen by the
// processes of one machine: a lock that names another host is never taken over.
class ProjectLock
{
public:
    explicit ProjectLock(const QString& projectFile);
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock, waiting at most timeoutMs for a live holder. Empty on
    // success, else why not, naming the lock file and its holder's process id.
    QString take(int timeoutMs);

    static QString lockFileOf(const QString& projectFile);
    static QString journalOf(const QString& projectFile);

private:
    QString m_project;
    LockFile m_lock;
};

} // namespace Host
