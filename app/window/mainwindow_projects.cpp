#include "mainwindow.h"

#include "mainwindow_operations.h"
#include "projectpane.h"
#include "recentprojects.h"
#include "regenerateall.h"
#include "regenerateresult.h"
#include "requests.h"
#include "settingskeys.h"
#include "windowanswerer.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <memory>
#include <QMenu>
#include <QSettings>

// The main window's projects: created, opened, remembered among the recent
// ones, and every instance of one regenerated.

namespace IPGen {

namespace {

const char kProjectSuffix[] = "ipproj";

QString projectFilter()
{
    return QObject::tr("Projects (*.%1);;All Files (*)").arg(QLatin1String(kProjectSuffix));
}

// Other processes (batch commands, another window) change the open project
// file too: what the window shows follows the file on disk, and the window's
// own changes are made to the file as it is then, never over it. The file is
// replaced by a rename, which ends a watch on the file itself, so its
// directory is watched as well.
void followProjectOnDisk(QObject* window)
{
    const QString name = QStringLiteral("projectWatcher");
    auto* watcher = window->findChild<QFileSystemWatcher*>(name);
    if (!watcher) {
        watcher = new QFileSystemWatcher(window);
        watcher->setObjectName(name);
        const auto reload = [watcher] {
            Core::IProject* project = Core::ProjectManager::currentProject();
            if (!project || !QFileInfo::exists(project->filePath()))
                return;
            if (!watcher->files().contains(project->filePath()))
                watcher->addPath(project->filePath());
            project->reload();
        };
        QObject::connect(watcher, &QFileSystemWatcher::fileChanged, window, reload);
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, window, reload);
    }
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    if (!watcher->directories().isEmpty())
        watcher->removePaths(watcher->directories());
    if (Core::IProject* project = Core::ProjectManager::currentProject())
        watcher->addPaths({project->filePath(), project->directory()});
}

} // namespace

void MainWindow::newProject()
{
    QString file = choosePath(QFileDialog::AnyFile, tr("New Project"),
                              startDirectory(SettingsKey::projectDir), projectFilter());
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + QLatin1String(kProjectSuffix);
    createProject(file);
}

void MainWindow::openProjectDialog()
{
    const QString file = choosePath(QFileDialog::ExistingFile, tr("Open Project"),
                                    startDirectory(SettingsKey::projectDir), projectFilter());
    if (!file.isEmpty())
        openProject(file);
}

bool MainWindow::openProject(const QString& file)
{
    if (!Core::ProjectManager::openProject(file)) {
        if (!QFileInfo::exists(file)) {
            // A project that is gone leaves the recent list.
            QSettings settings;
            RecentProjects recent = RecentProjects::load(settings);
            recent.remove(file);
            recent.save(settings);
            fillRecentMenu();
        }
        return false;
    }
    rememberProject(file);
    followProjectOnDisk(this);
    Host::info(tr("Opened the project %1.").arg(QDir::toNativeSeparators(file)));
    return true;
}

bool MainWindow::createProject(const QString& file)
{
    // The command line's project --new, in this process: it is made at once
    // and becomes the open project; it says so in the log.
    ProjectRequest request;
    request.common = dialogOptions();
    request.newProject = file;
    WindowDialogObserver observer;
    if (runOperation(request, observer) != ExitOk)
        return false;
    rememberProject(file);
    followProjectOnDisk(this);
    return true;
}

void MainWindow::reopenLastProject()
{
    if (Core::ProjectManager::currentProject()
        || !QSettings().value(QLatin1String(kReopenLastProject), true).toBool())
        return;
    const QStringList recent = recentProjects();
    if (!recent.isEmpty() && QFileInfo::exists(recent.first()))
        openProject(recent.first());
}

QStringList MainWindow::recentProjects() const
{
    return RecentProjects::load(QSettings()).files();
}

void MainWindow::rememberProject(const QString& file)
{
    QSettings settings;
    RecentProjects recent = RecentProjects::load(settings);
    recent.add(file);
    recent.save(settings);
    settings.setValue(QLatin1String(SettingsKey::projectDir), QFileInfo(file).absolutePath());
    fillRecentMenu();
}

void MainWindow::fillRecentMenu()
{
    fillRecentFiles(m_recentMenu, recentProjects(), RecentProjects::kKey,
                    [this](const QString& file) { openProject(file); },
                    [this] { fillRecentMenu(); });
}

