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
#include "mainwindow_operations.h"
#include "projectpane.h"

#include "core/editormanager.h"
#include "core/projectmanager.h"
#include "core/viewmanager.h"
#include "host/helpviewer.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"
#include "pinsymbolview.h"
#include "core/idecore.h"
#include "utils/fileutils.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QDesktopServices>
#include <QDockWidget>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolTip>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

#include <memory>

using namespace IPGen;

namespace {

// The dialog's widget of that object name, on the tab that is shown; "ok" is
// the OK button.
QWidget* dialogWidget(IPCore::ModuleGenDialog* dialog, const QString& name)
{
    // The OK button is reached through the button box by its standard role, not by an object name.
    // This branch returns before the tab search, so the tab that was current stays current.
    if (name == QLatin1String("ok"))
        return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok);
    // A name that the dialog does not have gives null. The loop tests the pointer first, so null
    // falls through to the return, and callers that cannot be sure of the name have to check for
    // it.
    QWidget* widget = dialog->findChild<QWidget*>(name);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    // A widget on a tab page that is not current is hidden and cannot take focus or key presses as
    // it would for a user. The page that contains the widget is therefore brought to the front; a
    // widget outside the pages matches none of them, and the current tab is left alone.
    for (int i = 0; widget && i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(widget))
            tabs->setCurrentIndex(i);
    return widget;
}

// Copies the built plug-in with its catalogue and pictures into dir, with a
// help document of its own.
bool copyPackage(const QString& dir, const QByteArray& help)
{
    const QDir built(QStringLiteral(RSDP_PLUGIN_DIR));
    // Plain files alone are taken, no subdirectories. QFile::copy does not overwrite, so dir must
    // not hold files of these names yet; the first copy that fails ends the function with false
    // and leaves the files copied so far in place.
    for (const QFileInfo& f : built.entryInfoList(QDir::Files))
        if (f.fileName() != QLatin1String("rsdp_help.md")
            && !QFile::copy(f.filePath(), QDir(dir).filePath(f.fileName())))
            return false;
    // The caller's document is written under the name that the loop left out. If opening fails,
    // the write is not tried; a short write counts as failure too, because the byte count is
    // compared with the whole text.
    QFile doc(QDir(dir).filePath(QStringLiteral("rsdp_help.md")));
    return doc.open(QIODevice::WriteOnly) && doc.write(help) == help.size();
}

} // namespace

// Takes the URLs that QDesktopServices would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // The URLs in the order they were asked for, so that a test can compare the complete list and
    // notice a second, unwanted request.
    QList<QUrl> urls;
public slots:
    // This has to be a slot that takes a QUrl: QDesktopServices::setUrlHandler is given its name
    // as a string and invokes it through the meta-object.
    void open(const QUrl& url) { urls << url; }
};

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
    void dialogKeys_data();
    void dialogKeys();
    void dialogFitsTheScreen();
    void helpFromThePackageDirectory();
    void failedGenerationIsShown();
    void failedOkChangesNothing_data();
    void fileNameFollowsModuleName();
    void memoryFileChooser();
    void failedOkChangesNothing();
    void helpMenu();
    void viewMenu();
    void remembersGeometryAndPanes();
    void focusFollowsTheLayout();
    void titleAndRecentInstances();
    void instanceActions();
    void verifyAction();
    void changeDevice_data();
    void changeDevice();
    void editorHighlightsAndNumbers();
    void editorFindAndTabs();
    void copyInstantiation();
    void longOperationCancel();
    void quitStopsOperations_data();
    void quitStopsOperations();
    void testBenchReplaceQuestion();
    void messagesAndStatus();
    void paneMarksChangedFiles();
    void menusTabsAndFind();
    void reopensLastProject();
    void verifyAllOneAfterAnother();

private:
    // Creates an instance in dir through the window's dialog, confirmed; its .ipc file.
    QString makeInstance(const QString& dir, const QString& device = "MX40-CS256-C6");
    // Regenerates the instance through the window's background regenerate
    // and waits for it to end; true when the window says it regenerated it.
    bool regenerate(const QString& ipc);
    std::unique_ptr<MainWindow> m_window;
};

// The two names select the store that a default QSettings opens, so they have to be set before
// init clears it for the first time. Test mode moves the writable locations of QStandardPaths away
// from those of the user.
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
    // The window's long operations run this ipgen, not the test program.
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
}

// The open project is held by Core::ProjectManager and not by the window, so destroying the window
// would leave it open for the next test. Resetting the pointer does no harm where a test has
// already destroyed its window.
void tst_MainWindow::cleanup()
{
    m_window.reset();
    Core::ProjectManager::closeProject();
}

// Walks down from the root, checking that there is exactly one child at each level, so an
// additional category or core in the package fails here.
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
    // Compares pointers: the walk through the branches and the lookup by identifier have to end at
    // the same item, not just at items with the same text.
    QCOMPARE(row, tree->itemForCore(QStringLiteral("RAM_SDP")));
    QCOMPARE(row->text(CatalogueView::NameColumn), QStringLiteral("rSDP"));
    QCOMPARE(row->text(CatalogueView::VersionColumn), QStringLiteral("1.0"));
    QVERIFY(row->text(CatalogueView::SummaryColumn).startsWith(QLatin1String("Semi-dual-port")));

    // The core is selected from the start, branches cannot be.
    QVERIFY(tree->currentCore());
    QCOMPARE(tree->currentCore()->id(), QStringLiteral("RAM_SDP"));
    // Without the selectable flag a click on a branch cannot take the selection away from the
    // core. The line after it asks for an identifier that no loaded core has, which must be
    // reported as false.
    QVERIFY(!(blockRam->flags() & Qt::ItemIsSelectable));
    QVERIFY(!tree->selectCore(QStringLiteral("FIFO")));
}

// The values of a row are streamed in the order of the columns, and QFETCH finds them by the
// column name, so names and types here must agree with those in the test.
void tst_MainWindow::deviceSupport_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("supported");
    QTest::newRow("Meridian") << "MX40-CS256-C6" << true;
    QTest::newRow("Solstice") << "SX24-QN88-I5" << true;
    QTest::newRow("Ember, no block RAM") << "EX2-QN48-C5" << false;
}

// One answer has to show in five places: the chooser, the core itself, the support text, the New
// Instance action and the colour of the catalogue row. The rows cover both outcomes.
void tst_MainWindow::deviceSupport()
{
    QFETCH(QString, device);
    QFETCH(bool, supported);
    DeviceChooser* chooser = m_window->deviceChooser();
    QVERIFY(chooser->selectDevice(device));
    QCOMPARE(chooser->currentDevice().id(), device);
    QCOMPARE(chooser->isSupported(), supported);
    // The chooser's answer is held against the core's own, so the test fails if the two ever come
    // to differ, whatever the data row expects.
    QCOMPARE(chooser->isSupported(), m_window->cores().first()->supportsDevice(chooser->currentDevice()));
    // The family is written out in the expected text, which fits because the one unsupported row
    // is an Ember device. A further unsupported row of another family would need a column for its
    // name.
    QCOMPARE(chooser->supportText(),
             supported ? QStringLiteral("rSDP supports %1.").arg(device)
                       : QStringLiteral("rSDP does not support %1 (family Ember).").arg(device));
    QCOMPARE(m_window->newInstanceAction()->isEnabled(), supported);
    // The catalogue greys out the core for a device it does not support.
    QTreeWidgetItem* row = m_window->catalogue()->itemForCore(QStringLiteral("RAM_SDP"));
    // The comparison yields true when the row has the palette's normal text colour. It must equal
    // the expected support, so a supported core shown in another colour fails as well as an
    // unsupported one in the normal colour.
    QCOMPARE(row->foreground(0) == m_window->catalogue()->palette().brush(QPalette::Text), supported);

    // A window opened later starts on the same device.
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    // The new window is constructed before reset destroys the old one. The device must therefore
    // have been stored when it was chosen; storing it in the destructor would come too late for
    // this window.
    QCOMPARE(m_window->deviceChooser()->currentDevice().id(), device);
}

// Follows the host's services through three states: one window, a second window on top of it, and
// no window at all. The same file is opened in each state, and the editor that comes back tells
// who served the request.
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
    // The cast turns the tab into a pointer to its IEditor base, which is the type that the
    // manager returned, so the two addresses can be compared.
    QCOMPARE(static_cast<Core::IEditor*>(tab), editor);
    QCOMPARE(tab->toPlainText(), QStringLiteral("module m;\nendmodule\n"));
    QVERIFY(tab->isReadOnly());
    // Opening it again shows the same tab, with what the file holds now.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("// new\n") > 0);
    f.close();
    // The returned pointer, the count of one and the new text together show that the tab was
    // refreshed in place, neither duplicated nor left with the old content.
    QCOMPARE(Core::EditorManager::openEditor(file, false), editor);
    QCOMPARE(m_window->editors()->count(), 1);
    QCOMPARE(tab->toPlainText(), QStringLiteral("// new\n"));

    // A second window takes over the host's services while it lives.
    {
        // The window lives in a block of its own because its destructor is part of the test: at
        // the closing brace it has to give the services back, which the checks after the block
        // rely on.
        MainWindow newer(QStringLiteral(RSDP_PLUGIN_DIR));
        QCOMPARE(Core::ViewManager::dialogParent(), &newer);
        Host::info(QStringLiteral("to the newer window"));
        QCOMPARE(newer.log()->messages().last(), QStringLiteral("to the newer window"));
        QVERIFY(!m_window->log()->messages().contains(QStringLiteral("to the newer window")));
        QVERIFY(Core::EditorManager::openEditor(file, false));
        // The file is already open in the first window. That the newer one now has a tab of its
        // own shows that the request went to it and was not answered by the existing tab.
        QCOMPARE(newer.editors()->count(), 1);
    }
    QCOMPARE(Core::ViewManager::dialogParent(), m_window.get());
    Host::info(QStringLiteral("back to the first"));
    QCOMPARE(m_window->log()->messages().last(), QStringLiteral("back to the first"));

    // Destroys the last window early to reach the state without one; cleanup copes with the empty
    // pointer.
    m_window.reset();
    // QCOMPARE wants both sides of the same type, so the null pointer is cast to QWidget*.
    QCOMPARE(Core::ViewManager::dialogParent(), static_cast<QWidget*>(nullptr));
    // Without the window, editors are the batch ones again.
    Core::IEditor* batch = Core::EditorManager::openEditor(file, false);
    QVERIFY(batch);
    // The empty path tells this editor from a window's tab, which reported the path of the file
    // further up.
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
    QCOMPARE(m_window->statusText(), QStringLiteral("Error: it broke"));
}

