#pragma once

#include "host/host_global.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Core {

// A project: a file on disk (JSON) listing the design's source files.
class HOST_EXPORT IProject : public QObject
{
    Q_OBJECT
public:
    QString filePath() const;   // the project file
    QString directory() const;  // the directory that holds it
    QString name() const;
    QStringList files() const;  // absolute paths, in the order added

    // Adds the files not listed yet and saves the project file. False (with a
    // host message) when the file cannot be written; nothing is lost then.
    bool addFiles(const QStringList& files);

signals:
    void filesChanged();

private:
    friend class ProjectManager;
    IProject(const QString& filePath, const QString& name, const QStringList& files);
    bool save(const QStringList& files);

    QString m_filePath;
    QString m_name;
    QStringList m_files;
};

class HOST_EXPORT ProjectManager : public QObject
{
    Q_OBJECT
public:
    static ProjectManager* instance();
    // The open project; null when none is open.
    static IProject* currentProject();

    // Opens a project file; false (with a host message) when it is missing or malformed.
    static bool openProject(const QString& filePath);
    // Creates a new, empty project file and opens it.
    static bool createProject(const QString& filePath);
    static void closeProject();

signals:
    void currentProjectChanged();

private:
    ProjectManager() = default;
};

} // namespace Core