void MainWindow::fillRecentFiles(QMenu* menu, const QStringList& files, const char* key,
                                 const std::function<void(const QString&)>& open,
                                 const std::function<void()>& refill)
{
    // Later, not now: this may run from the triggered() of one of these actions.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        action->deleteLater();
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QAction* action =
            menu->addAction(tr("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        connect(action, &QAction::triggered, this, [open, file] { open(file); });
    }
    if (files.isEmpty()) {
        menu->addAction(tr("(none)"))->setEnabled(false);
        return;
    }
    menu->addSeparator();
    menu->addAction(tr("Clear List"), this, [key, refill] {
        QSettings settings;
        RecentProjects recent = RecentProjects::load(settings, key);
        recent.clear();
        recent.save(settings);
        refill();
    });
}

bool MainWindow::regenerateAll()
{
    const QString action = tr("Regenerate All");
    Core::IProject* project = Core::ProjectManager::currentProject();
    if (!project) {
        Host::warning(tr("Regenerate All: no project is open"));
        return false;
    }
    // The instances the run regenerates, by the rule the command line's
    // --all takes them.
    const QStringList instances = projectInstances(project->files());
    if (instances.isEmpty()) {
        Host::warning(tr("Regenerate All: the project %1 lists no instance")
                          .arg(QDir::toNativeSeparators(project->filePath())));
        return false;
    }
    const QString projectFile = QDir::cleanPath(QFileInfo(project->filePath()).absoluteFilePath());
    for (const QString& ipc : instances + QStringList(projectFile))
        if (refuseBusy(ipc, action))
            return false;
    RegenerateAllRequest request;
    request.common = commonOptions();
    request.force = true;
    ChildOperation* op = startOperation(action, projectFile, request);
    if (!op)
        return false;
    // Every instance is busy while the run lasts.
    for (const QString& ipc : instances) {
        m_operations.insert(ipc, op);
        m_project->setBusy(ipc, action);
    }
    // The child tells how many of its instances have ended (its progress
    // lines, which the operation reads as its progress).
    op->setProgress(0, instances.size());
    const QDir dir = QFileInfo(projectFile).absoluteDir();
    connect(op, &ChildOperation::finished, this,
            [this, op, instances, dir](int exitCode, bool crashed, const QByteArray&,
                                       const QByteArray& err) {
                for (const QString& ipc : instances) {
                    if (m_operations.value(ipc) == op)
                        m_operations.remove(ipc);
                    m_project->setBusy(ipc, QString());
                }
                finishRegenerateAll(
                    instances, dir,
                    RegenerateResult::read(exitCode, crashed, op->isCancelled(), op->report(),
                                           err),
                    op->report());
            });
    Host::info(tr("Regenerate All: %n instance(s) of %1...", nullptr, instances.size())
                   .arg(QDir::toNativeSeparators(projectFile)));
    return true;
}

void MainWindow::finishRegenerateAll(const QStringList& instances, const QDir& dir,
                                     const RegenerateResult& run, const OperationReport& report)
{
    const bool cancelled = run.cancelled;
    // Each instance as its own Regenerate reports it: from its entry of the
    // run's document, or, where the run printed none, as not reported.
    QMap<QString, RegenerateResult> results;
    for (const QJsonValue& v : report.members.value(QStringLiteral("instances")).toArray()) {
        const QJsonObject entry = v.toObject();
        const QString ipc = QDir::cleanPath(
            dir.absoluteFilePath(QDir::fromNativeSeparators(entry.value(QStringLiteral("instance")).toString())));
        results.insert(ipc, RegenerateResult::fromEntry(entry, cancelled));
    }
    // An instance the document does not name (there is none when the run
    // was stopped before it printed it): not reported; the run's errors are
    // logged once.
    RegenerateResult none = run;
    none.reported = false;
    // The run ends a failure with its own summary of the instances that
    // failed; the window gives its summary below, so it is said once.
    QStringList runFailed;
    for (const QJsonValue& f : report.members.value(QStringLiteral("failed")).toArray())
        runFailed << f.toString();
    const QString runSummary =
        QStringLiteral("%1 of %2 instances not regenerated: %3")
            .arg(runFailed.size())
            .arg(report.members.value(QStringLiteral("instances")).toArray().size())
            .arg(runFailed.join(QStringLiteral(", ")));
    if (!runFailed.isEmpty())
        none.errorLines.removeAll(runSummary);
    none.logMessages();
    none.errorLines.clear();
    QStringList all = instances;
    for (auto it = results.begin(); it != results.end(); ++it)
        if (!all.contains(it.key()))
            all << it.key();
    QStringList failed;
    for (const QString& ipc : all) {
        const RegenerateResult r = results.value(ipc, none);
        finishRegenerate(ipc, r, false);
        if (!r.regenerated())
            failed << QDir::toNativeSeparators(ipc);
    }
    const int good = all.size() - failed.size();
    if (cancelled)
        Host::warning(tr("Regenerate All: cancelled; %1 of %2 instances regenerated")
                          .arg(good).arg(all.size()));
    else if (failed.isEmpty())
        Host::info(tr("Regenerate All: %1 of %2 instances regenerated").arg(good).arg(all.size()));
    else
        Host::error(tr("Regenerate All: %1 of %2 instances regenerated; not regenerated: %3")
                        .arg(good).arg(all.size()).arg(failed.join(QStringLiteral(", "))));
}

} // namespace IPGen