// The project is changed in part through the window and in part directly through the core, and the
// pane must follow both without being told to refresh.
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
    // This goes past the window to the current project. The module file is not created on disk:
    // the pane lists the path that the project holds.
    IPCore::addFilesToProject({module});
    QCOMPARE(pane->files(), QStringList{module});

    // Creating a project makes it the current one, so the pane empties. Going back to the first
    // project must bring the module path back, which shows that the addition belongs to that
    // project and not to the pane.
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
    // Separators carry no text and are left out. The remaining texts include the mnemonic digit
    // and the final entry that clears the list.
    for (QAction* a : m_window->recentProjectsMenu()->actions())
        if (!a->isSeparator())
            menu << a->text();
    QCOMPARE(menu, (QStringList{"&1 " + QDir::toNativeSeparators(first),
                                "&2 " + QDir::toNativeSeparators(second), "Clear List"}));
    // Triggers the first entry, which stands for the project opened last. No project is open at
    // this point, so the current project found next can only come from this entry.
    m_window->recentProjectsMenu()->actions().first()->trigger();
    QCOMPARE(Core::ProjectManager::currentProject()->filePath(), first);

    // A recent project that is gone leaves the list when it fails to open.
    QVERIFY(QFile::remove(second));
    // The file must be removed first: opening is then bound to fail, and the failed attempt is
    // what takes the entry from the list.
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
    if (!create) {
        // Once generated, the question names every file that OK replaces,
        // the mod file too.
        QVERIFY(m_window->openInstanceFile(QDir(dir.path()).filePath(name + ".ipc")));
        QVERIFY(accepted);
        QCOMPARE(catcher.boxes().size(), 2);
        const QString text = catcher.boxes().last().text;
        for (const char* ending : {".v", "_tmp.v", ".ipc", ".mod"})
            QVERIFY2(text.contains(QDir(dir.path()).filePath(name + ending) + "\n"),
                     qPrintable(text));
    }
    const QString module = QDir(dir.path()).filePath(name + ".v");
    const QString second = QDir(dir.path()).filePath(name + "_tmp.v");
    QCOMPARE(m_window->editors()->openFiles(), (QStringList{module, second}));
    for (const QString& m : m_window->log()->messages())
        QVERIFY2(!m.startsWith(QLatin1String("warning:")), qPrintable(m));
    QCOMPARE(m_window->projectPane()->files(), QStringList{module});
    QVERIFY(m_window->editors()->editorFor(module)->toPlainText().contains("module " + name));
}

// Two files that cannot be opened: one that does not exist and one whose type names no loaded
// core. Both must fail before a dialog appears, which the driver without a callback counts.
void tst_MainWindow::openInstanceErrors()
{
    QTemporaryDir dir;
    const QString foreign = QDir(dir.path()).filePath(QStringLiteral("f.ipc"));
    // The temporary QSettings writes its file when it is destroyed at the end of the statement, so
    // the file is complete before the window reads it.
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
        // The block ends the life of the QSettings object, which writes the edits to disk. Without
        // it the window could still read the old values.
        QSettings edit(ipc, QSettings::IniFormat);
        // In hexadecimal 0x400 would be 1024, but the reading accepts decimal digits only. The
        // spin box then shows 2, the same number that the warning names, so the log and the dialog
        // agree.
        edit.setValue(QStringLiteral("Config/DEPTH_A"), QStringLiteral("0x400"));
        edit.setValue(QStringLiteral("Config/RESET_MODE"), QStringLiteral("async"));
    }
    Host::MessageBoxCatcher catcher;  // the parameter warning of the loading
    int depthShown = 0;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        depthShown = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxDepthA"))->value();
        dialog->reject();
    });
    // The size before the call is the index of the first new message. One more is added below to
    // pass over the message that precedes the warnings; the two warnings must then be all that
    // remains.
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

// A row names a widget, a key with its modifiers and the way the dialog should end. Most fields
// appear with a plain Enter, because the default button of a dialog would normally react to it.
void tst_MainWindow::dialogKeys_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");  // -1: the dialog stays open
    // The value -1 is neither of the QDialog results, which are 0 for Rejected and 1 for Accepted,
    // so it can stand for a dialog that has not ended. The enumerators are copied to int because
    // the type streamed into a row must match the type of its column.
    const int open = -1;
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    const int none = Qt::NoModifier;
    const int enter = Qt::Key_Return;
    QTest::newRow("Enter in a spin box") << "spinBoxDepthA" << enter << none << open;
    // The keypad key has a code of its own, Key_Enter instead of Key_Return, and arrives with the
    // keypad modifier, so a handler that knows just one of the two codes fails here.
    QTest::newRow("keypad Enter in a spin box")
        << "spinBoxWidthB" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << open;
    QTest::newRow("Enter in the module name") << "editModuleName" << enter << none << open;
    QTest::newRow("Enter in the memory file") << "editMemoryFile" << enter << none << open;
    QTest::newRow("Enter in the read mode") << "comBoxReadMode" << enter << none << open;
    QTest::newRow("Enter in the language") << "comboLanguage" << enter << none << open;
    QTest::newRow("Enter on Calculate") << "btnCalculate" << enter << none << open;
    QTest::newRow("Enter on OK") << "ok" << enter << none << accepted;
    QTest::newRow("Ctrl+Return in a spin box")
        << "spinBoxDepthA" << enter << int(Qt::ControlModifier) << accepted;
    QTest::newRow("Escape in a spin box")
        << "spinBoxDepthA" << int(Qt::Key_Escape) << none << rejected;
}

// Enter in a field takes its value and nothing else; only OK itself, its
// shortcut or a click generates.
void tst_MainWindow::dialogKeys()
{
    QFETCH(QString, widget);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);

    QTemporaryDir dir;
    Host::MessageBoxCatcher catcher;
    bool found = false;
    bool focused = false;
    int depthBefore = 0;
    int depthAfter = 0;
    // Starts at a value that is neither 0 nor 1. If the callback does not get as far as the key
    // press, the comparison after the dialog fails instead of passing by chance.
    int stillOpen = -1;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        auto* depth = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxDepthA"));
        QWidget* target = dialogWidget(dialog, widget);
        found = target != nullptr;
        // The dialog is closed at once so that newInstanceIn can return; the flag set above then
        // makes the test fail outside the callback, where a failure ends the test function itself.
        if (!target)
            return dialog->reject();
        // Activates the dialog and sets the focus on the target before the key is sent. The check
        // asks the dialog for its focus widget, so a field that refuses focus is reported and not
        // silently tested as something else.
        QApplication::setActiveWindow(dialog);
        target->setFocus(Qt::OtherFocusReason);
        focused = dialog->focusWidget() == target;
        // A value typed into a spin box is taken by Enter.
        const bool typing = widget == QLatin1String("spinBoxDepthA") && result == -1;
        // Typing is limited to the row that expects a plain Enter in the depth box. The
        // Ctrl+Return and Escape rows use the same box but keep its initial value.
        if (typing) {
            depth->selectAll();
            QTest::keyClicks(depth, QStringLiteral("64"));
        }
        // Read after the typing, so the later comparison shows what the key press alone did to the
        // depth.
        depthBefore = depth->value();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key event is delivered before keyClick returns, so the visibility already tells
        // whether the key ended the dialog. If it did not, it is closed here, since the window's
        // call would otherwise not return.
        stillOpen = dialog->isVisible();
        if (stillOpen) {
            depthAfter = depth->value();
            dialog->reject();
        }
    });
    QVERIFY(m_window->deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    QVERIFY(m_window->newInstanceIn(dir.path()));

    QCOMPARE(driver.dialogsShown(), 1);
    QVERIFY(found);
    QVERIFY(focused);
    QCOMPARE(stillOpen, result == -1 ? 1 : 0);
    const QString module = QDir(dir.path()).filePath(QStringLiteral("rsdp_ram.v"));
    // The module is the evidence that a generation ran: it must exist after an accepted dialog,
    // and must not after Enter in a field or Escape.
    QCOMPARE(QFileInfo::exists(module), result == QDialog::Accepted);
    if (result != -1)
        QCOMPARE(driver.lastAccepted(), result == QDialog::Accepted);
    else
        QCOMPARE(depthAfter, depthBefore);
    if (widget == QLatin1String("spinBoxDepthA") && result == -1)
        QCOMPARE(depthAfter, 64);  // typed, taken, and nothing else
    // The directory was empty, so there was nothing to overwrite; a box would mean that the key
    // set off something besides its own effect.
    QVERIFY(catcher.boxes().isEmpty());
}

