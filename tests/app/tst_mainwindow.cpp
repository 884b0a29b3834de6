// The main window under the offscreen platform: the catalogue and device
// support, its registration as dialog parent and editor host, the project
// pane, the log, and instances created and re-opened through the real core.
#include "catalogueview.h"
#include "devicechooser.h"
#include "dialogdriver.h"
#include "editorarea.h"
#include "ipgenprocess.h"
#include "logpane.h"
#include "mainwindow.h"
#include "projectpane.h"

#include "core/editormanager.h"
#include "core/projectmanager.h"
#include "core/viewmanager.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace IPGen;

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void catalogue();
    void deviceSupport_data();
    void deviceSupport();
    void registration();
    void logPane();
    void projects();
    void instances_data();
    void instances();
    void openInstanceErrors();
    void openInstanceWarnings();

private:
    std::unique_ptr<MainWindow> m_window;
};

void tst_MainWindow::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("RSDP"));
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QStandardPaths::setTestModeEnabled(true);
}

void tst_MainWindow::init()
{
    QSettings().clear();
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
}

void tst_MainWindow::cleanup()
{
    m_window.reset();
    Core::ProjectManager::closeProject();
}

void tst_MainWindow::catalogue()
{
    CatalogueView* tree = m_window->catalogue();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* memory = tree->topLevelItem(0);
    QCOMPARE(memory->text(CatalogueView::NameColumn), QStringLiteral("Memory"));
    QCOMPARE(memory->childCount(), 1);
    QTreeWidgetItem* blockRam = memory->child(0);
    QCOMPARE(blockRam->text(CatalogueView::NameColumn), QStringLiteral("Block RAM"));
    QCOMPARE(blockRam->childCount(), 1);
    QTreeWidgetItem* row = blockRam->child(0);
    QCOMPARE(row, tree->itemForCore(QStringLiteral("RAM_SDP")));
    QCOMPARE(row->text(CatalogueView::NameColumn), QStringLiteral("rSDP"));
    QCOMPARE(row->text(CatalogueView::VersionColumn), QStringLiteral("1.0"));
    QVERIFY(row->text(CatalogueView::SummaryColumn).startsWith(QLatin1String("Semi-dual-port")));

    // The core is selected from the start, branches cannot be.
    QVERIFY(tree->currentCore());
    QCOMPARE(tree->currentCore()->id(), QStringLiteral("RAM_SDP"));
    QVERIFY(!(blockRam->flags() & Qt::ItemIsSelectable));
    QVERIFY(!tree->selectCore(QStringLiteral("FIFO")));
}

void tst_MainWindow::deviceSupport_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("supported");
    QTest::newRow("Meridian") << "MX40-CS256-C6" << true;
    QTest::newRow("Solstice") << "SX24-QN88-I5" << true;
    QTest::newRow("Ember, no block RAM") << "EX2-QN48-C5" << false;
}

void tst_MainWindow::deviceSupport()
{
    QFETCH(QString, device);
    QFETCH(bool, supported);
    DeviceChooser* chooser = m_window->deviceChooser();
    QVERIFY(chooser->selectDevice(device));
    QCOMPARE(chooser->currentDevice().id(), device);
    QCOMPARE(chooser->isSupported(), supported);
    QCOMPARE(chooser->isSupported(), m_window->cores().first()->supportsDevice(chooser->currentDevice()));
    QCOMPARE(chooser->supportText(),
             supported ? QStringLiteral("rSDP supports %1.").arg(device)
                       : QStringLiteral("rSDP does not support %1 (family Ember).").arg(device));
    QCOMPARE(m_window->newInstanceAction()->isEnabled(), supported);
    // The catalogue greys out the core for a device it does not support.
    QTreeWidgetItem* row = m_window->catalogue()->itemForCore(QStringLiteral("RAM_SDP"));
    QCOMPARE(row->foreground(0) == m_window->catalogue()->palette().brush(QPalette::Text), supported);

    // A window opened later starts on the same device.
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    QCOMPARE(m_window->deviceChooser()->currentDevice().id(), device);
}

