/*
 * Makes a project file, or opens one, changes its file list and reports what it lists afterwards.
 * The code works on the current project of Core::ProjectManager, which changes with each project
 * opened, so the order of the opens matters. Both runs create their recorder first and end through
 * its finish(), on failure as well.
 */
#include "projectcommand.h"

#include "operationrecorder.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace IPGen {

namespace {

// The files a project lists, as the project holds them: relative to its
// directory where they lie below it.
int reportProject(OperationRecorder& report, const Core::IProject* project)
{
    QJsonArray list;
    const QDir dir(project->directory());
    // The slash added to the directory keeps siblings apart: for the directory /p/a, /p/a/x.ipc is
    // shown as x.ipc, but /p/ab/x.ipc keeps its full path.
    for (const QString& f : project->files()) {
        const QString shown = QDir::toNativeSeparators(
            f.startsWith(dir.path() + QLatin1Char('/')) ? dir.relativeFilePath(f) : f);
        list.append(shown);
    }
    report.insert(QStringLiteral("project"), QDir::toNativeSeparators(project->filePath()));
    report.insert(QStringLiteral("files"), list);
    return report.finish(ExitOk);
}

} // namespace

bool openProjectFile(const QString& file)
{
    const QFileInfo info(file);
    // exists() follows links, so a link whose target is gone looks missing. The second test sends
    // it on to openProject() instead of advising to make a new project there.
    if (!info.exists() && !info.isSymLink()) {
        const QString shown = QDir::toNativeSeparators(file);
        Host::error(QStringLiteral("%1: cannot open the project: no such file; make one with "
                                   "'ipgen project --new %1'")
                        .arg(shown));
        return false;
    }
    return Core::ProjectManager::openProject(file);
}

int runNewProject(const QString& file, OperationObserver& observer)
{
    OperationRecorder report(QStringLiteral("project"), observer);
    if (!Core::ProjectManager::createProject(file))
        return report.finish(ExitFailure);
    Host::info(QStringLiteral("made the project %1").arg(QDir::toNativeSeparators(file)));
    return reportProject(report, Core::ProjectManager::currentProject());
}

int runProject(const CommonOptions& options, const QStringList& add, const QStringList& remove,
               const QStringList& merge, OperationObserver& observer)
{
    OperationRecorder report(QStringLiteral("project"), observer);
    // The projects to merge are read first: each must be whole before the
    // project changes at all.
    QStringList added = add;
    for (const QString& other : merge) {
        if (!openProjectFile(other))
            return report.finish(ExitFailure);
        added << Core::ProjectManager::currentProject()->files();
    }
    // Opened last, so that currentProject() below is the project to change and not one of the
    // merged ones.
    if (!openProjectFile(options.project))
        return report.finish(ExitFailure);
    Core::IProject* project = Core::ProjectManager::currentProject();
    // With nothing to add or remove, update() is not called and the run only lists the files.
    // Otherwise additions and removals go in one call.
    if ((!added.isEmpty() || !remove.isEmpty()) && !project->update(added, remove))
        return report.finish(ExitFailure);
    return reportProject(report, project);
}

} // namespace IPGen