// The dialog is as wide as its widgets, not as its texts: a long module name
// and the largest values are cut in the symbol, which shows them whole in tooltips.
void tst_MainWindow::dialogFitsTheScreen()
{
    QTemporaryDir dir;
    QSize plain;
    QSize large;
    QStringList cut;
    QStringList tips;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        // The size the dialog asks for with its default values, taken as the measure before the
        // long name and the large numbers are put in.
        plain = dialog->sizeHint();
        dialog->uiSetModuleName(QString(64, QLatin1Char('m')));
        // 2147483647 is the largest 32-bit signed integer. A spin box limits setValue to its
        // range, so the labels checked below also show that both widths really accept this value.
        for (const char* name :
             {"spinBoxDepthA", "spinBoxWidthA", "spinBoxDepthB", "spinBoxWidthB"})
            dialog->findChild<QSpinBox*>(QLatin1String(name))->setValue(2147483647);
        large = dialog->sizeHint();
        // Brings the dialog to the size it now asks for before the labels are read, because
        // whether a label is cut depends on the room the symbol has.
        dialog->resize(dialog->sizeHint());
        auto* symbol =
            dialog->findChild<IPCore::PinSymbolView*>(QStringLiteral("pinSymbolView"));
        for (const IPCore::PinSymbolView::Label& label : symbol->labels()) {
            if (!label.isCut())
                continue;
            cut << label.full;
            // Imitates the mouse resting on the label. A help event needs the position in the
            // widget and on the screen; sendEvent delivers it at once, so the tooltip text can be
            // read on the next line.
            QHelpEvent help(QEvent::ToolTip, label.rect.center(),
                            symbol->mapToGlobal(label.rect.center()));
            QApplication::sendEvent(symbol, &help);
            tips << QToolTip::text();
        }
        dialog->reject();
    });
    QVERIFY(m_window->newInstanceIn(dir.path()));
    QCOMPARE(driver.dialogsShown(), 1);
    // The limits are those of a 1280 by 720 screen. The width must in addition be the same as
    // before, while the height is just bounded.
    QVERIFY2(large.width() <= 1280 && large.height() <= 720,
             qPrintable(QStringLiteral("%1 x %2").arg(large.width()).arg(large.height())));
    QCOMPARE(large.width(), plain.width());
    QVERIFY(cut.contains(QString(64, QLatin1Char('m'))));
    // A bus of width N runs from N-1 down to 0, so a width of 2147483647 gives 2147483646 as the
    // upper index.
    QVERIFY(cut.contains(QStringLiteral("din[2147483646:0]")));
    QVERIFY(cut.contains(QStringLiteral("dout[2147483646:0]")));
    // Both lists were filled in the same pass, one entry per cut label, so they compare position
    // by position: the tooltip of a label has to be its full text.
    QCOMPARE(tips, cut);
}

// Help reads the help document of the package that made the dialog, in the
// directory it was loaded from.
void tst_MainWindow::helpFromThePackageDirectory()
{
    QTemporaryDir dir;
    QVERIFY(copyPackage(dir.path(), "# Help of the copied package\n\n![picture](dialog.png)\n"));
    // A second window on the copied package. The one from init still exists with the built
    // package, so help taken from the wrong directory would show another path and another text.
    MainWindow window(dir.path());
    QCOMPARE(window.cores().size(), 1);
    QTemporaryDir out;
    QUrl source;
    QString text;
    int viewerWidth = 0;
    int screenWidth = 0;
    int picture = 0;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Help)
            ->click();
        // The viewer is looked for below the dialog. If there is none, the variables keep their
        // empty and zero values, and the checks after the dialog fail.
        if (auto* viewer = dialog->findChild<Host::HelpViewer*>()) {
            source = viewer->browser()->source();
            text = viewer->browser()->toPlainText();
            viewerWidth = viewer->width();
            screenWidth = viewer->screen()->availableGeometry().width();
            picture = viewer->widestPicture();
            viewer->close();
        }
        dialog->reject();
    });
    QVERIFY(window.deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    QVERIFY(window.newInstanceIn(out.path()));
    QCOMPARE(driver.dialogsShown(), 1);
    const QString help = QDir(dir.path()).filePath(QStringLiteral("rsdp_help.md"));
    QCOMPARE(source, QUrl::fromLocalFile(help));
    QVERIFY2(text.contains(QLatin1String("Help of the copied package")), qPrintable(text));
    // The document has one picture, so the widest picture in the viewer must be as wide as the
    // file itself. The check that follows excludes the case where both widths are 0 because the
    // picture could not be read.
    QCOMPARE(picture, QImage(QDir(dir.path()).filePath(QStringLiteral("dialog.png"))).width());
    QVERIFY(picture > 0);
    // The viewer must be wider than the picture or reach nine tenths of the screen, whichever is
    // less. On a screen 800 wide the limit is 719: a picture of 1000 asks for at least 720, one of
    // 500 for more than 500. The 1 taken off lets a viewer of exactly nine tenths pass.
    QVERIFY2(viewerWidth > std::min(picture, screenWidth * 9 / 10 - 1),
             qPrintable(QString::number(viewerWidth)));
}

// A generation that fails shows the generator's messages over the dialog, in
// one box; they reach the log too, and the dialog stays open.
void tst_MainWindow::failedGenerationIsShown()
{
    QTemporaryDir dir;
    const QString mi = QDir(dir.path()).filePath(QStringLiteral("bad.mi"));
    {
        QFile f(mi);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0\n2\n1\n");
    }
    Host::MessageBoxCatcher catcher;
    bool stillOpen = false;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("editMemoryFile"))->setText(mi);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
        // The click returns when the attempt is over and its box has been answered by the catcher,
        // so the visibility shows whether the failure left the dialog open.
        stillOpen = dialog->isVisible();
        dialog->reject();
    });
    QVERIFY(m_window->deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    QVERIFY(m_window->newInstanceIn(dir.path()));
    QVERIFY(stillOpen);
    QCOMPARE(catcher.boxes().size(), 1);
    const Host::CaughtBox box = catcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Warning"));
    const QString line = mi + QStringLiteral(":2:");
    QVERIFY2(box.text.contains(line), qPrintable(box.text));
    bool logged = false;
    // The prefix and the position must be in the same message; an error without the position, or
    // the position in a message of another kind, does not count.
    for (const QString& message : m_window->log()->messages())
        logged = logged || (message.startsWith(QLatin1String("error: ")) && message.contains(line));
    QVERIFY(logged);
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("rsdp_ram.v"))));
}

// Every file of dir with its bytes.
static QMap<QString, QByteArray> filesIn(const QString& dir)
{
    // The map is sorted by name, so two snapshots compare without regard to the order in which the
    // directory lists its files. Hidden files are included so that a temporary file left behind is
    // noticed, and a file that cannot be read gets a marker instead of passing for an empty one.
    QMap<QString, QByteArray> files;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(f.filePath());
        files.insert(f.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return files;
}

void tst_MainWindow::failedOkChangesNothing_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("new instance") << true;
    QTest::newRow("re-opened instance, port A changed") << false;
}

// OK pressed in the window with an initialization file that the generator
// refuses: the configuration and mod file were written before it ran, and
// are put back (or removed again); the warning says that nothing changed.
void tst_MainWindow::failedOkChangesNothing()
{
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString mi = QDir(dir.path()).filePath(QStringLiteral("bad.mi"));
    {
        QFile f(mi);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0\n2\n1\n");
    }
    QVERIFY(m_window->deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    const QString ipc = QDir(dir.path()).filePath(QStringLiteral("rsdp_typical.ipc"));
    if (!create) {
        QVERIFY(!copyExample(QStringLiteral("rsdp_typical"), dir.path()).isEmpty());
        Host::MessageBoxCatcher yes;
        yes.setPolicy([](const Host::CaughtBox&) { return QMessageBox::Yes; });
        bool accepted = false;
        DialogDriver generate([&](IPCore::ModuleGenDialog* d) { accepted = confirmDialog(d); });
        QVERIFY(m_window->openInstanceFile(ipc));
        QVERIFY(accepted);
    }
    const QMap<QString, QByteArray> before = filesIn(dir.path());
    // bad.mi; or it and the instance's .ipc, .mod, .v, _tmp.v, .f, .core and .html.
    QCOMPARE(before.size(), create ? 1 : 8);

    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([](const Host::CaughtBox& box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::NoButton;
    });
    bool stillOpen = false;
    bool retried = false;
    bool retryAsked = false;
    int failedBoxes = 0;
    QStringList leftBehind;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxDepthA"))->setValue(2048);
        dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxWidthA"))->setValue(4);
        dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxDepthB"))->setValue(256);
        dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxWidthB"))->setValue(32);
        dialog->findChild<QLineEdit*>(QStringLiteral("editMemoryFile"))->setText(mi);
        static_cast<QPushButton*>(dialogWidget(dialog, QStringLiteral("ok")))->click();
        stillOpen = dialog->isVisible();
        if (create && stillOpen) {
            // Corrected and pressed again: a new instance's retry finds no
            // files of the failed attempt to ask about.
            failedBoxes = catcher.boxes().size();
            leftBehind = filesIn(dir.path()).keys();
            dialog->findChild<QLineEdit*>(QStringLiteral("editMemoryFile"))->clear();
            static_cast<QPushButton*>(dialogWidget(dialog, QStringLiteral("ok")))->click();
            retried = !dialog->isVisible();
            const QList<Host::CaughtBox> later = catcher.boxes().mid(failedBoxes);
            retryAsked = !later.isEmpty();
            if (!retried)
                dialog->reject();
            return;
        }
        dialog->reject();
    });
    if (create)
        QVERIFY(m_window->newInstanceIn(dir.path()));
    else
        QVERIFY(m_window->openInstanceFile(ipc));
    QVERIFY(stillOpen);
    if (create) {
        QCOMPARE(leftBehind, QStringList{"bad.mi"}); // the failed OK left nothing
        QVERIFY(retried);
        QVERIFY(!retryAsked);
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("rsdp_ram.v"))));
    }
    const QList<Host::CaughtBox> boxes = create ? catcher.boxes().mid(0, failedBoxes)
                                                : catcher.boxes();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes.last().title, QStringLiteral("Warning"));
    QVERIFY2(boxes.last().text.contains(mi + QStringLiteral(":2:")), qPrintable(boxes.last().text));
    // The file was refused before the overwrite question, which never came.
    for (const Host::CaughtBox& box : boxes)
        QVERIFY2(box.title != QLatin1String("Overwrite"), qPrintable(box.text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Nothing was changed")),
             qPrintable(boxes.last().text));
    if (create)
        return; // the retry wrote the instance; the failed OK's files were checked by then
    const QMap<QString, QByteArray> after = filesIn(dir.path());
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

// A new instance's file name is its module name until the user types one.
void tst_MainWindow::fileNameFollowsModuleName()
{
    QTemporaryDir dir;
    QStringList names;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        // The helper also brings the tab with the field to the front, so the typed keys reach a
        // visible widget.
        auto* module = static_cast<QLineEdit*>(dialogWidget(dialog, "editModuleName"));
        auto* file = static_cast<QLineEdit*>(dialogWidget(dialog, "editFileName"));
        names << dialog->fileName();
        module->selectAll();
        QTest::keyClicks(module, "ram_a");
        names << dialog->fileName();
        file->selectAll();
        // From here on the file name counts as typed by the user. The 2 is then appended to the
        // module name, whose cursor stands behind ram_a: the module becomes ram_a2 and the file
        // name stays ram_file.
        QTest::keyClicks(file, "ram_file");
        QTest::keyClicks(module, "2");
        names << dialog->moduleName() + " " + dialog->fileName();
        dialog->reject();
    });
    QVERIFY(m_window->deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    m_window->newInstanceIn(dir.path());
    QCOMPARE(names, (QStringList{"rsdp_ram", "ram_a", "ram_a2 ram_file"}));

    // A re-opened instance keeps its files' name.
    QVERIFY(!copyExample(QStringLiteral("rsdp_typical"), dir.path()).isEmpty());
    names.clear();
    DialogDriver reopen([&](IPCore::ModuleGenDialog* dialog) {
        auto* module = static_cast<QLineEdit*>(dialogWidget(dialog, "editModuleName"));
        // Puts the cursor at the end without selecting anything. With the text selected, the
        // typing would replace the name instead of appending to it.
        module->end(false);
        QTest::keyClicks(module, "_b");
        names << dialog->moduleName() + " " + dialog->fileName();
        dialog->reject();
    });
    m_window->openInstanceFile(QDir(dir.path()).filePath("rsdp_typical.ipc"));
    QCOMPARE(names, QStringList{"rsdp_typical_b rsdp_typical"});
}

