#include "mainwindow.h"

#include "editorarea.h"
#include "logpane.h"
#include "projectpane.h"
#include "settingskeys.h"

#include "core/projectmanager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTreeWidget>

// The main window's View menu, its title, the order of its focus stops, and
// its geometry and pane layout from one run to the next.

namespace IPGen {

void MainWindow::buildViewMenu()
{
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    QAction* project = m_projectDock->toggleViewAction();
    project->setObjectName(QStringLiteral("actionShowProject"));
    project->setText(tr("&Project"));
    project->setShortcut(QKeySequence(Qt::ALT | Qt::Key_1));
    QAction* log = m_logDock->toggleViewAction();
    log->setObjectName(QStringLiteral("actionShowMessages"));
    log->setText(tr("&Messages"));
    log->setShortcut(QKeySequence(Qt::ALT | Qt::Key_2));
    view->addAction(project);
    view->addAction(log);
    view->addSeparator();
    QAction* reset = view->addAction(tr("&Reset Layout"));
    reset->setObjectName(QStringLiteral("actionResetLayout"));
    connect(reset, &QAction::triggered, this, [this] {
        m_projectDock->setFloating(false);
        m_logDock->setFloating(false);
        addDockWidget(Qt::RightDockWidgetArea, m_projectDock);
        addDockWidget(Qt::BottomDockWidgetArea, m_logDock);
        m_projectDock->show();
        m_logDock->show();
        layOutByProportion();
    });
}

void MainWindow::setFocusOrder()
{
    // Left to right and top to bottom, as the window is laid out: the
    // catalogue with its device and buttons, the editors, the project, the
    // messages. Every stop shows that it has the focus.
    QList<QWidget*> stops = m_leftStops;
    stops << m_editors << m_project->tree() << m_log;
    for (QWidget* w : stops)
        if (w->focusPolicy() == Qt::NoFocus || w->focusPolicy() == Qt::ClickFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i + 1 < stops.size(); ++i)
        setTabOrder(stops.at(i), stops.at(i + 1));
    m_focusStops = stops;

    // Item views and text panes draw no focus frame in every style; the
    // frame's colour tells where the keyboard is.
    setStyleSheet(QStringLiteral(
        "QTreeView:focus, QListView:focus, QPlainTextEdit:focus, QTabWidget:focus,"
        " QTextEdit:focus { border: 2px solid palette(highlight); }"));
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // The chain of stops closes on itself, passing over hidden panes; the
    // widgets of the panes' title bars and the splitters are not stops.
    QWidget* focus = focusWidget();
    int at = -1;
    for (int i = 0; focus && i < m_focusStops.size() && at < 0; ++i)
        if (m_focusStops.at(i) == focus || m_focusStops.at(i)->isAncestorOf(focus))
            at = i;
    if (at < 0)
        return QMainWindow::focusNextPrevChild(next);
    const int n = m_focusStops.size();
    for (int step = 1; step < n; ++step) {
        QWidget* stop = m_focusStops.at(((at + (next ? step : -step)) % n + n) % n);
        if (stop->isVisible() && stop->isEnabled()) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void MainWindow::updateTitle()
{
    QStringList parts;
    if (Core::IProject* project = Core::ProjectManager::currentProject())
        parts << project->name();
    if (!m_currentInstance.isEmpty())
        parts << QFileInfo(m_currentInstance).completeBaseName();
    parts << QStringLiteral("ipgen");
    setWindowTitle(parts.join(QStringLiteral(" - ")));
}

void MainWindow::setCurrentInstance(const QString& ipcFile)
{
    m_currentInstance = ipcFile;
    updateTitle();
    updateActions();
}

void MainWindow::restoreLayout()
{
    const QSettings settings;
    const QByteArray geometry = settings.value(QLatin1String(SettingsKey::windowGeometry)).toByteArray();
    const QByteArray state = settings.value(QLatin1String(SettingsKey::windowState)).toByteArray();
    const QByteArray split = settings.value(QLatin1String(SettingsKey::windowSplitter)).toByteArray();
    bool restored = !geometry.isEmpty() && restoreGeometry(geometry);
    if (restored) {
        // A window kept from a larger screen fits this one.
        if (const QScreen* screen = this->screen()) {
            const QRect free = screen->availableGeometry();
            if (!free.contains(frameGeometry()))
                setGeometry(QRect(free.topLeft(), size().boundedTo(free.size())));
        }
    }
    if (!state.isEmpty())
        restoreState(state);
    m_laidOut = restored && !split.isEmpty() && m_splitter->restoreState(split);
    if (!restored) {
        // A roomy start, but never larger than the screen it opens on.
        QSize size(1180, 760);
        if (const QScreen* screen = this->screen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        resize(size);
    }
}

void MainWindow::saveLayout() const
{
    QSettings settings;
    settings.setValue(QLatin1String(SettingsKey::windowGeometry), saveGeometry());
    settings.setValue(QLatin1String(SettingsKey::windowState), saveState());
    settings.setValue(QLatin1String(SettingsKey::windowSplitter), m_splitter->saveState());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveLayout();
    QMainWindow::closeEvent(event);
}

} // namespace IPGen
