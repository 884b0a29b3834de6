#include "mainwindow.h"

#include "catalogueview.h"
#include "corechoice.h"
#include "devicechooser.h"
#include "editorarea.h"
#include "mainwindow_operations.h"
#include "logpane.h"
#include "projectpane.h"
#include "settingskeys.h"

#include "core/editormanager.h"
#include "core/projectmanager.h"
#include "core/viewmanager.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QSettings>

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

} // namespace IPGen
