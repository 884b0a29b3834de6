#include "projectlock.h"

#include "journal.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Host {

QString ProjectLock::lockFileOf(const QString& projectFile)
{
    // A project reached through a symbolic link is written through it (the
    // file it points to is replaced): its lock is the one beside that file,
    // whatever name a process knows the project by.
    const QString target = QFileInfo(projectFile).canonicalFilePath();
    return (target.isEmpty() ? projectFile : target) + QStringLiteral(".lock");
}

QString ProjectLock::journalOf(const QString& projectFile)
{
    const QString target = QFileInfo(projectFile).canonicalFilePath();
    return (target.isEmpty() ? projectFile : target) + QStringLiteral(".journal");
}

ProjectLock::ProjectLock(const QString& projectFile)
    : m_project(projectFile),
      m_lock(lockFileOf(projectFile), QStringLiteral("the project"),
             QDir::toNativeSeparators(projectFile))
{
}

QString ProjectLock::take(int timeoutMs)
{
    const QString problem = m_lock.take(timeoutMs);
    if (!problem.isEmpty() || !m_lock.madeIt())
        return problem;
    QStringList problems;
    for (const Journal::Problem& p : Journal::recover(journalOf(m_project)))
        problems << p.text;
    if (problems.isEmpty())
        return {};
    m_lock.release();
    return QStringLiteral("%1: an unfinished change of the project could not be put right; the "
                          "project was not changed:\n%2")
        .arg(QDir::toNativeSeparators(m_project), problems.join(QLatin1Char('\n')));
}

} // namespace Host
