// The window's Project Report: the view runs ipgen report in a process of its
// own and shows its page; the File menu's action opens it for the project.

#include "ipgenprocess.h"

#include "mainwindow.h"
#include "reportview.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QAction>
#include <QSignalSpy>

using namespace IPGen;

// Drives the Project Report view against the real ipgen executable. QtTest runs initTestCase
// first, which builds one project with two instances in a temporary directory; if it fails, the
// other slots do not run. One test builds the view directly, one goes through the main window's
// menu action, and one asks for a report with nothing open. The open project is state shared by
// the whole process, so the last two close it before they start.
class tst_ReportView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheReport();
    void menuActionOpensIt();
    void noProjectSaysSo();

private:
    QTemporaryDir m_dir;
    QString m_project;
};

void tst_ReportView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_project = m_dir.filePath(QStringLiteral("design.ipproj"));
    QVERIFY(runIpgen({"project", "--new", m_project}).exitCode == 0);
    // 8 and 4 blocks on a device of 10.
    for (const auto& [name, depth] : {std::pair<const char*, const char*>{"big", "2048"},
                                      {"little", "1024"}}) {
        // The relative ip/ directory is resolved against the working directory passed last, so the
        // instance files land beside design.ipproj and the report can name them as ip/big/big.ipc.
        const IpgenRun run = runIpgen(
            {"create", "--dir", QStringLiteral("ip/%1").arg(name), "--device", "MX10-QN88-C6",
             "--name", name, "--project", m_project, "--set", QStringLiteral("DEPTH_A=%1").arg(depth),
             "--set", "WIDTH_A=64", "--set", QStringLiteral("DEPTH_B=%1").arg(depth), "--set",
             "WIDTH_B=64"},
            m_dir.path());
        QVERIFY2(run.exitCode == 0, describe(run));
    }
}

void tst_ReportView::showsTheReport()
{
    ReportView view(QStringLiteral(IPGEN_EXE), m_project);
    QSignalSpy finished(&view, &ReportView::reportFinished);
    QVERIFY(finished.wait(60000));
    QVERIFY(view.finished());
    const QString html = view.html();
    // The instances need 8 + 4 = 12 blocks and the device has 10, hence "over by 2".
    for (const QString& s : {QStringLiteral("ip/big/big.ipc"), QStringLiteral("ip/little/little.ipc"),
                             QStringLiteral("MX10-QN88-C6"), QStringLiteral("over by 2")})
        QVERIFY2(html.contains(s), qPrintable(s));
}

void tst_ReportView::menuActionOpensIt()
{
    Core::ProjectManager::closeProject();
    MainWindow window(QStringLiteral(RSDP_PLUGIN_DIR));
    window.setVerifyProgram(QStringLiteral(IPGEN_EXE));
    QAction* action = window.findChild<QAction*>(QStringLiteral("actionProjectReport"));
    QVERIFY(action);
    // Only with a project to report on.
    QVERIFY(!action->isEnabled());
    QVERIFY(window.openProject(m_project));
    QVERIFY(action->isEnabled());
    action->trigger();
    auto* view = window.findChild<ReportView*>();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QSignalSpy finished(view, &ReportView::reportFinished);
    // The report may have ended before the spy was attached, and wait() only sees a signal sent
    // while it waits, so finished() is asked first.
    QVERIFY(view->finished() || finished.wait(60000));
    QVERIFY(view->html().contains(QStringLiteral("ip/big/big.ipc")));
    Core::ProjectManager::closeProject();
    QVERIFY(!action->isEnabled());
}

void tst_ReportView::noProjectSaysSo()
{
    Core::ProjectManager::closeProject();
    QStringList said;
    const Host::MessageSink previous =
        Host::setMessageSink([&](Host::Severity, const QString& text) { said << text; });
    QWidget parent;
    ReportView* view = showProjectReport(&parent, QStringLiteral(IPGEN_EXE));
    // The sink captures a local by reference, so the previous one goes back before any check can
    // return from the function.
    Host::setMessageSink(previous);
    QVERIFY(!view);
    QCOMPARE(said, QStringList{QStringLiteral("Project Report: no project is open")});
}

QTEST_MAIN(tst_ReportView)
#include "tst_reportview.moc"