void tst_MainWindow::registration()
{
    QCOMPARE(Core::ViewManager::dialogParent(), m_window.get());

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("m.v"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("module m;\nendmodule\n") > 0);
    f.close();
    Core::IEditor* editor = Core::EditorManager::openEditor(file, false);
    QVERIFY(editor);
    QCOMPARE(editor->filePath(), file);
    FileEditor* tab = m_window->editors()->editorFor(file);
    QVERIFY(tab);
    QCOMPARE(static_cast<Core::IEditor*>(tab), editor);
    QCOMPARE(tab->toPlainText(), QStringLiteral("module m;\nendmodule\n"));
    QVERIFY(tab->isReadOnly());
    // Opening it again shows the same tab, with what the file holds now.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("// new\n") > 0);
    f.close();
    QCOMPARE(Core::EditorManager::openEditor(file, false), editor);
    QCOMPARE(m_window->editors()->count(), 1);
    QCOMPARE(tab->toPlainText(), QStringLiteral("// new\n"));

    // A second window takes over the host's services while it lives.
    {
        MainWindow newer(QStringLiteral(RSDP_PLUGIN_DIR));
        QCOMPARE(Core::ViewManager::dialogParent(), &newer);
        Host::info(QStringLiteral("to the newer window"));
        QCOMPARE(newer.log()->messages().last(), QStringLiteral("to the newer window"));
        QVERIFY(!m_window->log()->messages().contains(QStringLiteral("to the newer window")));
        QVERIFY(Core::EditorManager::openEditor(file, false));
        QCOMPARE(newer.editors()->count(), 1);
    }
    QCOMPARE(Core::ViewManager::dialogParent(), m_window.get());
    Host::info(QStringLiteral("back to the first"));
    QCOMPARE(m_window->log()->messages().last(), QStringLiteral("back to the first"));

    m_window.reset();
    QCOMPARE(Core::ViewManager::dialogParent(), static_cast<QWidget*>(nullptr));
    // Without the window, editors are the batch ones again.
    Core::IEditor* batch = Core::EditorManager::openEditor(file, false);
    QVERIFY(batch);
    QVERIFY(batch->filePath().isEmpty());
}

void tst_MainWindow::logPane()
{
    Host::warning(QStringLiteral("careful"));
    Host::error(QStringLiteral("it broke"));
    const QStringList messages = m_window->log()->messages();
    QVERIFY2(messages.first().startsWith(QLatin1String("Loaded 1 IP core(s) from ")),
             qPrintable(messages.first()));
    QCOMPARE(messages.mid(messages.size() - 2),
             (QStringList{QStringLiteral("warning: careful"), QStringLiteral("error: it broke")}));
    QVERIFY(m_window->log()->toPlainText().contains(QLatin1String("error: it broke")));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Error: it broke"));
}

void tst_MainWindow::projects()
{
    QTemporaryDir dir;
    const QString first = QDir(dir.path()).filePath(QStringLiteral("first.ipproj"));
    const QString second = QDir(dir.path()).filePath(QStringLiteral("second.ipproj"));
    ProjectPane* pane = m_window->projectPane();
    QVERIFY(pane->heading().startsWith(QLatin1String("No project is open")));

    QVERIFY(m_window->createProject(first));
    QVERIFY(pane->heading().contains(QLatin1String("<b>first</b>")));
    QVERIFY(pane->files().isEmpty());
    // Files added to the project show while the window watches.
    const QString module = QDir(dir.path()).filePath(QStringLiteral("ram.v"));
    IPCore::addFilesToProject({module});
    QCOMPARE(pane->files(), QStringList{module});

    QVERIFY(m_window->createProject(second));
    QVERIFY(pane->files().isEmpty());
    QVERIFY(m_window->openProject(first));
    QCOMPARE(pane->files(), QStringList{module});
    Core::ProjectManager::closeProject();
    QVERIFY(pane->files().isEmpty());

    // Recent projects, most recent first, remembered for the next window.
    QCOMPARE(m_window->recentProjects(), (QStringList{first, second}));
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    QStringList menu;
    for (QAction* a : m_window->recentProjectsMenu()->actions())
        if (!a->isSeparator())
            menu << a->text();
    QCOMPARE(menu, (QStringList{"&1 " + QDir::toNativeSeparators(first),
                                "&2 " + QDir::toNativeSeparators(second), "Clear List"}));
    m_window->recentProjectsMenu()->actions().first()->trigger();
    QCOMPARE(Core::ProjectManager::currentProject()->filePath(), first);

    // A recent project that is gone leaves the list when it fails to open.
    QVERIFY(QFile::remove(second));
    QVERIFY(!m_window->openProject(second));
    QCOMPARE(m_window->recentProjects(), QStringList{first});
}