// The memory-file chooser opens where a relative path is read from, the
// instance's output directory, and shows every file under "All File".
void tst_MainWindow::memoryFileChooser()
{
    QTemporaryDir dir;
    // The expected paths are made by joining strings, so the directory is brought into its normal
    // form first.
    const QString out = QDir::cleanPath(dir.path());
    QStringList starts;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        QWidget* browse = dialogWidget(dialog, "btnBrowseMemoryFile");
        QVERIFY(browse);
        // Three kinds of field content: empty gives the output directory itself, a relative path
        // is joined to it, and an absolute path is kept as it is.
        for (const QString& field : {QString(), QStringLiteral("init/boot.mem"),
                                     QStringLiteral("/abs/boot.mi")})
            starts << Utils::FileUtils::startDirectory(browse, field);
        dialog->reject();
    });
    QVERIFY(m_window->deviceChooser()->selectDevice(QStringLiteral("MX40-CS256-C6")));
    m_window->newInstanceIn(out);
    QCOMPARE(starts, (QStringList{out, out + "/init/boot.mem", "/abs/boot.mi"}));
    // Outside a configuration dialog the path stays as given.
    QCOMPARE(Utils::FileUtils::startDirectory(m_window.get(), QString()), QString());

    const QString filter = Core::IdeCore::mimeDatabase()->findByType("text/mi").filterString();
    for (const char* ext : {"*.mi", "*.mem", "*.memh", "*.vmem", "*.memb", "*.bin", "*.hex", "*.ihx", "*.ihex", "*.mif", "*.coe", "*.raw", "*.img"})
        QVERIFY2(filter.contains(QLatin1String(ext)), ext);
    // On systems where names need no dot, the pattern *.* misses files without an extension, so it
    // is shown as a single star.
    QCOMPARE(Utils::FileUtils::shownFilter(filter + ";; All File (*.*)"),
             filter + ";; All File (*)");
    QCOMPARE(Utils::FileUtils::shownFilter("Data (*.d *.*)"), QStringLiteral("Data (*.d *)"));
    // The replacement works on whole patterns: a*.*b contains the same three characters but is a
    // pattern of its own and must stay unchanged.
    QCOMPARE(Utils::FileUtils::shownFilter("Dotted (a*.*b)"), QStringLiteral("Dotted (a*.*b)"));
}

// The Help menu opens the selected core's user guide and the getting-started
// guide in the help viewer.
void tst_MainWindow::helpMenu()
{
    QAction* guide = m_window->userGuideAction();
    QAction* start = m_window->gettingStartedAction();
    QVERIFY(guide && start);
    // The actions could exist without being reachable, so the test also finds the menu in the menu
    // bar and looks for both of them there.
    auto* menu = m_window->menuBar()->findChild<QMenu*>(QStringLiteral("menuHelp"));
    QVERIFY(menu && menu->actions().contains(guide) && menu->actions().contains(start));

    guide->trigger();
    auto* viewer = m_window->findChild<Host::HelpViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    const QString help = QStringLiteral(RSDP_PLUGIN_DIR "/rsdp_help.md");
    QCOMPARE(viewer->browser()->source(), QUrl::fromLocalFile(help));
    // The path that the window works out for the selected core must be the document that the
    // viewer really loaded.
    QCOMPARE(m_window->userGuidePath(m_window->catalogue()->currentCore()), help);
    QVERIFY(viewer->browser()->toPlainText().contains(QLatin1String("semi-dual-port")));
    // As wide as the pictures, as far as the screen allows.
    QVERIFY(viewer->widestPicture() > 0);
    QVERIFY(viewer->width() > std::min(viewer->widestPicture(),
                                       viewer->screen()->availableGeometry().width() * 9 / 10 - 1));

    start->trigger();
    // The second guide has to appear in the viewer that is already there. The count shows that no
    // other was created, and the pointer obtained above remains the one to ask.
    QCOMPARE(m_window->findChildren<Host::HelpViewer*>().size(), 1);
    QVERIFY(viewer->browser()->toPlainText().contains(QLatin1String("New Instance")));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Getting Started"));
}

// Returns an empty string if the device cannot be selected, the dialog cannot be shown or it was
// not accepted; callers check for that first. The condition is evaluated from left to right, so
// accepted is read after newInstanceIn has returned and the callback has set it. The file name is
// fixed because confirmDialog is given no other name than the default. The chosen device stays
// selected in the window.
QString tst_MainWindow::makeInstance(const QString& dir, const QString& device)
{
    bool accepted = false;
    DialogDriver driver([&](IPCore::ModuleGenDialog* d) { accepted = confirmDialog(d); });
    if (!m_window->deviceChooser()->selectDevice(device) || !m_window->newInstanceIn(dir)
        || !accepted)
        return QString();
    return QDir(dir).filePath(QStringLiteral("rsdp_ram.ipc"));
}

bool tst_MainWindow::regenerate(const QString& ipc)
{
    const int before = m_window->log()->messages().filter("Regenerated " + ipc + ".").size();
    if (!m_window->regenerateInstance(ipc))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (m_window->isBusy(ipc) && clock.elapsed() < 60000)
        QTest::qWait(20);
    if (!m_window->isBusy(ipc)
        && m_window->log()->messages().filter("Regenerated " + ipc + ".").size() == before + 1)
        return true;
    qWarning("%s", qPrintable(m_window->log()->messages().join('\n')));
    return false;
}

// View shows and hides each pane; a closed pane comes back from it.
void tst_MainWindow::viewMenu()
{
    // A dock is visible only when its window is, so the window is shown and waited for before the
    // visibility of the panes can mean anything.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QMenu* view = m_window->findChild<QMenu*>(QStringLiteral("menuView"));
    QVERIFY(view);
    QVERIFY(m_window->menuBar()->actions().contains(view->menuAction()));
    const struct { const char* action; const char* dock; } panes[] = {
        {"actionShowProject", "projectDock"}, {"actionShowMessages", "logDock"}};
    for (const auto& pane : panes) {
        auto* action = m_window->findChild<QAction*>(QLatin1String(pane.action));
        auto* dock = m_window->findChild<QDockWidget*>(QLatin1String(pane.dock));
        QVERIFY(action && dock);
        QVERIFY(view->actions().contains(action));
        QVERIFY(action->isChecked() && dock->isVisible());
        // The pane is closed without using the menu, and the check mark has to follow. The two
        // triggers then show it and hide it again, so both panes are hidden when the loop ends and
        // resetting the layout has something to bring back.
        dock->close(); // its own close button
        QVERIFY(!action->isChecked());
        action->trigger();
        QVERIFY(dock->isVisible());
        action->trigger();
        QVERIFY(!dock->isVisible());
    }
    m_window->findChild<QAction*>(QStringLiteral("actionResetLayout"))->trigger();
    for (const auto& pane : panes)
        QVERIFY(m_window->findChild<QDockWidget*>(QLatin1String(pane.dock))->isVisible());
}

