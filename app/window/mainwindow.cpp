#include "mainwindow.h"

#include "catalogueview.h"
#include "corechoice.h"
#include "devicechooser.h"
#include "editorarea.h"
#include "logpane.h"
#include "mainwindow_operations.h"
#include "projectpane.h"
#include "reportview.h"
#include "settingskeys.h"

#include "core/editormanager.h"
#include "core/projectmanager.h"
#include "core/viewmanager.h"
#include "ipcore/baseipcore.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace IPGen {

namespace {

// The device a first start proposes: the one of the typical example.
const char kDefaultDeviceId[] = "MX40-CS256-C6";

} // namespace

// Whether the window opens the most recent project at start (true unless set).
const char kReopenLastProject[] = "reopenLastProject";

namespace {

// The host's services are single: one message sink, one editor handler, one
// dialog parent. They serve the newest window that lives; when the last one
// goes, the host's batch behaviour returns.
struct HostServices {
    QList<MainWindow*> windows;
    Host::MessageSink batchSink;  // the sink from before the first window
};

HostServices& services()
{
    static HostServices s;
    return s;
}

// A one-line label that shows as much of its text as its width allows,
// "..." where it is cut.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel() { setTextFormat(Qt::PlainText); }
    void setFullText(const QString& text)
    {
        m_full = text;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};

} // namespace

MainWindow::MainWindow(const QString& pluginDir, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));

    m_log = new LogPane;
    buildLayout();
    buildActions();
    buildMenus();
    attach();

    m_pluginDir = QDir(pluginDir).absolutePath();
    m_loader.loadDirectory(pluginDir);
    const QList<IPCore::BaseIPCore*> cores = m_loader.cores();
    const QString shownDir = QDir::toNativeSeparators(pluginDir);
    if (cores.isEmpty())
        Host::error(tr("No IP core found in %1.").arg(shownDir));
    else
        Host::info(tr("Loaded %1 IP core(s) from %2.").arg(cores.size()).arg(shownDir));
    m_catalogue->setCores(cores);

    const QSettings settings;
    if (!m_catalogue->selectCore(settings.value(QLatin1String(SettingsKey::lastCore)).toString())
        && !m_catalogue->selectCore(QString::fromLatin1(kDefaultCoreId)) && !cores.isEmpty())
        m_catalogue->selectCore(cores.first()->id());
    if (!m_devices->selectDevice(settings.value(QLatin1String(SettingsKey::lastDevice)).toString()))
        m_devices->selectDevice(QString::fromLatin1(kDefaultDeviceId));
    m_devices->setCore(m_catalogue->currentCore());
    m_catalogue->setDevice(m_devices->currentDevice());

    connect(m_catalogue, &CatalogueView::currentCoreChanged, this,
            [this](IPCore::BaseIPCore* core) {
                m_devices->setCore(core);
                if (core)
                    QSettings().setValue(QLatin1String(SettingsKey::lastCore), core->id());
                updateActions();
            });
    connect(m_catalogue, &QTreeWidget::itemActivated, this, [this] {
        if (m_catalogue->currentCore())
            newInstance();
    });
    connect(m_devices, &DeviceChooser::currentDeviceChanged, this,
            [this](const DEV::DeviceArg& device) {
                m_catalogue->setDevice(device);
                QSettings().setValue(QLatin1String(SettingsKey::lastDevice), device.id());
                updateActions();
            });
    connect(m_project, &ProjectPane::fileActivated, m_editors, &EditorArea::openFile);
    connect(m_project, &ProjectPane::instanceActionRequested, this,
            [this](ProjectPane::InstanceAction action, const QString& file) {
                instanceAction(int(action), file);
            });
    connect(Core::ProjectManager::instance(), &Core::ProjectManager::currentProjectChanged, this,
            &MainWindow::updateActions);
    connect(Core::ProjectManager::instance(), &Core::ProjectManager::currentProjectChanged, this,
            &MainWindow::updateTitle);
    connect(m_catalogue, &CatalogueView::currentCoreChanged, this, [this] { showStatus(QString()); });
    connect(m_devices, &DeviceChooser::currentDeviceChanged, this, [this] { showStatus(QString()); });
    updateActions();
    updateTitle();
    fillRecentMenu();
    fillRecentInstancesMenu();
    setFocusOrder();
    restoreLayout();
    closeOnStopSignals();
    followSession();
}

MainWindow::~MainWindow()
{
    // Operations still running end with the window, unlogged, their tools
    // and temporary files with them.
    for (ChildOperation* op : findChildren<ChildOperation*>()) {
        op->disconnect(this);
        op->stopAndWait();
    }
    detach();
}

void MainWindow::attach()
{
    HostServices& s = services();
    if (s.windows.isEmpty()) {
        s.batchSink = Host::setMessageSink([](Host::Severity severity, const QString& text) {
            services().windows.last()->showMessage(severity, text);
        });
        Core::EditorManager::setHandler([](const QString& path) -> Core::IEditor* {
            return services().windows.last()->m_editors->openFile(path);
        });
    }
    s.windows.append(this);
    Core::ViewManager::setDialogParent(this);
}

