#pragma once

#include "host/host_global.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Core {

// A project: a file on disk (JSON) listing the design's source files.
//
// Several processes may change one project file at the same time (the window,
// and any number of batch commands). Every change takes the project's lock
// (a lock file beside it), reads the file as it is on disk then, makes its own
// change to that list and replaces the file atomically, so that no process's
// entries are lost. The list held here follows what was read last.
class HOST_EXPORT IProject : public QObject
{
    Q_OBJECT
public:
    QString filePath() const;   // the project file
    QString directory() const;  // the directory that holds it
    QString name() const;
    QStringList files() const;  // absolute paths, in the order added

    // Adds the files not listed yet and saves the project file. False (with a
    // host message) when the file cannot be locked, read or written; the file
    // is then left as it was.
    bool addFiles(const QStringList& files);
    // Removes the files listed; as addFiles.
    bool removeFiles(const QStringList& files);
    // The change of both, under one lock: `added` not listed yet are added,
    // `removed` are taken out. The file is written only when its list changes.
    bool update(const QStringList& added, const QStringList& removed);

    // Reads the file again, as another process may have changed it; emits
    // filesChanged when the list differs. False (with a host message) when it
    // cannot be read; the list held stays then.
    bool reload();

signals:
    void filesChanged();

private:
    friend class ProjectManager;
    IProject(const QString& filePath, const QString& name, const QStringList& files);
    bool save(const QStringList& files);
    void follow(const QString& name, const QStringList& files);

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

    // How long a change waits for another process's lock on the project
    // file before it fails, naming the holder (default 60 s).
    static void setLockTimeout(int milliseconds);
    static int lockTimeout();

signals:
    void currentProjectChanged();

private:
    ProjectManager() = default;
};

} // namespace Core