// The size, the panes shown and their places come back in the next run.
void tst_MainWindow::remembersGeometryAndPanes()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A window cannot become smaller than its minimum, so the wanted 700 by 450 is raised to that
    // where needed. The size compared later is then one that the window can really take.
    const QSize given = QSize(700, 450).expandedTo(m_window->minimumSizeHint());
    m_window->resize(given);
    m_window->findChild<QDockWidget*>(QStringLiteral("logDock"))->close();
    auto* project = m_window->findChild<QDockWidget*>(QStringLiteral("projectDock"));
    m_window->addDockWidget(Qt::LeftDockWidgetArea, project);
    // Resizing may be completed through the event loop, so the size is polled. Closing the window
    // earlier could store the old size.
    QTRY_COMPARE(m_window->size(), given);
    // The layout has to be stored by the closing at the latest: the next window is constructed
    // before the old one is destroyed.
    m_window->close();

    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->size(), given);
    QVERIFY(!m_window->findChild<QDockWidget*>(QStringLiteral("logDock"))->isVisible());
    project = m_window->findChild<QDockWidget*>(QStringLiteral("projectDock"));
    QVERIFY(project->isVisible());
    QCOMPARE(m_window->dockWidgetArea(project), Qt::LeftDockWidgetArea);

    // A size kept from a larger screen is fitted to this one.
    m_window->resize(5000, 4000);
    // Stores the oversized geometry directly, without closing the window, to stand in for one kept
    // from a run on a larger screen.
    m_window->saveLayout();
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QSize free = m_window->screen()->availableGeometry().size();
    QTRY_VERIFY(m_window->width() <= free.width() && m_window->height() <= free.height());
}

// Tab goes through the catalogue's column, then the editors, the project and
// the messages, in that order, and comes round.
void tst_MainWindow::focusFollowsTheLayout()
{
    m_window->show();
    // Waiting for exposure is not enough here: key presses are sent to the application's focus
    // widget, and that exists only while a window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->catalogue()->setFocus();
    QWidget* combo = m_window->deviceChooser()->findChild<QComboBox*>("deviceCombo");
    QList<QWidget*> expected = {m_window->catalogue(), combo};
    // Two separate passes put the button for a new instance before the one for opening, whatever
    // order findChildren returns. The buttons are recognized by their action, not by a name.
    for (QToolButton* b : m_window->findChildren<QToolButton*>()) {
        if (b->defaultAction() == m_window->newInstanceAction())
            expected << b;
    }
    for (QToolButton* b : m_window->findChildren<QToolButton*>()) {
        if (b->defaultAction() == m_window->openInstanceAction())
            expected << b;
    }
    expected << m_window->editors() << m_window->projectPane()->tree() << m_window->log();
    // Guards the list itself: the catalogue, the device box, two buttons, the editors, the project
    // tree and the log. A button that is missing or found twice would shift the stops after it.
    QCOMPARE(expected.size(), 7);
    // The starting widget is entered first and then one more for each Tab, so there are eight
    // entries for seven stops, and the last must be the first widget again.
    QList<QWidget*> visited = {QApplication::focusWidget()};
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // A stop also matches when the focus is on a widget inside the expected one, as with the
    // editors, where a child may hold the focus.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(visited.at(i) == expected.at(i)
                     || (visited.at(i) && expected.at(i)->isAncestorOf(visited.at(i))),
                 qPrintable(QStringLiteral("stop %1: %2 %3").arg(i)
                                .arg(visited.at(i) ? visited.at(i)->metaObject()->className() : "none")
                                .arg(visited.at(i) ? visited.at(i)->objectName() : QString())));
    QCOMPARE(visited.last(), expected.first());
    // Shift+Tab goes back; a hidden pane is passed over.
    m_window->findChild<QDockWidget*>(QStringLiteral("projectDock"))->hide();
    // The focus is back on the catalogue, so going backwards reaches the log, the last stop. The
    // next step would be the project tree, but its pane is hidden and the editors follow instead.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_window->log()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(m_window->editors()->isAncestorOf(QApplication::focusWidget()));
    for (QWidget* w : expected)
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, w->metaObject()->className());
}

// The title names the project and the instance; the instance is remembered
// in File > Recent Instances, which opens it again.
void tst_MainWindow::titleAndRecentInstances()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("ipgen"));
    QTemporaryDir dir;
    QVERIFY(m_window->createProject(QDir(dir.path()).filePath("board.ipproj")));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("board - ipgen"));
    const QString ipc = makeInstance(dir.path());
    QVERIFY(!ipc.isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("board - rsdp_ram - ipgen"));
    QCOMPARE(m_window->recentInstances(), QStringList{ipc});
    Core::ProjectManager::closeProject();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("rsdp_ram - ipgen"));

    QMenu* recent = m_window->recentInstancesMenu();
    QCOMPARE(recent->actions().first()->text(), "&1 " + QDir::toNativeSeparators(ipc));
    DialogDriver driver([](IPCore::ModuleGenDialog* d) { d->reject(); });
    recent->actions().first()->trigger();
    QCOMPARE(driver.dialogsShown(), 1);

    // An instance whose dialog was cancelled joins the recent ones, but the
    // title keeps the instance that was made.
    const QString other = copyExample("rsdp_typical", dir.path());
    QVERIFY(m_window->openInstanceFile(other));
    QCOMPARE(driver.dialogsShown(), 2);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("rsdp_ram - ipgen"));
    QCOMPARE(m_window->recentInstances().first(), QDir::cleanPath(other));

    // Clear List empties the instances' list alone, for the next window too.
    const QStringList projects = m_window->recentProjects();
    QAction* clear = recent->actions().last();
    QCOMPARE(clear->text(), QStringLiteral("Clear List"));
    clear->trigger();
    QVERIFY(m_window->recentInstances().isEmpty());
    QCOMPARE(m_window->recentProjects(), projects);
    QTRY_COMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().first()->text(), QStringLiteral("(none)"));
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    QVERIFY(m_window->recentInstances().isEmpty());
}

// The project pane lists each instance with its outputs, and its menu opens,
// regenerates, writes a test bench and shows the folder.
void tst_MainWindow::instanceActions()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    QVERIFY(m_window->createProject(d + "/p.ipproj"));
    const QString ipc = makeInstance(d);
    QVERIFY(!ipc.isEmpty());
    ProjectPane* pane = m_window->projectPane();
    QCOMPARE(pane->instances(), QStringList{ipc});
    QCOMPARE(pane->outputsOf(ipc),
             (QStringList{d + "/rsdp_ram.v", d + "/rsdp_ram_tmp.v", d + "/rsdp_ram.mod",
                          d + "/rsdp_ram.f", d + "/rsdp_ram.core", d + "/rsdp_ram.html"}));
    QMenu* menu = pane->menuFor(ipc);
    QVERIFY(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{"&Open...", "&Regenerate", "Write &Test Bench", "&Verify",
                                 "Change &Device...", "Show Data&sheet", "Show in &Folder", "",
                                 "Verify &All Instances", "R&egenerate All Instances"}));
    // The getting-started guide names each of them.
    QFile guide(":/ipgen/gettingstarted.md");
    QVERIFY(guide.open(QIODevice::ReadOnly));
    const QString guideText = QString::fromUtf8(guide.readAll()).simplified();
    for (QString t : texts)
        QVERIFY2(t.isEmpty() || guideText.contains("*" + t.remove('&') + "*"), qPrintable(t));
    const auto trigger = [&](const QString& text) {
        for (QAction* a : pane->menuFor(ipc)->actions())
            if (a->text() == text)
                a->trigger();
    };

    // Regenerate: the module comes back as the instance makes it, unasked.
    const QString module = d + "/rsdp_ram.v";
    QFile file(module);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray generated = file.readAll();
    file.close();
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("// edited by hand\n");
    file.close();
    Host::MessageBoxCatcher catcher;
    trigger("&Regenerate");
    QVERIFY(m_window->isBusy(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), generated);
    file.close();
    QVERIFY(catcher.boxes().size() <= 1); // at most the overwrite question, answered

    // Write Test Bench: beside the module, opened in an editor.
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
    trigger("Write &Test Bench");
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY(QFileInfo::exists(d + "/rsdp_ram_tb.v"));
    QVERIFY(m_window->editors()->openFiles().contains(d + "/rsdp_ram_tb.v"));
    // An instance file edited since the module was generated: refused, the
    // bench kept, the first line of the mod file that differs in the log.
    {
        QSettings edited(ipc, QSettings::IniFormat);
        edited.setValue("Config/RESET_MODE", "false");
    }
    QFile bench(d + "/rsdp_ram_tb.v");
    QVERIFY(bench.remove());
    trigger("Write &Test Bench");
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY(!bench.exists());
    QVERIFY2(m_window->log()->messages().filter(
                 d + "/rsdp_ram.mod:12: the module was generated with -reset_mode sync, but "
                 + ipc + " asks for async").size() == 1,
             qPrintable(m_window->log()->messages().join('\n')));

    // Show in Folder: the instance's directory.
    UrlCatcher urls;
    QDesktopServices::setUrlHandler("file", &urls, "open");
    trigger("Show in &Folder");
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(d)});
    // Show Datasheet: the instance's page, in the web browser.
    urls.urls.clear();
    QDesktopServices::setUrlHandler("file", &urls, "open");
    trigger("Show Data&sheet");
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(d + "/rsdp_ram.html")});
    // Without it, the window says so and opens nothing.
    QVERIFY(QFile::remove(d + "/rsdp_ram.html"));
    QDesktopServices::setUrlHandler("file", &urls, "open");
    trigger("Show Data&sheet");
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(urls.urls.size(), 1);
    QVERIFY2(m_window->statusText().contains("rsdp_ram.html: no datasheet"),
             qPrintable(m_window->statusText()));

    // Open (also on Enter): the instance's dialog.
    DialogDriver driver([](IPCore::ModuleGenDialog* dlg) { dlg->reject(); });
    trigger("&Open...");
    QCOMPARE(driver.dialogsShown(), 1);
}