void MainWindow::detach()
{
    HostServices& s = services();
    s.windows.removeAll(this);
    if (!s.windows.isEmpty()) {
        Core::ViewManager::setDialogParent(s.windows.last());
        return;
    }
    Host::setMessageSink(s.batchSink);
    Core::EditorManager::setHandler(Core::EditorManager::Handler());
    if (Core::ViewManager::dialogParent() == this)
        Core::ViewManager::setDialogParent(nullptr);
}

void MainWindow::buildLayout()
{
    m_catalogue = new CatalogueView;
    m_devices = new DeviceChooser;
    m_editors = new EditorArea;
    m_project = new ProjectPane;

    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("cataloguePanel"));
    auto* heading = new QLabel(tr("<b>IP Catalogue</b>"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(heading);
    leftLayout->addWidget(m_catalogue, 1);
    leftLayout->addWidget(m_devices);
    m_buttonsRow = new QHBoxLayout;
    leftLayout->addLayout(m_buttonsRow);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->addWidget(left);
    splitter->addWidget(m_editors);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    m_splitter = splitter;
    setCentralWidget(splitter);

    auto* projectDock = new QDockWidget(tr("Project"), this);
    m_projectDock = projectDock;
    projectDock->setObjectName(QStringLiteral("projectDock"));
    projectDock->setWidget(m_project);
    addDockWidget(Qt::RightDockWidgetArea, projectDock);

    auto* logDock = new QDockWidget(tr("Messages"), this);
    m_logDock = logDock;
    logDock->setObjectName(QStringLiteral("logDock"));
    logDock->setWidget(m_log);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);

    // The newest message, cut to its room (the whole text in its tool tip):
    // it never runs into the indicator or the project's name.
    m_statusText = new ElidedLabel;
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusText->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_statusText, 1);
    m_indicator = new OperationIndicator;
    statusBar()->addPermanentWidget(m_indicator);
    connect(m_indicator, &OperationIndicator::cancelled, this, [this] {
        if (!m_waiting.isEmpty())
            Host::warning(tr("Verify All: cancelled; %n instance(s) not verified", nullptr,
                             m_waiting.size()));
        m_waiting.clear();
    });
    m_statusProject = new QLabel;
    m_statusProject->setObjectName(QStringLiteral("statusProject"));
    statusBar()->addPermanentWidget(m_statusProject);
}

void MainWindow::buildActions()
{
    m_newInstance = new QAction(tr("&New Instance..."), this);
    m_newInstance->setObjectName(QStringLiteral("actionNewInstance"));
    m_newInstance->setShortcut(QKeySequence::New);
    m_newInstance->setStatusTip(tr("Configure a new instance of the selected IP core"));
    connect(m_newInstance, &QAction::triggered, this, &MainWindow::newInstance);

    m_openInstance = new QAction(tr("&Open Instance..."), this);
    m_openInstance->setObjectName(QStringLiteral("actionOpenInstance"));
    m_openInstance->setShortcut(QKeySequence::Open);
    m_openInstance->setStatusTip(tr("Re-open an instance from its IP configuration file (.ipc)"));
    connect(m_openInstance, &QAction::triggered, this, &MainWindow::openInstance);

    m_newProject = new QAction(tr("New &Project..."), this);
    m_newProject->setObjectName(QStringLiteral("actionNewProject"));
    connect(m_newProject, &QAction::triggered, this, &MainWindow::newProject);

    m_openProject = new QAction(tr("Open P&roject..."), this);
    m_openProject->setObjectName(QStringLiteral("actionOpenProject"));
    connect(m_openProject, &QAction::triggered, this, &MainWindow::openProjectDialog);

    m_closeProject = new QAction(tr("&Close Project"), this);
    m_closeProject->setObjectName(QStringLiteral("actionCloseProject"));
    connect(m_closeProject, &QAction::triggered, this, [] { Core::ProjectManager::closeProject(); });

    m_changeDevice = new QAction(tr("Change &Device..."), this);
    m_changeDevice->setObjectName(QStringLiteral("actionChangeDevice"));
    m_changeDevice->setStatusTip(tr("Re-open the current instance for another target device"));
    connect(m_changeDevice, &QAction::triggered, this, [this] { changeDevice(m_currentInstance); });

    m_quit = new QAction(tr("&Quit"), this);
    m_quit->setObjectName(QStringLiteral("actionQuit"));
    m_quit->setShortcut(QKeySequence::Quit);
    connect(m_quit, &QAction::triggered, this, &QWidget::close);

    m_leftStops = {m_catalogue, m_devices->findChild<QComboBox*>(QStringLiteral("deviceCombo"))};
    for (QAction* action : {m_newInstance, m_openInstance}) {
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::StrongFocus);
        m_buttonsRow->addWidget(button);
        m_leftStops << button;
    }
    m_buttonsRow->addStretch(1);
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(m_newInstance);
    file->addAction(m_openInstance);
    m_recentInstancesMenu = file->addMenu(tr("Recent &Instances"));
    m_recentInstancesMenu->setObjectName(QStringLiteral("menuRecentInstances"));
    file->addAction(m_changeDevice);
    file->addSeparator();
    file->addAction(m_newProject);
    file->addAction(m_openProject);
    m_recentMenu = file->addMenu(tr("Recent Pro&jects"));
    m_recentMenu->setObjectName(QStringLiteral("menuRecentProjects"));
    file->addAction(m_closeProject);
    file->addAction(tr("Project R&eport"), this, [this] {
            showProjectReport(this, m_verifyProgram);
        })->setObjectName(QStringLiteral("actionProjectReport"));
    QAction* reopen = file->addAction(tr("Reopen &Last Project at Start"));
    reopen->setObjectName(QStringLiteral("actionReopenLastProject"));
    reopen->setCheckable(true);
    reopen->setChecked(QSettings().value(QLatin1String(kReopenLastProject), true).toBool());
    connect(reopen, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(QLatin1String(kReopenLastProject), on); });
    file->addSeparator();
    file->addAction(m_editors->closeTabAction());
    file->addAction(m_editors->closeAllAction());
    file->addSeparator();
    file->addAction(m_quit);

    QMenu* editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->setObjectName(QStringLiteral("menuEdit"));
    editMenu->addAction(m_editors->copyInstantiationAction());
    editMenu->addAction(m_editors->findAction());

    buildViewMenu();
    buildHelpMenu();
}

