#include "core/projectmanager.h"

#include "atomicwrite.h"
#include "projectlock.h"
#include "host/filetransaction.h"
#include "host/messages.h"
#include "host/writtenfiles.h"
#include "ipcore/ipcorefunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// Project files are JSON: {"name": "...", "files": ["relative/or/absolute", ...]}.
// Paths are stored relative to the project file's directory when they lie
// below it, absolute otherwise, and are handed out absolute.

namespace Core {

namespace {

const int kDefaultLockTimeoutMs = Host::lockTimeoutFromEnvironment(60 * 1000);

std::unique_ptr<IProject>& current()
{
    static std::unique_ptr<IProject> project;
    return project;
}

int& lockTimeoutMs()
{
    static int ms = kDefaultLockTimeoutMs;
    return ms;
}

// A project file as read from disk.
struct ProjectText {
    QString name;       // the "name" member, else the file's base name
    QStringList files;  // absolute, cleaned
};

// Reads the project file; empty on success, else the message naming the file
// and what is wrong with it.
QString readProject(const QString& filePath, ProjectText& text)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: cannot open the project: %2")
            .arg(QDir::toNativeSeparators(filePath), file.errorString());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return QStringLiteral("%1: offset %2: not a project file: %3")
            .arg(QDir::toNativeSeparators(filePath))
            .arg(err.error != QJsonParseError::NoError ? err.offset : 0)
            .arg(err.error != QJsonParseError::NoError ? err.errorString()
                                                       : QStringLiteral("expected an object"));
    const QJsonObject root = doc.object();
    const QFileInfo info(filePath);
    const QDir dir = info.absoluteDir();
    QStringList files;
    const QJsonArray list = root.value(QStringLiteral("files")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i).isString() || list.at(i).toString().isEmpty())
            return QStringLiteral("%1: files[%2] is not a file path")
                .arg(QDir::toNativeSeparators(filePath))
                .arg(i);
        files.append(QDir::cleanPath(dir.absoluteFilePath(list.at(i).toString())));
    }
    text.name = root.value(QStringLiteral("name")).toString();
    if (text.name.isEmpty())
        text.name = info.completeBaseName();
    text.files = files;
    return QString();
}

QString absoluteClean(const QString& file)
{
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

} // namespace

IProject::IProject(const QString& filePath, const QString& name, const QStringList& files)
    : m_filePath(filePath), m_name(name), m_files(files)
{
}

QString IProject::filePath() const { return m_filePath; }
QString IProject::directory() const { return QFileInfo(m_filePath).absolutePath(); }
QString IProject::name() const { return m_name; }
QStringList IProject::files() const { return m_files; }

bool IProject::save(const QStringList& files)
{
    const QDir dir(directory());
    QJsonArray list;
    for (const QString& f : files)
        list.append(IPCore::isUnderDir(dir.path(), f) ? dir.relativeFilePath(f) : f);
    QJsonObject root;
    root.insert(QStringLiteral("name"), m_name);
    root.insert(QStringLiteral("files"), list);
    // Its own commit, or a part of the instance's whose confirmation changes it.
    Host::FileTransaction transaction(m_filePath, Host::FileTransaction::Unit::Project);
    Host::FileToWrite file{m_filePath, QJsonDocument(root).toJson()};
    file.shared = true;
    const QString problem = Host::writeFilesAtomically({file});
    if (!problem.isEmpty()) {
        Host::error(QStringLiteral("project file: %1").arg(problem));
        return false;
    }
    if (!transaction.commit())
        return false;
    Host::recordWrittenFile(m_filePath);
    return true;
}

void IProject::follow(const QString& name, const QStringList& files)
{
    m_name = name;
    if (files == m_files)
        return;
    m_files = files;
    emit filesChanged();
}

bool IProject::addFiles(const QStringList& files)
{
    return update(files, QStringList());
}