// Verify runs ipgen verify in a process of its own: the action is disabled
// until the proof ends, and its result (or the refusal's reason) is logged.
void tst_MainWindow::verifyAction()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    QVERIFY(m_window->createProject(d + "/p.ipproj"));
    const QString ipc = makeInstance(d);
    QVERIFY(!ipc.isEmpty());
    {
        // A small memory: its proof takes a second or two. Its memory file
        // is named relative to the instance, which the project's dialog
        // reads as a path in the instance's directory.
        QSettings small(ipc, QSettings::IniFormat);
        small.setValue("Config/DEPTH_A", 32);
        small.setValue("Config/DEPTH_B", 32);
        small.setValue("Config/WIDTH_A", 8);
        small.setValue("Config/WIDTH_B", 8);
        small.setValue("Config/MEM_FILE", "init.mi");
        small.setValue("Config/DIMENSION_MATCH", 65); // the file's words are port A's
        QFile mi(d + "/init.mi");
        QVERIFY(mi.open(QIODevice::WriteOnly));
        for (int i = 0; i < 32; ++i)
            mi.write(QByteArray::number(i * 7 % 256, 2) + "\n");
    }
    QVERIFY(regenerate(ipc));
    ProjectPane* pane = m_window->projectPane();
    const auto verifyAction = [&] {
        for (QAction* a : pane->menuFor(ipc)->actions())
            if (a->text() == "&Verify")
                return a;
        return static_cast<QAction*>(nullptr);
    };
    const auto linesWith = [&](const QString& text) {
        return m_window->log()->messages().filter(text);
    };
    const bool tools = !QStandardPaths::findExecutable("yosys").isEmpty()
        && !QStandardPaths::findExecutable("yosys-smtbmc").isEmpty()
        && !QStandardPaths::findExecutable("z3").isEmpty();
    const QString expected = tools ? ipc + ": PROVEN: " : ipc + ": not verified: verify needs ";

    QAction* action = verifyAction();
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QVERIFY(m_window->isVerifying(ipc));
    QVERIFY(!action->isEnabled());           // the open menu
    QVERIFY(!verifyAction()->isEnabled());   // and a menu opened while it runs
    QVERIFY(!m_window->verifyInstance(ipc)); // a second one is refused
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVerifying(ipc), 300000);
    QVERIFY2(linesWith(expected).size() == 1, qPrintable(m_window->log()->messages().join('\n')));
    QVERIFY(linesWith(ipc + ": NOT PROVEN").isEmpty() && linesWith("COUNTEREXAMPLE").isEmpty());
    QVERIFY(verifyAction()->isEnabled());

    // An instance whose module is gone: refused, with the reason, as by the
    // command line.
    QVERIFY(QFile::remove(d + "/rsdp_ram.v"));
    verifyAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVerifying(ipc), 300000);
    const QStringList refused = linesWith(ipc + ": not verified: ");
    QVERIFY2(refused.size() == (tools ? 1 : 2) && refused.last().contains(d + "/rsdp_ram.v"),
             qPrintable(m_window->log()->messages().join('\n')));
    QCOMPARE(linesWith(ipc + ": PROVEN: ").size(), tools ? 1 : 0);
}

void tst_MainWindow::changeDevice_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The dialog re-opens the instance for the new device and estimates for it;
// the instance file names the new device only once OK succeeded.
void tst_MainWindow::changeDevice()
{
    QFETCH(bool, confirm);
    QTemporaryDir dir;
    const QString ipc = makeInstance(dir.path());
    QVERIFY(!ipc.isEmpty());
    QFile file(ipc);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QString shownDevice;
    bool accepted = false;
    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([](const Host::CaughtBox&) { return QMessageBox::Yes; });
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        shownDevice = dialog->device().id();
        if (confirm)
            accepted = confirmDialog(dialog);
        else
            dialog->reject();
    });
    QVERIFY(m_window->retargetInstance(ipc, "MX160-FG484-C7"));
    QCOMPARE(shownDevice, QStringLiteral("MX160-FG484-C7"));
    QCOMPARE(accepted, confirm);
    const QSettings settings(ipc, QSettings::IniFormat);
    QCOMPARE(settings.value("target_device").toString(),
             confirm ? QStringLiteral("MX160-FG484-C7") : QStringLiteral("MX40-CS256-C6"));
    if (!confirm) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    QVERIFY(!m_window->retargetInstance(ipc, "NO-SUCH-DEVICE"));

    // The list marks the devices the core does not support, and only those.
    const QStringList choices = m_window->deviceChoices(ipc);
    const QList<DEV::DeviceArg> devices = DEV::DeviceLibrary::devices();
    QCOMPARE(choices.size(), devices.size());
    IPCore::BaseIPCore* core = m_window->catalogue()->currentCore();
    int marked = 0;
    for (int i = 0; i < devices.size(); ++i) {
        QVERIFY(choices.at(i).startsWith(devices.at(i).id() + " ("));
        const bool mark = choices.at(i).endsWith(" - not supported by rSDP");
        QCOMPARE(mark, !core->supportsDevice(devices.at(i)));
        marked += mark;
    }
    QVERIFY(marked > 0 && marked < devices.size());
}

// Verilog and VHDL tabs are highlighted by their language, and every tab has
// its line numbers in a margin.
void tst_MainWindow::editorHighlightsAndNumbers()
{
    QTemporaryDir dir;
    const QString v = QDir(dir.path()).filePath("ram.v");
    const QString vhd = QDir(dir.path()).filePath("ram.vhd");
    {
        QFile f(v);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("module ram (input clk);\n  // a comment\nendmodule\n");
    }
    {
        QFile f(vhd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("entity ram is\nend entity;\n");
    }
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const struct { QString path; const char* language; } files[] = {{v, "Verilog"}, {vhd, "VHDL"}};
    // The same checks for both languages; the extension of the path is the difference from which
    // the editor has to choose.
    for (const auto& file : files) {
        m_window->editors()->openFile(file.path);
        FileEditor* editor = m_window->editors()->editorFor(file.path);
        QVERIFY(editor);
        QCOMPARE(editor->highlighting(), QString::fromLatin1(file.language));
        // The keyword on the first line is drawn in a format of its own.
        const QTextBlock first = editor->document()->firstBlock();
        // The formats may be applied after the file has been opened, so they are polled for. They
        // belong to the layout of the block and do not change the text.
        QTRY_VERIFY(!first.layout()->formats().isEmpty());
        QVERIFY(editor->lineNumberWidth() > 0);
        // The text area must begin to the right of the margin, or the numbers would cover the
        // start of the lines.
        QVERIFY(editor->viewport()->geometry().left() >= editor->lineNumberWidth());
    }
    // A file of no known language is shown plainly.
    const QString plain = QDir(dir.path()).filePath("notes.xyz123");
    {
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("module is not a keyword here\n");
    }
    m_window->editors()->openFile(plain);
    // The first word of this file is a Verilog keyword, so the empty name shows that the choice is
    // not made from the content.
    QCOMPARE(m_window->editors()->editorFor(plain)->highlighting(), QString());
}

// Ctrl+F finds in the current tab, F3 goes on round the end; two files of the
// same name in two directories get tabs that tell them apart.
void tst_MainWindow::editorFindAndTabs()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a/rtl") && QDir(dir.path()).mkpath("b/rtl"));
    const QString first = QDir(dir.path()).filePath("a/rtl/ram.v");
    const QString second = QDir(dir.path()).filePath("b/rtl/ram.v");
    for (const QString& path : {first, second}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("wire x;\nwire y;\nassign x = y;\n");
    }
    EditorArea* editors = m_window->editors();
    editors->openFile(first);
    // Alone, the file needs no directory in its title. The second file changes the title of the
    // first tab as well, not just its own.
    QCOMPARE(editors->tabText(0), QStringLiteral("ram.v"));
    editors->openFile(second);
    QCOMPARE(editors->tabText(0), QDir::toNativeSeparators("a/rtl/ram.v"));
    QCOMPARE(editors->tabText(1), QDir::toNativeSeparators("b/rtl/ram.v"));
    // Asks for the closing of the first tab. The other one moves to index 0 and, with nothing left
    // to be confused with, gets its short title back.
    editors->tabCloseRequested(0);
    QCOMPARE(editors->tabText(0), QStringLiteral("ram.v"));

    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    editors->currentEditor()->setFocus();
    QVERIFY(!editors->findField()->isVisible());
    QTest::keySequence(m_window.get(), QKeySequence::Find);
    QVERIFY(editors->findField()->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editors->findField()));
    QTest::keyClicks(editors->findField(), "wire");
    QTextCursor cursor = editors->currentEditor()->textCursor();
    QCOMPARE(cursor.selectedText(), QStringLiteral("wire"));
    QCOMPARE(cursor.blockNumber(), 0);
    QTest::keySequence(m_window.get(), QKeySequence::FindNext);
    QCOMPARE(editors->currentEditor()->textCursor().blockNumber(), 1);
    QTest::keySequence(m_window.get(), QKeySequence::FindNext);
    QCOMPARE(editors->currentEditor()->textCursor().blockNumber(), 0); // round the end
    QTest::keySequence(m_window.get(), QKeySequence::FindPrevious);
    QCOMPARE(editors->currentEditor()->textCursor().blockNumber(), 1);
    editors->findField()->setText("nowhere");
    // A search that finds nothing reports false, even though it goes round the end of the text.
    QVERIFY(!editors->findNext());
    // Escape goes back to the text and puts the field away.
    QTest::keyClick(editors->findField(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editors->currentEditor()));
    QVERIFY(!editors->findField()->isVisible());
}

