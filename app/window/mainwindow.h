#pragma once

#include "operationrun.h"

#include "host/messages.h"
#include "host/pluginloader.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QDir;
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
class OperationIndicator;
class OperationRecorder;
class WindowAnswerer;
class ProjectPane;
struct CommonOptions;
struct OperationReport;
struct RegenerateResult;

// The setting that says whether the window reopens the last project at start.
extern const char kReopenLastProject[];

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
    // Opens the instance for another target device: the dialog's estimate and
    // checks run for it, and OK writes it into the instance.
    bool retargetInstance(const QString& file, const QString& deviceId);
    // Starts regenerating the instance (ipgen regenerate FILE --force
    // --json) in its own process, as its dialog's OK would, without asking
    // before it overwrites the instance's files; when it succeeded, the
    // instance's tabs show its files as written. False when it did not
    // start: the instance is busy or gone, or the process could not start.
    bool regenerateInstance(const QString& file);
    // Starts regenerating every instance of the open project (ipgen
    // regenerate --project P --all --force --json) in one process of its
    // own; the indicator counts the instances done ("N of M"), each is busy
    // until it ends, and each is reported as regenerateInstance() reports
    // it. False when it did not start: no project or no instance, one of
    // them busy, or the process could not start.
    bool regenerateAll();
    // Starts writing the instance's test bench (ipgen testbench FILE --json)
    // in its own process, after asking whether an existing bench is to be
    // replaced; opens the bench when it was written. False when it did not
    // start: the instance is busy, the question was answered No, or the
    // process could not start.
    bool writeTestBench(const QString& file);
    // Starts the instance's proof (ipgen verify FILE --json) in its own
    // process and logs its result when it ends; false when the instance is
    // busy or the process could not start.
    bool verifyInstance(const QString& file);
    bool isVerifying(const QString& file) const;
    // Verifies every instance of the open project, one after another (the
    // indicator counts them, "N of M"); the busy ones are left out. The
    // number of instances it will verify.
    int verifyAll();
    // The instances waiting for their turn of verifyAll().
    QStringList waitingToVerify() const { return m_waiting; }
    // An instance with an operation running (Verify, Write Test Bench,
    // Regenerate) is
    // busy: the window refuses its other actions, with a message, until the
    // operation ends.
    bool isBusy(const QString& file) const { return m_operations.contains(file); }
    ChildOperation* operationOf(const QString& file) const;
    OperationIndicator* operationIndicator() const { return m_indicator; }
    // Stops the instance's operation; false when none runs.
    bool cancelOperation(const QString& file);
    // Stops every running operation and waits until each has ended.
    void stopAllOperations();
    // The ipgen binary that runs the long operations: this application's by default.
    void setVerifyProgram(const QString& program) { m_verifyProgram = program; }
    // The text the status bar shows now (empty: none).
    QString statusText() const;
    // Whether closing asks before it stops running operations (a session
    // that ends, or a stop signal, does not ask).
    void setAskBeforeStopping(bool ask) { m_askBeforeStopping = ask; }
    QStringList recentInstances() const;
    QMenu* recentInstancesMenu() const { return m_recentInstancesMenu; }
    QAction* changeDeviceAction() const { return m_changeDevice; }
    // The entries Change Device offers for the instance file: each device of
    // the catalogue, "ID (family)", marked where the instance's core does not
    // support it.
    QStringList deviceChoices(const QString& file) const;

