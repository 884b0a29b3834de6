#pragma once

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QFileSystemWatcher;

class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Core { class IProject; }

namespace IPGen {

// The open project: its instances, each an IP configuration file (.ipc) with
// the files generated from it under it, and the project's other files. It
// follows Core::ProjectManager: a project that is opened, created or closed,
// and files added to it, show at once.
//
// An instance's menu (context menu, or the keyboard's menu key) offers Open,
// Regenerate, Write Test Bench, Verify, Change Device, Show Datasheet (its
// <name>.html in the web browser), Show in Folder and
// Verify All (every instance of the project, one after another) and
// Regenerate All (every instance of the project);
// while an operation runs on the instance it is shown busy, those actions
// are disabled and the menu offers to cancel it. A file's menu offers Open
// and Show in Folder. Activating an instance opens it, a file opens it in an
// editor.
//
// The generated files are watched on disk: one that is deleted stays listed,
// marked "missing", one that changes after the pane listed it (or after
// rescan()) is marked "changed on disk"; both offer to regenerate the
// instance.
class ProjectPane : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectPane(QWidget* parent = nullptr);

    enum class InstanceAction {
        Open, Regenerate, WriteTestBench, Verify, ChangeDevice, ShowInFolder, Cancel, VerifyAll,
        RegenerateAll
    };
    enum class FileMark { None, Missing, Changed };

    // The project's files as listed, absolute paths in project order.
    QStringList files() const;
    // The instances listed: their .ipc files, in project order.
    QStringList instances() const;
    // The files listed under an instance.
    QStringList outputsOf(const QString& ipcFile) const;
    QString heading() const;
    // The menu of the item that shows path (an .ipc file or another file).
    QMenu* menuFor(const QString& path);
    QTreeWidget* tree() const { return m_tree; }
    // Marks the instance on which the operation `name` runs; an empty name:
    // none runs any more.
    void setBusy(const QString& ipcFile, const QString& name);
    bool isBusy(const QString& ipcFile) const { return m_busy.contains(ipcFile); }
    // What the pane shows of a generated file that is listed.
    FileMark markOf(const QString& path) const;
    // Takes the instance's files as they are now as its generated ones (the
    // window has just written them): their marks go.
    void rescan(const QString& ipcFile);

    // The generated files of an instance file that exist: module, template,
    // data file and mod file, both languages looked for.
    static QStringList instanceOutputs(const QString& ipcFile);

signals:
    // A file was double-clicked or activated with the keyboard.
    void fileActivated(const QString& path);
    void instanceActionRequested(InstanceAction action, const QString& ipcFile);

private:
    void followProject();
    void refresh();
    void updateMarks();
    void watchFiles();
    void activate(QTreeWidgetItem* item);
    void showMenu(const QPoint& at);
    QTreeWidgetItem* itemFor(const QString& path) const;

    QLabel* m_heading;
    QTreeWidget* m_tree;
    QMenu* m_menu = nullptr;
    QString m_menuFile;
    QHash<QString, QString> m_busy;      // instance -> the operation running on it
    QHash<QString, QString> m_seen;      // generated file -> its state when last taken
    QHash<QString, QStringList> m_known; // instance -> the generated files it had
    QFileSystemWatcher* m_watcher;
    QPointer<Core::IProject> m_project;
};

} // namespace IPGen