// "Copy Instantiation" puts the instance's template on the clipboard, from
// any of its files.
void tst_MainWindow::copyInstantiation()
{
    QTemporaryDir dir;
    const QString ipc = makeInstance(dir.path());
    QVERIFY(!ipc.isEmpty());
    const QString module = QDir(dir.path()).filePath("rsdp_ram.v");
    const QString templ = QDir(dir.path()).filePath("rsdp_ram_tmp.v");
    QFile f(templ);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains("rsdp_ram"));
    // Emptied so that the text found afterwards can only have come from the action.
    QApplication::clipboard()->clear();
    // Makes the module the current tab. The template's path has to be worked out from this file,
    // although the template is a different one.
    m_window->editors()->openFile(module);
    QCOMPARE(m_window->editors()->instantiationTemplate(), templ);
    QAction* copy = m_window->editors()->copyInstantiationAction();
    QMenu* editMenu = m_window->findChild<QMenu*>(QStringLiteral("menuEdit"));
    QVERIFY(editMenu && editMenu->actions().contains(copy));
    QVERIFY(copy->isEnabled());
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), text);

    // A file of no instance has none.
    const QString other = QDir(dir.path()).filePath("other.v");
    {
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("module other; endmodule\n");
    }
    m_window->editors()->openFile(other);
    // The same action object is asked again: its state must follow the current tab, and the direct
    // call must report false as well.
    QVERIFY(!copy->isEnabled());
    QVERIFY(!m_window->editors()->copyInstantiation());
}

namespace {

// A yosys on PATH that never ends: it leaves a note in its TMPDIR, starts a
// sleep of its own and one in a session of its own (out of reach of its
// process group), and writes their process ids; TMPDIR is a directory of the
// fixture's, so that what an operation leaves in it shows.
struct WaitingYosys {
    QTemporaryDir bin;
    QTemporaryDir pids;
    QTemporaryDir tmp;
    QByteArray path = qgetenv("PATH");
    QByteArray tmpdir = qgetenv("TMPDIR");

