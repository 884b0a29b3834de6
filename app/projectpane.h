#pragma once

#include <QAction>
#include <QPointer>
#include <QSet>
#include <QWidget>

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
// Regenerate, Write Test Bench, Verify, Change Device and Show in Folder;
// Verify is disabled while a proof of that instance runs. A file's
// offers Open and Show in Folder. Activating an instance opens it, a file
// opens it in an editor.
class ProjectPane : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectPane(QWidget* parent = nullptr);

    enum class InstanceAction {
        Open, Regenerate, WriteTestBench, Verify, ChangeDevice, ShowInFolder
    };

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
    // Marks the instance whose proof runs (Verify disabled in its menu) or ended.
    void setVerifying(const QString& ipcFile, bool running);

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
    void activate(QTreeWidgetItem* item);
    void showMenu(const QPoint& at);
    QTreeWidgetItem* itemFor(const QString& path) const;

    QLabel* m_heading;
    QTreeWidget* m_tree;
    QMenu* m_menu = nullptr;
    QPointer<QAction> m_verifyAction; // in m_menu, for m_menuFile
    QString m_menuFile;
    QSet<QString> m_verifying;
    QPointer<Core::IProject> m_project;
};

} // namespace IPGen
