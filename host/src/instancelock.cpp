/*
 * Guards one instance (.ipc file) with a lock file beside it and, once the lock is taken, repairs
 * what a stopped run left in the journal beside it. Both names come from the same resolved path,
 * so whoever holds the lock owns the journal too. take() is the centre: it locks, then hands the
 * journal to Journal::recover(). recoverInstance() goes the same way without waiting, by way of
 * the process-wide timeout that the last two functions read and set.
 */
#include "host/instancelock.h"

#include "journal.h"
#include "lockfile.h"
#include "host/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace Host {

namespace {

// The environment is read once, at the first use, with ten minutes (600000 ms) passed in;
// setInstanceLockTimeout() overrides the result for the whole process.
int& timeoutMs()
{
    static int ms = lockTimeoutFromEnvironment(10 * 60 * 1000);
    return ms;
}

// The instance's .ipc with its directory's symbolic links resolved, so that
// every name of one instance has one lock; empty when the directory is missing.
QString unitOf(const QString& instanceFile)
{
    // Only the directory is resolved, not the file's own name: with /a a link to /b, "/a/x.ipc"
    // gives "/b/x.ipc", whose lock is "/b/x.ipc.lock".
    const QFileInfo info(instanceFile);
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + info.fileName();
}

} // namespace

InstanceLock::InstanceLock(const QString& instanceFile) : m_instance(instanceFile) {}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::lockFileOf(const QString& instanceFile)
{
    // For a missing directory the cleaned absolute path is used, so a name is returned in that
    // case too.
    const QString unit = unitOf(instanceFile);
    return (unit.isEmpty() ? QDir::cleanPath(QFileInfo(instanceFile).absoluteFilePath()) : unit)
           + QStringLiteral(".lock");
}

QString InstanceLock::journalOf(const QString& instanceFile)
{
    // Must be derived just as in lockFileOf(), or the lock would guard another instance's journal.
    const QString unit = unitOf(instanceFile);
    return (unit.isEmpty() ? QDir::cleanPath(QFileInfo(instanceFile).absoluteFilePath()) : unit)
           + QStringLiteral(".journal");
}

// Returns an empty text when the caller may go on, which does not always mean that a lock is held:
// a missing directory or one that cannot be written gives it too.
QString InstanceLock::take()
{
    // A second call while the lock is held does nothing, so the journal is not looked at again in
    // the middle of a commit.
    if (m_lock && m_lock->isHeld())
        return {};
    if (unitOf(m_instance).isEmpty())
        return {};
    m_lock.reset(new LockFile(lockFileOf(m_instance), QStringLiteral("the instance"),
                              QDir::toNativeSeparators(m_instance)));
    const QString problem = m_lock->take(instanceLockTimeout());
    // A directory this process may not write: it writes nothing there either
    // (its writers say so in their own words), and it may read unlocked.
    if (m_lock->creationError() != 0
        && ::access(QFile::encodeName(QFileInfo(unitOf(m_instance)).absolutePath()).constData(),
                    W_OK)
               != 0
        && (errno == EACCES || errno == EROFS))
        return {};
    // Recovery is only for the call that made the lock file; otherwise the journal is left alone
    // and the lock's own answer is returned.
    if (!problem.isEmpty() || !m_lock->madeIt())
        return problem;
    // Needs its start value: recover() sets it only after it has read every record.
    bool committed = false;
    QStringList problems;
    const QString journal = journalOf(m_instance);
    // Asked before recover(), which removes the journal when it succeeds; afterwards there would
    // be nothing to tell the user about.
    const bool found = QFileInfo::exists(journal);
    for (const Journal::Problem& p : Journal::recover(journal, &committed))
        problems << p.text;
    if (!problems.isEmpty()) {
        // The instance is given up half repaired. Its journal is still there, as recover() keeps
        // it after a problem, so the next take() tries again.
        m_lock->release();
        return QStringLiteral("%1: an unfinished commit of the instance could not be %2:\n%3")
            .arg(QDir::toNativeSeparators(m_instance),
                 committed ? QStringLiteral("finished") : QStringLiteral("rolled back"),
                 problems.join(QLatin1Char('\n')));
    }
    if (found)
        Host::info(committed ? QStringLiteral("%1: finished the commit of a run that was stopped "
                                              "after it had replaced every file")
                                   .arg(QDir::toNativeSeparators(m_instance))
                             : QStringLiteral("%1: rolled back the unfinished commit of a run "
                                              "that was stopped; the instance is as it was "
                                              "before that run")
                                   .arg(QDir::toNativeSeparators(m_instance)));
    return {};
}

QString instanceBusyWith(const QString& instanceFile)
{
    return LockFile::holder(InstanceLock::lockFileOf(instanceFile));
}

QString recoverInstance(const QString& instanceFile)
{
    // Nothing to do without a journal, and a present holder is left to its work: its journal may
    // belong to a commit under way.
    if (!instanceBusyWith(instanceFile).isEmpty()
        || !QFileInfo::exists(InstanceLock::journalOf(instanceFile)))
        return {};
    // A timeout of 0 makes take() give up at once. The setting is shared by the process, so the
    // old value goes back straight after the call.
    const int before = timeoutMs();
    timeoutMs() = 0;
    InstanceLock lock(instanceFile);
    // A lock lost to another process is told from a real failure by the words ": locked by " in
    // this text; a change of that wording must be made here too.
    const QString problem = lock.take();
    timeoutMs() = before;
    // Taken by another process meanwhile: that one has put it right.
    return problem.contains(QStringLiteral(": locked by ")) ? QString() : problem;
}

int instanceLockTimeout()
{
    return timeoutMs();
}

void setInstanceLockTimeout(int milliseconds)
{
    timeoutMs() = milliseconds;
}

} // namespace Host
