/*
 * Gathers the files of the projects to merge, opens the target project last so that it is the
 * current one, applies all additions and removals in a single update, and lists the result. A step
 * that fails ends the run through the report with ExitFailure.
 */
#include "projectcommand.h"

#include "batchreport.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace IPGen {

int runProject(const CommonOptions& options, const QStringList& add, const QStringList& remove,
               const QStringList& merge, bool json)
{
    BatchReport report(QStringLiteral("project"), json);
    // The projects to merge are read first: each must be whole before the
    // project changes at all.
    QStringList added = add;
    for (const QString& other : merge) {
        if (!Core::ProjectManager::openProject(other))
            return report.finish(ExitFailure);
        // Taken now, since the next openProject() changes which project is current.
        added << Core::ProjectManager::currentProject()->files();
    }
    if (!Core::ProjectManager::openProject(options.project))
        return report.finish(ExitFailure);
    Core::IProject* project = Core::ProjectManager::currentProject();
    // With nothing to add or remove, update() is not called and the run only lists.
    if ((!added.isEmpty() || !remove.isEmpty()) && !project->update(added, remove))
        return report.finish(ExitFailure);

    QJsonArray list;
    const QDir dir(project->directory());
    for (const QString& f : project->files()) {
        // The added slash keeps /p/a2/x.v from passing as a file inside /p/a.
        const QString shown = QDir::toNativeSeparators(
            f.startsWith(dir.path() + QLatin1Char('/')) ? dir.relativeFilePath(f) : f);
        list.append(shown);
        if (!json)
            std::printf("%s\n", shown.toLocal8Bit().constData());
    }
    std::fflush(stdout);
    report.insert(QStringLiteral("project"), QDir::toNativeSeparators(project->filePath()));
    report.insert(QStringLiteral("files"), list);
    return report.finish(ExitOk);
}

} // namespace IPGen
