#pragma once

#include <QLockFile>
#include <QString>

namespace Host {

// The exclusive lock on a project file: a QLockFile named after the project
// with ".lock" appended, beside it (beside the file a symbolic link points to). It is held only while one change is made
// (read the file, change, replace it) and freed when the object goes.
//
// A lock file whose process is gone (killed, crashed) is stale and is taken
// over, as is one whose process id a process started after the lock was
// written has got, and one left empty for more than a minute; a live holder
// is waited for. Age alone never makes a lock stale, so a
// slow holder on a busy machine keeps its lock. The lock file lives on the
// project's file system and is seen by the processes of one machine: the pid
// it names means nothing on another host.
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

private:
    bool staleToo() const;
    QString holderText() const;

    QString m_project;
    QLockFile m_lock;
};

} // namespace Host
