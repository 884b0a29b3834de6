#pragma once

#include "host/messages.h"
#include "host/pluginloader.h"

#include <QMainWindow>

class QAction;
class QDockWidget;
class QSplitter;
class QHBoxLayout;
class QLabel;
class QMenu;

namespace IPCore { class BaseIPCore; }

namespace IPGen {

class CatalogueView;
class DeviceChooser;
class EditorArea;
class LogPane;
class ProjectPane;

// The main window of ipgen: the catalogue of IP cores and the target device on
// the left, the editors of generated files in the middle, the open project's
// files and the host's messages in docks. While it lives it is the parent of
// the cores' dialogs, shows the editors that cores open and logs every host
// message.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Loads the IP plug-ins of pluginDir into the catalogue.
    explicit MainWindow(const QString& pluginDir, QWidget* parent = nullptr);
    ~MainWindow() override;

    CatalogueView* catalogue() const { return m_catalogue; }
    DeviceChooser* deviceChooser() const { return m_devices; }
    EditorArea* editors() const { return m_editors; }
    ProjectPane* projectPane() const { return m_project; }
    LogPane* log() const { return m_log; }
    QAction* newInstanceAction() const { return m_newInstance; }
    QAction* openInstanceAction() const { return m_openInstance; }
    QMenu* recentProjectsMenu() const { return m_recentMenu; }
    QAction* userGuideAction() const { return m_userGuide; }
    QAction* gettingStartedAction() const { return m_gettingStarted; }
    // The user guide that a core's catalogue names, in its package's directory;
    // empty when it names none.
    QString userGuidePath(IPCore::BaseIPCore* core) const;
    QList<IPCore::BaseIPCore*> cores() const { return m_loader.cores(); }

    // Projects: open or create one, and remember it among the recent ones.
    bool openProject(const QString& file);
    bool createProject(const QString& file);
    QStringList recentProjects() const;

    // Runs the selected core's create() in dir for the chosen device.
    bool newInstanceIn(const QString& dir);
    // Runs open() on an instance file, with the core its "type" names (else
    // the selected one).
    bool openInstanceFile(const QString& file);

public slots:
    void newInstance();
    void openInstance();
    void newProject();
    void openProjectDialog();
    void showUserGuide();
    void showGettingStarted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Makes this window the one the host's services use / stops that.
    void attach();
    void detach();
    void buildActions();
    void buildMenus();
    void buildHelpMenu();
    void buildLayout();
    void updateActions();
    void fillRecentMenu();
    void rememberProject(const QString& file);
    void showMessage(Host::Severity severity, const QString& text);
    QString startDirectory(const char* settingsKey) const;

    Host::PluginLoader m_loader;

    CatalogueView* m_catalogue = nullptr;
    DeviceChooser* m_devices = nullptr;
    EditorArea* m_editors = nullptr;
    ProjectPane* m_project = nullptr;
    LogPane* m_log = nullptr;
    QLabel* m_statusProject = nullptr;
    QHBoxLayout* m_buttonsRow = nullptr;
    QSplitter* m_splitter = nullptr;
    QDockWidget* m_projectDock = nullptr;
    QDockWidget* m_logDock = nullptr;
    bool m_laidOut = false;

    QAction* m_newInstance = nullptr;
    QAction* m_openInstance = nullptr;
    QAction* m_newProject = nullptr;
    QAction* m_openProject = nullptr;
    QAction* m_closeProject = nullptr;
    QAction* m_quit = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_userGuide = nullptr;
    QAction* m_gettingStarted = nullptr;
};

} // namespace IPGen
