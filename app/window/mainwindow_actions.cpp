/*
 * Creates the window's commands, places them in the button row and the menus, and switches them on
 * and off with the state of the window. The constructor calls buildLayout(), buildActions() and
 * buildMenus() in that order, because each uses widgets or actions the one before it made.
 * updateActions() then derives every enabled state afresh from the selected core, the device, the
 * current instance and the open project, so it can be called after any change. choosePath() and
 * startDirectory() serve the file dialogs: one runs the chooser, the other picks where it starts.
 */
#include "mainwindow.h"

#include "catalogueview.h"
#include "devicechooser.h"
#include "editorarea.h"
#include "reportview.h"

#include "core/projectmanager.h"
#include "ipcore/baseipcore.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QToolButton>

// The main window's actions and menus, their enabled states, and the file
// chooser they open.

namespace IPGen {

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
    // Nothing is updated here: the constructor connects currentProjectChanged to updateActions()
    // and updateTitle().
    connect(m_closeProject, &QAction::triggered, this, [] { Core::ProjectManager::closeProject(); });

    m_changeDevice = new QAction(tr("Change &Device..."), this);
    m_changeDevice->setObjectName(QStringLiteral("actionChangeDevice"));
    m_changeDevice->setStatusTip(tr("Re-open the current instance for another target device"));
    // The lambda reads m_currentInstance when the action is triggered, so it takes the instance
    // current at that time.
    connect(m_changeDevice, &QAction::triggered, this, [this] { changeDevice(m_currentInstance); });

    m_quit = new QAction(tr("&Quit"), this);
    m_quit->setObjectName(QStringLiteral("actionQuit"));
    m_quit->setShortcut(QKeySequence::Quit);
    // Goes through close(), so quitting runs the same closeEvent() as closing the window by its
    // frame.
    connect(m_quit, &QAction::triggered, this, &QWidget::close);

    // The order of this list is the focus order: catalogue, device box, then the two buttons added
    // below. The box is found by its object name, so renaming it in the chooser would put a null
    // pointer here.
    m_leftStops = {m_catalogue, m_devices->findChild<QComboBox*>(QStringLiteral("deviceCombo"))};
    for (QAction* action : {m_newInstance, m_openInstance}) {
        auto* button = new QToolButton;
        // The default action gives the button its text, tool tip and enabled state, so
        // updateActions() need only set the action.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A tool button takes focus only by Tab by default; this adds focus by click.
        button->setFocusPolicy(Qt::StrongFocus);
        m_buttonsRow->addWidget(button);
        m_leftStops << button;
    }
    // Takes up the spare width after the buttons, which keeps them together at the start of the
    // row.
    m_buttonsRow->addStretch(1);
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(m_newInstance);
    file->addAction(m_openInstance);
    // Left empty here; the constructor calls fillRecentInstancesMenu() after the menus are built.
    m_recentInstancesMenu = file->addMenu(tr("Recent &Instances"));
    m_recentInstancesMenu->setObjectName(QStringLiteral("menuRecentInstances"));
    file->addAction(m_changeDevice);
    file->addSeparator();
    file->addAction(m_newProject);
    file->addAction(m_openProject);
    m_recentMenu = file->addMenu(tr("Recent Pro&jects"));
    m_recentMenu->setObjectName(QStringLiteral("menuRecentProjects"));
    file->addAction(m_closeProject);
    // Enabled while a project is open (updateActions()).
    m_projectReport = file->addAction(tr("Project R&eport"), this, [this] {
        // The program is read at the click, so a later setVerifyProgram() counts.
        showProjectReport(this, m_verifyProgram);
    });
    m_projectReport->setObjectName(QStringLiteral("actionProjectReport"));
    QAction* reopen = file->addAction(tr("Reopen &Last Project at Start"));
    reopen->setObjectName(QStringLiteral("actionReopenLastProject"));
    reopen->setCheckable(true);
    // Set before toggled is connected, so showing the stored value does not write it back. Without
    // a stored value the entry is checked.
    reopen->setChecked(QSettings().value(QLatin1String(kReopenLastProject), true).toBool());
    connect(reopen, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(QLatin1String(kReopenLastProject), on); });
    file->addSeparator();
    // The tab, copy and find actions belong to the editor area, which must therefore exist before
    // the menus are built.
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
    // Needs both a selected core and a device that it supports; the tool tip below tells which is
    // missing, with the core asked for first.
    m_newInstance->setEnabled(core && m_devices->isSupported());
    m_newInstance->setToolTip(!core ? tr("Select an IP core in the catalogue")
                                    : m_devices->supportText());
    // Any loaded core will do, since an instance file names its own core and does not depend on
    // the selection.
    m_openInstance->setEnabled(!m_loader.cores().isEmpty());
    m_changeDevice->setEnabled(!m_currentInstance.isEmpty() && !m_loader.cores().isEmpty());

    Core::IProject* project = Core::ProjectManager::currentProject();
    m_closeProject->setEnabled(project != nullptr);
    // Unlike the other actions, this one is made in buildMenus(), so it is null until that has
    // run.
    if (m_projectReport)
        m_projectReport->setEnabled(project != nullptr);
    m_statusProject->setText(project ? tr("Project: %1").arg(project->name())
                                     : tr("No project"));
}

QString MainWindow::choosePath(int mode, const QString& caption, const QString& start,
                               const QString& filter)
{
    // A file chooser as the platform makes it, but never larger than the
    // screen (a large scale factor would push its buttons off it).
    QFileDialog chooser(this, caption, start, filter);
    // The mode travels as an int because the header does not include QFileDialog; callers must
    // pass a QFileDialog::FileMode value.
    chooser.setFileMode(QFileDialog::FileMode(mode));
    if (mode == QFileDialog::Directory)
        chooser.setOption(QFileDialog::ShowDirsOnly);
    // AnyFile also accepts a name that does not exist yet, so it is used for saving, and the
    // dialog then asks before an existing file is chosen.
    if (mode == QFileDialog::AnyFile)
        chooser.setAcceptMode(QFileDialog::AcceptSave);
    if (const QScreen* screen = this->screen()) {
        // Nine tenths of the area free of panels: 1920 x 1040 leaves 1728 x 936.
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        // The minimum is limited first, because resize() cannot make a dialog smaller than its
        // minimum size.
        chooser.setMinimumSize(chooser.minimumSizeHint().boundedTo(room));
        chooser.resize(chooser.sizeHint().boundedTo(room));
    }
    // Cancelling and accepting without a selection both give an empty string, which callers must
    // take as no choice.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return QString();
    return chooser.selectedFiles().first();
}

QString MainWindow::startDirectory(const char* settingsKey) const
{
    const QString stored = QSettings().value(QLatin1String(settingsKey)).toString();
    // A remembered directory that has since been removed is passed over; the open project's
    // directory comes next, then the home directory.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    if (Core::IProject* project = Core::ProjectManager::currentProject())
        return project->directory();
    return QDir::homePath();
}

} // namespace IPGen