public slots:
    void newInstance();
    void openInstance();
    void newProject();
    void openProjectDialog();
    void showUserGuide();
    void showGettingStarted();
    // Asks for a device and retargets the instance to it.
    void changeDevice(const QString& file);

    // The instance that the title names: the .ipc file last created or opened.
    QString currentInstance() const { return m_currentInstance; }
    void setCurrentInstance(const QString& ipcFile);
    // Writes the geometry and the pane layout to the settings (closing does).
    void saveLayout() const;
    // From now on SIGTERM, SIGINT and SIGHUP close every main window as
    // closing it does, without asking (once per process; the first window
    // does it).
    static void closeOnStopSignals();
    // Opens the most recent project when the setting asks for it and no
    // project is open (the first show does it).
    void reopenLastProject();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Makes this window the one the host's services use / stops that.
    void attach();
    void detach();
    void buildActions();
    void buildMenus();
    void buildHelpMenu();
    void buildViewMenu();
    void setFocusOrder();
    void updateTitle();
    void followSession();
    void restoreLayout();
    void layOutByProportion();
    void buildLayout();
    void updateActions();
    void fillRecentMenu();
    // Fills `menu` with the recent `files`, each opened by `open`, or "(none)";
    // its Clear List empties the list kept under `key` and calls `refill`.
    void fillRecentFiles(QMenu* menu, const QStringList& files, const char* key,
                         const std::function<void(const QString&)>& open,
                         const std::function<void()>& refill);
    void rememberProject(const QString& file);
    // Adds the instance to the recent ones and, with `current`, makes it the
    // one the title names.
    void rememberInstance(const QString& file, bool current);
    // An instance whose dialog closed with OK: current, and its files as written.
    void instanceWritten(const QString& file);
    void fillRecentInstancesMenu();
    bool openInstanceFor(const QString& file, const QString& deviceId);
    // Runs an instance's dialog (runOpenDialog(), runNewDialog()) answered
    // by the user; false when it was refused before the dialog.
    bool runInstanceDialog(WindowAnswerer& answerer,
                           const std::function<int(OperationRecorder&)>& run);
    // The options of the dialogs the window runs in this process.
    CommonOptions dialogOptions() const;
    void instanceAction(int action, const QString& file);
    void showMessage(Host::Severity severity, const QString& text);
    void showStatus(const QString& text);
    // True (after a message naming the running operation) when file is busy.
    bool refuseBusy(const QString& file, const QString& action);
    // The plug-ins and the project an operation of the window runs with.
    CommonOptions commonOptions() const;
    // Starts an operation's request on an instance as a window operation,
    // where the operations layer puts the window's requests (a child), and
    // tracks it: busy, in the progress indicator. Null after a message when
    // it did not start.
    template <typename Request>
    ChildOperation* startOperation(const QString& name, const QString& file,
                                   const Request& request)
    {
        return track(name, file,
                     IPGen::startOperation(name, file, request, Caller::Window, nullptr,
                                           operationProgram(), this));
    }
    ChildOperation* track(const QString& name, const QString& file,
                          const StartedOperation& started);
    // The ipgen that runs the window's operations.
    QString operationProgram() const;
    void startNextWaiting();
    void finishWriteTestBench(const QString& file, bool cancelled, const OperationReport& report);
    // Logs how a regenerate ended and, where it regenerated the instance,
    // shows its files as written.
    // With `current`, the instance regenerated becomes the one the title names.
    void finishRegenerate(const QString& file, const RegenerateResult& result,
                          bool current = true);
    void finishRegenerateAll(const QStringList& instances, const QDir& dir,
                             const RegenerateResult& run, const OperationReport& report);
    QString startDirectory(const char* settingsKey) const;
    // A file or directory (mode: a QFileDialog::FileMode) chosen by the
    // user; empty when cancelled.
    QString choosePath(int mode, const QString& caption, const QString& start,
                       const QString& filter);

    Host::PluginLoader m_loader;
    QString m_pluginDir; // where the cores were loaded from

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
    bool m_shownOnce = false;
    QList<QWidget*> m_leftStops; // the catalogue panel's focus stops, in order
    QList<QWidget*> m_focusStops; // every stop of Tab, in order
    QString m_currentInstance;
    QString m_verifyProgram;
    QHash<QString, QPointer<ChildOperation>> m_operations; // busy instances
    OperationIndicator* m_indicator = nullptr;
    QStringList m_waiting; // instances verifyAll() has yet to verify
    QLabel* m_statusText = nullptr;
    bool m_askBeforeStopping = true;

    QAction* m_newInstance = nullptr;
    QAction* m_openInstance = nullptr;
    QAction* m_newProject = nullptr;
    QAction* m_openProject = nullptr;
    QAction* m_closeProject = nullptr;
    QAction* m_projectReport = nullptr;
    QAction* m_quit = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_recentInstancesMenu = nullptr;
    QAction* m_changeDevice = nullptr;
    QAction* m_userGuide = nullptr;
    QAction* m_gettingStarted = nullptr;
};

} // namespace IPGen
