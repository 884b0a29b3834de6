#include "core/projectmanager.h"

#include "atomicwrite.h"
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

std::unique_ptr<IProject>& current()
{
    static std::unique_ptr<IProject> project;
    return project;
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
    const QString problem =
        Host::writeFileAtomically(m_filePath, QJsonDocument(root).toJson());
    if (!problem.isEmpty()) {
        Host::error(QStringLiteral("project file: %1").arg(problem));
        return false;
    }
    Host::recordWrittenFile(m_filePath);
    return true;
}

bool IProject::addFiles(const QStringList& files)
{
    QStringList next = m_files;
    for (const QString& f : files) {
        const QString abs = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        if (!next.contains(abs))
            next.append(abs);
    }
    if (next == m_files)
        return true;
    if (!save(next))
        return false;
    m_files = next;
    emit filesChanged();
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

bool ProjectManager::openProject(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("%1: cannot open the project: %2").arg(filePath, file.errorString()));
        return false;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        Host::error(QStringLiteral("%1: offset %2: not a project file: %3")
                        .arg(filePath)
                        .arg(err.error != QJsonParseError::NoError ? err.offset : 0)
                        .arg(err.error != QJsonParseError::NoError ? err.errorString()
                                                                   : QStringLiteral("expected an object")));
        return false;
    }
    const QJsonObject root = doc.object();
    const QFileInfo info(filePath);
    const QDir dir = info.absoluteDir();
    QStringList files;
    const QJsonArray list = root.value(QStringLiteral("files")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i).isString() || list.at(i).toString().isEmpty()) {
            Host::error(QStringLiteral("%1: files[%2] is not a file path").arg(filePath).arg(i));
            return false;
        }
        files.append(QDir::cleanPath(dir.absoluteFilePath(list.at(i).toString())));
    }
    QString name = root.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        name = info.completeBaseName();
    current().reset(new IProject(info.absoluteFilePath(), name, files));
    emit instance()->currentProjectChanged();
    return true;
}

bool ProjectManager::createProject(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (info.exists()) {
        Host::error(QStringLiteral("%1: a file of that name exists already").arg(filePath));
        return false;
    }
    std::unique_ptr<IProject> project(
        new IProject(info.absoluteFilePath(), info.completeBaseName(), QStringList()));
    if (!project->save(QStringList()))
        return false;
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
    Core::IProject* project = Core::ProjectManager::currentProject();
    if (!project) {
        Host::info(QStringLiteral("no project is open; not added to a project: %1")
                       .arg(files.join(QStringLiteral(", "))));
        return;
    }
    project->addFiles(files);
}

} // namespace IPCore