void MainWindow::updateActions()
{
    IPCore::BaseIPCore* core = m_catalogue->currentCore();
    m_newInstance->setEnabled(core && m_devices->isSupported());
    m_newInstance->setToolTip(!core ? tr("Select an IP core in the catalogue")
                                    : m_devices->supportText());
    m_openInstance->setEnabled(!m_loader.cores().isEmpty());
    m_changeDevice->setEnabled(!m_currentInstance.isEmpty() && !m_loader.cores().isEmpty());

    Core::IProject* project = Core::ProjectManager::currentProject();
    m_closeProject->setEnabled(project != nullptr);
    m_statusProject->setText(project ? tr("Project: %1").arg(project->name())
                                     : tr("No project"));
}

void MainWindow::showMessage(Host::Severity severity, const QString& text)
{
    m_log->addMessage(severity, text);
    // The status bar tells what happened last: a newer message, whatever
    // its kind, replaces an older error.
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    switch (severity) {
    case Host::Severity::Error: showStatus(tr("Error: %1").arg(line)); break;
    case Host::Severity::Warning: showStatus(tr("Warning: %1").arg(line)); break;
    case Host::Severity::Info: showStatus(line); break;
    }
}

void MainWindow::showStatus(const QString& text)
{
    m_statusText->setToolTip(text);
    static_cast<ElidedLabel*>(m_statusText)->setFullText(text);
}

QString MainWindow::statusText() const
{
    return m_statusText->toolTip();
}

QString MainWindow::choosePath(int mode, const QString& caption, const QString& start,
                               const QString& filter)
{
    // A file chooser as the platform makes it, but never larger than the
    // screen (a large scale factor would push its buttons off it).
    QFileDialog chooser(this, caption, start, filter);
    chooser.setFileMode(QFileDialog::FileMode(mode));
    if (mode == QFileDialog::Directory)
        chooser.setOption(QFileDialog::ShowDirsOnly);
    if (mode == QFileDialog::AnyFile)
        chooser.setAcceptMode(QFileDialog::AcceptSave);
    if (const QScreen* screen = this->screen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        chooser.setMinimumSize(chooser.minimumSizeHint().boundedTo(room));
        chooser.resize(chooser.sizeHint().boundedTo(room));
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return QString();
    return chooser.selectedFiles().first();
}

QString MainWindow::startDirectory(const char* settingsKey) const
{
    const QString stored = QSettings().value(QLatin1String(settingsKey)).toString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    if (Core::IProject* project = Core::ProjectManager::currentProject())
        return project->directory();
    return QDir::homePath();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        reopenLastProject();
    }
    if (m_laidOut)
        return;
    // The first time, by proportion: the panes' own size hints would give
    // the catalogue's long summaries most of the width.
    m_laidOut = true;
    layOutByProportion();
}

void MainWindow::layOutByProportion()
{
    resizeDocks({m_projectDock}, {width() / 6}, Qt::Horizontal);
    resizeDocks({m_logDock}, {height() / 5}, Qt::Vertical);
    QTimer::singleShot(0, this, [this] {
        const int total = m_splitter->width();
        m_splitter->setSizes({total * 2 / 5, total - total * 2 / 5});
    });
}

} // namespace IPGen