    WaitingYosys()
    {
        QFile script(bin.filePath("yosys"));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo here > \"$TMPDIR/yosys-was-here\"\n"
                                    "d=%1/$$; mkdir $d\n"
                                    "setsid sleep 600 </dev/null >/dev/null 2>&1 &\n"
                                    "echo $! > $d/escaped.pid\n"
                                    "sleep 600 &\n"
                                    "echo $! > $d/sleep.pid\n"
                                    "echo $$ > $d/y.tmp && mv $d/y.tmp $d/yosys.pid\n"
                                    "wait\n")
                         .arg(pids.path())
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        qputenv("TMPDIR", tmp.path().toUtf8());
    }
    ~WaitingYosys()
    {
        qputenv("PATH", path);
        if (tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);
    }
    // Each run's ids of the tool and of what it started, once it has
    // started both, in no order.
    QList<QList<qint64>> runs() const
    {
        QList<QList<qint64>> all;
        for (const QString& run : QDir(pids.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QList<qint64> ids;
            for (const char* name : {"yosys.pid", "sleep.pid", "escaped.pid"}) {
                QFile f(QDir(pids.path()).filePath(run + '/' + name));
                if (f.open(QIODevice::ReadOnly))
                    ids << f.readAll().trimmed().toLongLong();
            }
            if (ids.size() == 3 && QFileInfo::exists(QDir(pids.path()).filePath(run + "/yosys.pid")))
                all << ids;
        }
        return all;
    }
    // The first run's.
    QList<qint64> started() const
    {
        const QList<QList<qint64>> all = runs();
        return all.isEmpty() ? QList<qint64>() : all.first();
    }
    QStringList leftInTmp() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

bool anyAlive(const QList<qint64>& ids)
{
    for (qint64 id : ids)
        if (IPGen::processAlive(id))
            return true;
    return false;
}

QAction* menuAction(ProjectPane* pane, const QString& file, const QString& text)
{
    for (QAction* a : pane->menuFor(file)->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// A long proof runs beside the window: the indicator names it, its step and
// its time; the busy instance refuses other actions; Cancel stops the proof's
// whole process tree and leaves no temporary file.
void tst_MainWindow::longOperationCancel()
{
    if (QStandardPaths::findExecutable("yosys-smtbmc").isEmpty()
        || QStandardPaths::findExecutable("z3").isEmpty())
        QSKIP("yosys-smtbmc and z3 are not installed");
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    QVERIFY(m_window->createProject(d + "/p.ipproj"));
    const QString ipc = makeInstance(d);
    QVERIFY(!ipc.isEmpty());
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
    WaitingYosys yosys;
    m_window->show();

    QVERIFY(m_window->verifyInstance(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!yosys.started().isEmpty(), 60000);
    const QList<qint64> tools = yosys.started();
    QVERIFY(anyAlive(tools));
    OperationIndicator* indicator = m_window->operationIndicator();
    QVERIFY(indicator->isVisible());
    QTRY_VERIFY(indicator->text().startsWith("Verify rsdp_ram: running yosys, 0:"));
    // The proof's temporary files are in a directory of the operation's own.
    const QString temp = m_window->operationOf(ipc)->temporaryDirectory();
    QVERIFY(QFileInfo::exists(temp + "/yosys-was-here"));
    QCOMPARE(yosys.leftInTmp(), QStringList{QFileInfo(temp).fileName()});
    QVERIFY(QFileInfo(temp).fileName().startsWith("ipgen-"));

    // Busy: the pane shows it, its actions are disabled but Cancel, and the
    // window refuses them with a message.
    ProjectPane* pane = m_window->projectPane();
    QVERIFY(pane->isBusy(ipc));
    QVERIFY(!menuAction(pane, ipc, "&Regenerate")->isEnabled());
    QVERIFY(!menuAction(pane, ipc, "&Verify")->isEnabled());
    QVERIFY(menuAction(pane, ipc, "&Cancel Verify")->isEnabled());
    const QByteArray module = [&] {
        QFile f(d + "/rsdp_ram.v");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!m_window->verifyInstance(ipc));
    QVERIFY(!m_window->regenerateInstance(ipc));
    QVERIFY(!m_window->writeTestBench(ipc));
    QVERIFY(!m_window->openInstanceFile(ipc));
    QCOMPARE(m_window->log()->messages().filter("Verify is running on this instance").size(), 4);
    QFile f(d + "/rsdp_ram.v");
    QVERIFY(f.open(QIODevice::ReadOnly) && f.readAll() == module);

    indicator->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 15000);
    QTRY_VERIFY(!anyAlive(tools));
    QCOMPARE(yosys.leftInTmp(), QStringList());
    QVERIFY(!indicator->isVisible());
    QCOMPARE(m_window->log()->messages().filter(ipc + ": not verified: cancelled").size(), 1);
    QVERIFY(m_window->log()->messages().filter("PROVEN").isEmpty());
    QVERIFY(menuAction(pane, ipc, "&Verify")->isEnabled());

    // A program that does not start: said so, nothing busy, nothing left.
    m_window->setVerifyProgram(d + "/no-such-ipgen");
    QVERIFY(!m_window->verifyInstance(ipc));
    QVERIFY(!m_window->isBusy(ipc));
    QCOMPARE(m_window->log()->messages().filter(ipc + ": Verify did not start: ").size(), 1);
    QCOMPARE(yosys.leftInTmp(), QStringList());
}

// Closing the window while an operation runs asks first; stopping it (on
// Quit, or on SIGTERM, which does not ask) leaves no process and no
// temporary file, and the layout is saved.
void tst_MainWindow::quitStopsOperations_data()
{
    QTest::addColumn<bool>("signal");
    QTest::newRow("Quit") << false;
    QTest::newRow("SIGTERM") << true;
}

void tst_MainWindow::quitStopsOperations()
{
    QFETCH(bool, signal);
    if (QStandardPaths::findExecutable("yosys-smtbmc").isEmpty()
        || QStandardPaths::findExecutable("z3").isEmpty())
        QSKIP("yosys-smtbmc and z3 are not installed");
    QTemporaryDir dir;
    const QString ipc = makeInstance(QDir::cleanPath(dir.path()));
    QVERIFY(!ipc.isEmpty());
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
    WaitingYosys yosys;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->verifyInstance(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!yosys.started().isEmpty(), 60000);
    const QList<qint64> tools = yosys.started();
    QSettings().remove("window/geometry");

    Host::MessageBoxCatcher catcher;
    QMessageBox::StandardButton answer = QMessageBox::No;
    catcher.setPolicy([&](const Host::CaughtBox&) { return answer; });
    if (signal) {
        ::raise(SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 15000);
        QVERIFY(catcher.boxes().isEmpty());
    } else {
        QAction* quit = m_window->findChild<QAction*>("actionQuit");
        QCOMPARE(quit->shortcut(), QKeySequence(QKeySequence::Quit));
        quit->trigger();
        QCOMPARE(catcher.boxes().size(), 1);
        QVERIFY(catcher.boxes().first().text.contains("Verify " + ipc));
        QVERIFY(m_window->isVisible() && m_window->isBusy(ipc) && anyAlive(tools));
        answer = QMessageBox::Yes;
        quit->trigger();
        QVERIFY(!m_window->isVisible());
    }
    QVERIFY(!m_window->isBusy(ipc));
    QTRY_VERIFY(!anyAlive(tools));
    QCOMPARE(yosys.leftInTmp(), QStringList());
    QVERIFY(!QSettings().value("window/geometry").toByteArray().isEmpty());
}

// Write Test Bench runs beside the window and asks before it replaces a
// bench; No keeps it.
void tst_MainWindow::testBenchReplaceQuestion()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    const QString ipc = makeInstance(d);
    QVERIFY(!ipc.isEmpty());
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
    const QString bench = d + "/rsdp_ram_tb.v";
    Host::MessageBoxCatcher catcher;
    QVERIFY(m_window->writeTestBench(ipc));
    QVERIFY(m_window->isBusy(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY2(QFileInfo::exists(bench), qPrintable(m_window->log()->messages().join('\n')));
    QVERIFY(m_window->editors()->openFiles().contains(bench));
    QVERIFY(catcher.boxes().isEmpty());

    QFile file(bench);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("// kept\n");
    file.close();
    catcher.setPolicy([](const Host::CaughtBox&) { return QMessageBox::No; });
    QVERIFY(!m_window->writeTestBench(ipc));
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().text,
             "The test bench already exists:\n" + bench + "\n\nReplace it?");
    QVERIFY(!m_window->isBusy(ipc));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("// kept\n"));
    file.close();

    catcher.setPolicy([](const Host::CaughtBox&) { return QMessageBox::Yes; });
    QVERIFY(m_window->writeTestBench(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("module"));
    QCOMPARE(m_window->log()->messages().filter("Wrote the test bench " + bench).size(), 2);
    QVERIFY(m_window->log()->messages().filter("--force").isEmpty());
}

// The Messages pane wraps and follows the newest line; the status bar shows
// the newest message only, within its room; Show in Folder without a file
// manager says so.
void tst_MainWindow::messagesAndStatus()
{
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    LogPane* log = m_window->log();
    for (int i = 0; i < 60; ++i)
        Host::info(QStringLiteral("line %1").arg(i));
    Host::error("bad.mi:3: " + QString(400, QLatin1Char('x')));
    QCoreApplication::processEvents();
    QVERIFY(!log->horizontalScrollBar()->isVisible());
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    QVERIFY(log->verticalScrollBar()->maximum() > 0);
    const QTextBlock last = log->document()->lastBlock();
    QVERIFY(last.layout()->lineCount() > 1); // wrapped
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    const QRect shown = log->cursorRect(end);
    QVERIFY(shown.top() >= 0 && shown.bottom() <= log->viewport()->height());

    QVERIFY(m_window->statusText().startsWith("Error: bad.mi:3: xxx"));
    auto* status = m_window->findChild<QLabel*>("statusText");
    auto* project = m_window->findChild<QLabel*>("statusProject");
    QVERIFY(status->geometry().right() < project->geometry().left());
    QVERIFY(status->text().size() < 400);
    Host::info("Generated ram.v and ram_tmp.v");
    QCOMPARE(m_window->statusText(), QStringLiteral("Generated ram.v and ram_tmp.v"));

    // Show in Folder: the offscreen platform has no file manager.
    QTemporaryDir dir;
    const QString ipc = makeInstance(QDir::cleanPath(dir.path()));
    QVERIFY(m_window->createProject(QDir::cleanPath(dir.path()) + "/p.ipproj"));
    QVERIFY(!ipc.isEmpty());
    QVERIFY(regenerate(ipc));
    menuAction(m_window->projectPane(), ipc, "Show in &Folder")->trigger();
    QVERIFY2(m_window->statusText().startsWith("Error: " + QDir::cleanPath(dir.path())
                                               + ": cannot show the folder"),
             qPrintable(m_window->statusText()));
}

// A generated file deleted or changed on disk is marked in the pane and in
// its tab, and its menu offers to regenerate the instance, which clears it.
void tst_MainWindow::paneMarksChangedFiles()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    QVERIFY(m_window->createProject(d + "/p.ipproj"));
    const QString ipc = makeInstance(d);
    QVERIFY(!ipc.isEmpty());
    ProjectPane* pane = m_window->projectPane();
    EditorArea* editors = m_window->editors();
    const QString module = d + "/rsdp_ram.v";
    const QString templ = d + "/rsdp_ram_tmp.v";
    QVERIFY(editors->openFiles().contains(module));
    QCOMPARE(pane->markOf(module), ProjectPane::FileMark::None);

    QVERIFY(QFile::remove(module));
    QFile t(templ);
    QVERIFY(t.open(QIODevice::Append));
    t.write("// edited\n");
    t.close();
    QTRY_COMPARE(pane->markOf(module), ProjectPane::FileMark::Missing);
    QTRY_COMPARE(pane->markOf(templ), ProjectPane::FileMark::Changed);
    QVERIFY(pane->outputsOf(ipc).contains(module)); // still listed
    const auto itemText = [&](const QString& path) {
        for (QTreeWidgetItemIterator it(pane->tree()); *it; ++it)
            if ((*it)->toolTip(0).startsWith(path))
                return (*it)->text(0);
        return QString();
    };
    QTRY_COMPARE(itemText(module), QStringLiteral("rsdp_ram.v (missing)"));
    QTRY_COMPARE(itemText(templ), QStringLiteral("rsdp_ram_tmp.v (changed on disk)"));
    const auto tabText = [&](const QString& path) {
        return editors->tabText(editors->indexOf(editors->editorFor(path)));
    };
    QTRY_COMPARE(tabText(module), QStringLiteral("rsdp_ram.v (deleted)"));
    QTRY_COMPARE(tabText(templ), QStringLiteral("rsdp_ram_tmp.v (changed on disk)"));

    QAction* again = menuAction(pane, module, "&Regenerate Instance");
    QVERIFY(again);
    Host::MessageBoxCatcher catcher;
    again->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY(QFileInfo::exists(module));
    QTRY_COMPARE(pane->markOf(module), ProjectPane::FileMark::None);
    QTRY_COMPARE(pane->markOf(templ), ProjectPane::FileMark::None);
    QTRY_COMPARE(itemText(module), QStringLiteral("rsdp_ram.v"));
    QTRY_COMPARE(tabText(module), QStringLiteral("rsdp_ram.v"));
    QTRY_COMPARE(tabText(templ), QStringLiteral("rsdp_ram_tmp.v"));
}

// Every menu's mnemonics are distinct; Ctrl+W closes the current tab, Close
// All Tabs the rest; a find without a match says so.
void tst_MainWindow::menusTabsAndFind()
{
    const auto check = [](QMenu* menu, const QString& where) {
        QSet<QChar> keys;
        for (QAction* a : menu->actions()) {
            const int at = a->text().indexOf('&');
            if (a->isSeparator() || at < 0 || a->text().startsWith("&1"))
                continue;
            const QChar key = a->text().at(at + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(where + ": " + a->text()));
            keys.insert(key);
        }
    };
    QMenu bar;
    for (QAction* a : m_window->menuBar()->actions()) {
        bar.addAction(a->text());
        check(a->menu(), a->text());
    }
    check(&bar, "menu bar");

    QTemporaryDir dir;
    const QString ipc = makeInstance(QDir::cleanPath(dir.path()));
    QVERIFY(!ipc.isEmpty());
    EditorArea* editors = m_window->editors();
    QCOMPARE(editors->count(), 2);
    QCOMPARE(editors->closeTabAction()->shortcut(), QKeySequence(QKeySequence::Close));
    editors->findAction()->trigger();
    QTest::keyClicks(editors->findField(), "no such text anywhere");
    QVERIFY(editors->findField()->toolTip().startsWith("No match"));
    QVERIFY(m_window->statusText().contains("no match"));
    editors->findField()->clear();
    QTest::keyClicks(editors->findField(), "module");
    QVERIFY(!editors->findField()->toolTip().startsWith("No match"));
    editors->closeTabAction()->trigger();
    QCOMPARE(editors->count(), 1);
    editors->closeAllAction()->trigger();
    QCOMPARE(editors->count(), 0);
    QVERIFY(!editors->closeTabAction()->isEnabled());
}

// The last project opens at the next start unless the setting says not to.
void tst_MainWindow::reopensLastProject()
{
    QTemporaryDir dir;
    const QString project = QDir::cleanPath(dir.path()) + "/board.ipproj";
    QVERIFY(m_window->createProject(project));
    for (bool reopen : {true, false}) {
        m_window.reset();
        Core::ProjectManager::closeProject();
        QSettings().setValue(kReopenLastProject, reopen);
        m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
        QCOMPARE(m_window->findChild<QAction*>("actionReopenLastProject")->isChecked(), reopen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        Core::IProject* open = Core::ProjectManager::currentProject();
        QCOMPARE(open ? open->filePath() : QString(), reopen ? project : QString());
    }
}

// Verify All verifies the project's instances one after another, counted
// "N of M"; Cancel in the status bar stops the one that runs and drops the rest.
void tst_MainWindow::verifyAllOneAfterAnother()
{
    if (QStandardPaths::findExecutable("yosys-smtbmc").isEmpty()
        || QStandardPaths::findExecutable("z3").isEmpty())
        QSKIP("yosys-smtbmc and z3 are not installed");
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    QVERIFY(m_window->createProject(d + "/p.ipproj"));
    QVERIFY(QDir(d).mkdir("a") && QDir(d).mkdir("b"));
    const QString a = makeInstance(d + "/a");
    const QString b = makeInstance(d + "/b");
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QCOMPARE(m_window->projectPane()->instances().size(), 2);
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
    WaitingYosys yosys;
    m_window->show();

    QCOMPARE(m_window->verifyAll(), 2);
    const QString first = m_window->isBusy(a) ? a : b;
    const QString second = first == a ? b : a;
    QVERIFY(m_window->isBusy(first) && !m_window->isBusy(second));
    QCOMPARE(m_window->waitingToVerify(), QStringList{second});
    OperationIndicator* indicator = m_window->operationIndicator();
    QTRY_VERIFY_WITH_TIMEOUT(indicator->text().startsWith("1 of 2: Verify rsdp_ram: running yosys"),
                             60000);

    // The first one cancelled from its menu: the second one starts.
    menuAction(m_window->projectPane(), first, "&Cancel Verify")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isBusy(second), 15000);
    QVERIFY(!m_window->isBusy(first));
    QTRY_VERIFY_WITH_TIMEOUT(indicator->text().startsWith("2 of 2: Verify rsdp_ram: running yosys"),
                             60000);
    QTRY_COMPARE(yosys.runs().size(), 2);
    const QList<qint64> tools = yosys.runs().first() + yosys.runs().last();

    indicator->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(second), 15000);
    QTRY_VERIFY(!anyAlive(tools));
    QCOMPARE(yosys.leftInTmp(), QStringList());
    QVERIFY(m_window->waitingToVerify().isEmpty());
    QTRY_VERIFY(!indicator->isVisible());
    QCOMPARE(m_window->log()->messages().filter(": not verified: cancelled").size(), 2);
}

// Supplies main with an application object and runs the slots of the class. The include after it
// brings in the meta-object code, which is needed because the classes with Q_OBJECT are defined in
// this source file and not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
