#include "mainwindow.h"

#include "editorarea.h"
#include "logpane.h"
#include "mainwindow_operations.h"
#include "projectpane.h"
#include "settingskeys.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>
#include <QSplitter>
#include <QTreeWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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
    QStringList running;
    for (auto it = m_operations.begin(); it != m_operations.end(); ++it)
        if (it.value())
            running << tr("%1 %2").arg(it.value()->name(), QDir::toNativeSeparators(it.key()));
    if (!running.isEmpty()) {
        if (m_askBeforeStopping
            && QMessageBox::question(this, tr("Quit"),
                                     tr("Still running:\n%1\n\nStop and close the window?")
                                         .arg(running.join(QLatin1Char('\n'))),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        stopAllOperations();
    }
    saveLayout();
    QMainWindow::closeEvent(event);
}

namespace {

// SIGTERM, SIGINT and SIGHUP end the window as closing it does (without a
// question): the handler only writes the signal's number into a pipe, whose
// other end the event loop reads.
int g_signalPipe[2] = {-1, -1};

extern "C" void signalToPipe(int signal)
{
    const char byte = char(signal);
    const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

void MainWindow::closeOnStopSignals()
{
    static QSocketNotifier* notifier = nullptr;
    if (notifier)
        return;
    if (::pipe(g_signalPipe) != 0)
        return;
    for (const int fd : g_signalPipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        if (::read(g_signalPipe[0], &byte, 1) != 1)
            return;
        // A dialog's own loop ends first, then every window closes.
        for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i)
            QApplication::activeModalWidget()->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<MainWindow*>(w)) {
                window->setAskBeforeStopping(false);
                window->close();
            }
    });
    struct sigaction action = {};
    action.sa_handler = signalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        ::sigaction(signal, nullptr, &before);
        // One that the window was started ignoring (nohup) stays ignored.
        if (before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

void MainWindow::followSession()
{
    // A session that ends stops the operations and keeps the layout; the
    // user is not asked, there is no one to answer.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            stopAllOperations();
            saveLayout();
        });
}

} // namespace IPGen