void tst_MainWindow::instances_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("new instance") << true;
    QTest::newRow("open instance") << false;
}

void tst_MainWindow::instances()
{
    QFETCH(bool, create);
    QTemporaryDir dir;
    QVERIFY(m_window->createProject(QDir(dir.path()).filePath(QStringLiteral("p.ipproj"))));
    const QString name = create ? QStringLiteral("rsdp_ram") : QStringLiteral("rsdp_typical");
    if (!create)
        QVERIFY(!copyExample(name, dir.path()).isEmpty());

    // Every box answered Yes or OK; OK pressed in the core's dialog.
    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([](const Host::CaughtBox& box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::NoButton;
    });
    QWidget* parent = nullptr;
    bool accepted = false;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        parent = dialog->parentWidget();
        accepted = confirmDialog(dialog);
    });
    QVERIFY(m_window->deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    if (create)
        QVERIFY(m_window->newInstanceIn(dir.path()));
    else
        QVERIFY(m_window->openInstanceFile(QDir(dir.path()).filePath(name + ".ipc")));

    QCOMPARE(driver.dialogsShown(), 1);
    QCOMPARE(parent, m_window.get());
    QVERIFY(accepted);
    QCOMPARE(catcher.boxes().size(), create ? 0 : 1);  // the overwrite question
    const QString module = QDir(dir.path()).filePath(name + ".v");
    const QString second = QDir(dir.path()).filePath(name + "_tmp.v");
    QCOMPARE(m_window->editors()->openFiles(), (QStringList{module, second}));
    for (const QString& m : m_window->log()->messages())
        QVERIFY2(!m.startsWith(QLatin1String("warning:")), qPrintable(m));
    QCOMPARE(m_window->projectPane()->files(), QStringList{module});
    QVERIFY(m_window->editors()->editorFor(module)->toPlainText().contains("module " + name));
}

void tst_MainWindow::openInstanceErrors()
{
    QTemporaryDir dir;
    const QString foreign = QDir(dir.path()).filePath(QStringLiteral("f.ipc"));
    QSettings(foreign, QSettings::IniFormat).setValue(QStringLiteral("type"), QStringLiteral("FIFO"));
    DialogDriver driver;
    QVERIFY(!m_window->openInstanceFile(QDir(dir.path()).filePath(QStringLiteral("none.ipc"))));
    QVERIFY(!m_window->openInstanceFile(foreign));
    QCOMPARE(driver.dialogsShown(), 0);
    const QStringList messages = m_window->log()->messages();
    QCOMPARE(messages.mid(messages.size() - 2),
             (QStringList{"error: " + dir.path() + "/none.ipc: no such file",
                          "error: " + foreign + ": type 'FIFO' names no loaded IP core (loaded: RAM_SDP)"}));
}

// A hand-edited file still opens, as the dialog reads it; each value that it
// did not take as written is a warning in the log.
void tst_MainWindow::openInstanceWarnings()
{
    QTemporaryDir dir;
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir.path());
    QVERIFY(!ipc.isEmpty());
    {
        QSettings edit(ipc, QSettings::IniFormat);
        edit.setValue(QStringLiteral("Config/DEPTH_A"), QStringLiteral("0x400"));
        edit.setValue(QStringLiteral("Config/RESET_MODE"), QStringLiteral("async"));
    }
    Host::MessageBoxCatcher catcher;  // the parameter warning of the loading
    int depthShown = 0;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        depthShown = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxDepthA"))->value();
        dialog->reject();
    });
    const int before = m_window->log()->messages().size();
    QVERIFY(m_window->openInstanceFile(ipc));
    QCOMPARE(driver.dialogsShown(), 1);
    QCOMPARE(depthShown, 2);
    QCOMPARE(m_window->log()->messages().mid(before + 1),
             (QStringList{"warning: " + ipc + ": DEPTH_A=0x400: not a whole decimal number; "
                                              "the dialog would read 2",
                          "warning: " + ipc + ": RESET_MODE=async: neither true nor false; "
                                              "the dialog would read true"}));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
