#include "mainwindow.h"

#include "recentprojects.h"
#include "settingskeys.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QSettings>

// The main window's projects: created, opened, and remembered among the
// recent ones.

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
    if (!Core::ProjectManager::createProject(file))
        return false;
    rememberProject(file);
    followProjectOnDisk(this);
    Host::info(tr("Created the project %1.").arg(QDir::toNativeSeparators(file)));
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
    // Later, not now: this may run from the triggered() of one of these actions.
    for (QAction* action : m_recentMenu->actions()) {
        m_recentMenu->removeAction(action);
        action->deleteLater();
    }
    const QStringList files = recentProjects();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QAction* action = m_recentMenu->addAction(
            tr("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        connect(action, &QAction::triggered, this, [this, file] { openProject(file); });
    }
    if (files.isEmpty()) {
        m_recentMenu->addAction(tr("(none)"))->setEnabled(false);
        return;
    }
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(tr("Clear List"), this, [this] {
        QSettings settings;
        RecentProjects recent = RecentProjects::load(settings);
        recent.clear();
        recent.save(settings);
        fillRecentMenu();
    });
}

} // namespace IPGen