bool IProject::removeFiles(const QStringList& files)
{
    return update(QStringList(), files);
}

namespace {

// The project's list with the change made.
QStringList changed(QStringList files, const QStringList& added, const QStringList& removed)
{
    for (const QString& f : removed)
        files.removeAll(absoluteClean(f));
    for (const QString& f : added) {
        const QString abs = absoluteClean(f);
        if (!files.contains(abs))
            files.append(abs);
    }
    return files;
}

} // namespace

bool IProject::update(const QStringList& added, const QStringList& removed)
{
    // A change the file holds already (a regenerated instance's module
    // listed, say) writes nothing, so it needs no lock: the file is only
    // ever replaced whole, and the change counts as made when it was read.
    // So a project that cannot be written, or is locked for long, does not
    // stop it.
    {
        ProjectText disk;
        if (readProject(m_filePath, disk).isEmpty()
            && changed(disk.files, added, removed) == disk.files) {
            follow(disk.name, disk.files);
            return true;
        }
    }
    Host::ProjectLock lock(m_filePath);
    const QString locked = lock.take(ProjectManager::lockTimeout());
    if (!locked.isEmpty()) {
        Host::error(locked);
        return false;
    }
    // What other processes wrote since this one read the file counts: the
    // change is made to the file as it is now.
    ProjectText disk;
    const QString problem = readProject(m_filePath, disk);
    if (!problem.isEmpty()) {
        Host::error(QStringLiteral("%1; the project was not changed").arg(problem));
        return false;
    }
    const QStringList next = changed(disk.files, added, removed);
    m_name = disk.name;
    if (next != disk.files && !save(next)) {
        follow(disk.name, disk.files);
        return false;
    }
    follow(disk.name, next);
    return true;
}

bool IProject::reload()
{
    ProjectText disk;
    const QString problem = readProject(m_filePath, disk);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return false;
    }
    follow(disk.name, disk.files);
    return true;
}

ProjectManager* ProjectManager::instance()
{
    static ProjectManager manager;
    return &manager;
}

IProject* ProjectManager::currentProject()
{
    return current().get();
}

void ProjectManager::setLockTimeout(int milliseconds)
{
    lockTimeoutMs() = milliseconds;
}

int ProjectManager::lockTimeout()
{
    return lockTimeoutMs();
}

bool ProjectManager::openProject(const QString& filePath)
{
    ProjectText text;
    const QString problem = readProject(filePath, text);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return false;
    }
    current().reset(new IProject(QFileInfo(filePath).absoluteFilePath(), text.name, text.files));
    emit instance()->currentProjectChanged();
    return true;
}

bool ProjectManager::createProject(const QString& filePath)
{
    const QFileInfo info(filePath);
    std::unique_ptr<IProject> project(
        new IProject(info.absoluteFilePath(), info.completeBaseName(), QStringList()));
    {
        // Two processes creating the same project: one creates it, the other
        // finds it there.
        Host::ProjectLock lock(project->filePath());
        const QString locked = lock.take(lockTimeout());
        if (!locked.isEmpty()) {
            Host::error(locked);
            return false;
        }
        if (info.exists() || info.isSymLink()) {
            Host::error(QStringLiteral("%1: a file of that name exists already")
                            .arg(QDir::toNativeSeparators(filePath)));
            return false;
        }
        if (!project->save(QStringList()))
            return false;
    }
    current() = std::move(project);
    emit instance()->currentProjectChanged();
    return true;
}

void ProjectManager::closeProject()
{
    if (!current())
        return;
    current().reset();
    emit instance()->currentProjectChanged();
}

} // namespace Core

namespace IPCore {

void addFilesToProject(const QStringList& files)
{
    // Without a project there is nothing to add to; a run without --project
    // means that, so it is not worth a message.
    if (Core::IProject* project = Core::ProjectManager::currentProject())
        project->addFiles(files);
}

} // namespace IPCore
