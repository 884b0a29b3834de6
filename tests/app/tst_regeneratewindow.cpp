// The main window's Regenerate beside the window: a child ipgen regenerate in
// a process of its own, shown busy, stopped by Cancel, and writing what the
// command line writes.
#include "editorarea.h"
#include "ipgenprocess.h"
#include "logpane.h"
#include "mainwindow.h"
#include "mainwindow_operations.h"
#include "projectpane.h"

#include "core/projectmanager.h"
#include "host/messageboxcatcher.h"

#include <QJsonArray>
#include <QMessageBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace IPGen;

namespace {

// A stand-in for ipgen that records its arguments and its id, writes its
// errors file (when there is one) to standard error, starts a sleep of its
// own and waits; on SIGTERM it prints the reply file (when
// there is one) and ends with 143, or, without a trap, dies of it.
struct SlowIpgen {
    QTemporaryDir dir;

    explicit SlowIpgen(bool trapsTerm)
    {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        QString text = QStringLiteral("#!/bin/sh\n"
                                      "d=%1\n"
                                      "printf '%s\\n' \"$@\" > $d/args\n"
                                      "cat $d/errors >&2 2>/dev/null\n"
                                      "sleep 600 &\n"
                                      "echo $! > $d/sleep.pid\n")
                           .arg(dir.path());
        if (trapsTerm)
            text += QStringLiteral("trap 'cat $d/reply 2>/dev/null; exit 143' TERM\n");
        text += QStringLiteral("echo $$ > $d/p.tmp && mv $d/p.tmp $d/ipgen.pid\n"
                               "wait\n");
        script.write(text.toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    QString program() const { return dir.filePath("ipgen"); }
    void reply(const QByteArray& text, const char* name = "reply") const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QList<qint64> pids() const
    {
        QList<qint64> ids;
        for (const char* name : {"ipgen.pid", "sleep.pid"}) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                ids << f.readAll().trimmed().toLongLong();
        }
        return ids;
    }
    QStringList args() const
    {
        QFile f(dir.filePath("args"));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }
};

bool anyAlive(const QList<qint64>& ids)
{
    for (qint64 id : ids)
        if (processAlive(id))
            return true;
    return false;
}

// The bytes of each file.
QMap<QString, QByteArray> contents(const QStringList& files)
{
    QMap<QString, QByteArray> all;
    for (const QString& f : files) {
        QFile file(f);
        all.insert(f, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)"));
    }
    return all;
}

} // namespace

class tst_RegenerateWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsBesideTheWindow_data();
    void runsBesideTheWindow();
    void writesWhatTheCommandLineWrites();
    void failureIsShown();
    void resultIsTold_data();
    void resultIsTold();
    void regenerateAll();
    void quitStopsRegenerate();

private:
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_tmp; // the window's temporary directory
    QByteArray m_oldTmp = qgetenv("TMPDIR");
};

void tst_RegenerateWindow::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("RSDP"));
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TMPDIR", m_tmp.path().toUtf8());
}

void tst_RegenerateWindow::init()
{
    QSettings().clear();
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
}

void tst_RegenerateWindow::cleanup()
{
    m_window.reset();
    Core::ProjectManager::closeProject();
}

// A regenerate that takes its time: the window goes on, the instance is busy
// and refuses a second action, and Cancel stops the child (SIGTERM, which it
// answers as it can) and leaves no process and no temporary directory; the
// log says what state the child left the instance in.
void tst_RegenerateWindow::runsBesideTheWindow_data()
{
    QTest::addColumn<bool>("trapsTerm");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("logged");
    QTest::newRow("rolled back")
        << true << QByteArray(R"({"command": "regenerate", "exitCode": 1, "written": [],)"
                              R"( "messages": [{"kind": "error", "text": "stopped by SIGTERM"}]})")
        << "Regenerate cancelled; the instance is as it was";
    QTest::newRow("finished") << true
                              << QByteArray(R"({"command": "regenerate", "exitCode": 0,)"
                                            R"( "written": [], "messages": []})")
                              << "Regenerate cancelled after it had finished; the instance is "
                                 "as regenerated";
    QTest::newRow("said nothing") << false << QByteArray()
                                  << "Regenerate cancelled before it reported; the instance "
                                     "may need Regenerate";
}

void tst_RegenerateWindow::runsBesideTheWindow()
{
    QFETCH(bool, trapsTerm);
    QFETCH(QByteArray, reply);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const QString ipc = copyExample("rsdp_typical", QDir::cleanPath(dir.path()));
    QVERIFY(!ipc.isEmpty());
    const QByteArray before = [&] {
        QFile f(ipc);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    SlowIpgen slow(trapsTerm);
    slow.reply(reply);
    m_window->setVerifyProgram(slow.program());
    m_window->show();

    QVERIFY(m_window->regenerateInstance(ipc));
    QVERIFY(m_window->isBusy(ipc));
    // The window's loop runs on while the child waits: a timer of it fires.
    bool ticked = false;
    QTimer::singleShot(50, this, [&] { ticked = true; });
    QTRY_VERIFY(ticked && slow.pids().size() == 2);
    const QList<qint64> pids = slow.pids();
    QVERIFY(anyAlive(pids));
    QCOMPARE(slow.args().mid(0, 5),
             (QStringList{"regenerate", ipc, "--force", "--json", "--plugins"}));
    QVERIFY(m_window->projectPane()->isBusy(ipc));
    OperationIndicator* indicator = m_window->operationIndicator();
    QVERIFY(indicator->isVisible());
    QTRY_VERIFY(indicator->text().startsWith("Regenerate rsdp_typical: running sleep, 0:"));
    const QString temp = m_window->operationOf(ipc)->temporaryDirectory();
    QVERIFY(QFileInfo(temp).isDir());
    QCOMPARE(QFileInfo(temp).absolutePath(), QDir(m_tmp.path()).absolutePath());

    // A second action on the instance waits for this one.
    QVERIFY(!m_window->regenerateInstance(ipc));
    QVERIFY(!m_window->verifyInstance(ipc));
    QVERIFY(!m_window->writeTestBench(ipc));
    QVERIFY(!m_window->openInstanceFile(ipc));
    QCOMPARE(m_window->log()->messages().filter("Regenerate is running on this instance").size(),
             4);

    indicator->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 15000);
    QTRY_VERIFY(!anyAlive(pids));
    QVERIFY(!QFileInfo::exists(temp));
    QVERIFY(!indicator->isVisible());
    QVERIFY(!m_window->projectPane()->isBusy(ipc));
    QVERIFY2(m_window->log()->messages().filter(ipc + ": " + logged).size() == 1,
             qPrintable(m_window->log()->messages().join('\n')));
    QVERIFY(m_window->log()->messages().filter("Regenerated ").isEmpty());
    QFile f(ipc);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// The window's Regenerate writes byte for byte what `ipgen regenerate
// --force` writes, puts back what was edited or deleted, and its tabs show
// the files as written.
void tst_RegenerateWindow::writesWhatTheCommandLineWrites()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    const QString ipc = copyExample("rsdp_typical", d);
    QVERIFY(!ipc.isEmpty());
    const IpgenRun run = runIpgen({"regenerate", ipc, "--force", "--json", "--plugins",
                                   QStringLiteral(RSDP_PLUGIN_DIR)});
    QVERIFY2(run.exitCode == 0, describe(run));
    QStringList written;
    for (const QJsonValue& v :
         QJsonDocument::fromJson(run.outBytes).object().value("written").toArray())
        written << v.toString();
    QVERIFY(written.contains(d + "/rsdp_typical.v"));
    const QMap<QString, QByteArray> expected = contents(written);

    const QString module = d + "/rsdp_typical.v";
    QVERIFY(m_window->editors()->openFile(module));
    QFile edit(module);
    QVERIFY(edit.open(QIODevice::WriteOnly));
    edit.write("// edited by hand\n");
    edit.close();
    QVERIFY(m_window->editors()->openFile(module)); // the tab shows the edit
    QVERIFY(QFile::remove(d + "/rsdp_typical_tmp.v"));

    Host::MessageBoxCatcher catcher;
    QVERIFY(m_window->regenerateInstance(ipc));
    QVERIFY(m_window->isBusy(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    QVERIFY2(m_window->log()->messages().filter("Regenerated " + ipc + ".").size() == 1,
             qPrintable(m_window->log()->messages().join('\n')));
    QVERIFY(catcher.boxes().isEmpty()); // the overwrite question was the child's
    const QMap<QString, QByteArray> got = contents(written);
    for (const QString& f : written)
        QVERIFY2(got.value(f) == expected.value(f), qPrintable(f));
    QCOMPARE(m_window->editors()->editorFor(module)->toPlainText(),
             QString::fromUtf8(expected.value(module)));
    QVERIFY(m_window->editors()->openFiles().contains(d + "/rsdp_typical_tmp.v"));
    QCOMPARE(m_window->currentInstance(), ipc);
    QVERIFY(m_window->log()->messages().filter(QRegularExpression("^Generated .*rsdp_typical.v"))
                .size() == 1);
}

// A regenerate that fails says why in the window and changes nothing.
void tst_RegenerateWindow::failureIsShown()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    const QString ipc = copyExample("rsdp_typical", d);
    QVERIFY(!ipc.isEmpty());
    {
        QSettings bad(ipc, QSettings::IniFormat);
        bad.setValue("Config/DEPTH_A", "many");
    }
    const QByteArray before = [&] {
        QFile f(ipc);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(m_window->regenerateInstance(ipc));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipc), 60000);
    const QStringList log = m_window->log()->messages();
    QVERIFY2(log.filter(ipc + ": not regenerated; nothing was changed").size() == 1,
             qPrintable(log.join('\n')));
    QVERIFY2(log.filter("DEPTH_A").size() >= 1, qPrintable(log.join('\n')));
    QVERIFY(m_window->statusText().startsWith("Error: " + ipc + ": not regenerated"));
    QVERIFY(!QFileInfo::exists(d + "/rsdp_typical.v"));
    QFile f(ipc);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // A program that does not start: said so, nothing busy.
    m_window->setVerifyProgram(d + "/no-such-ipgen");
    QVERIFY(!m_window->regenerateInstance(ipc));
    QVERIFY(!m_window->isBusy(ipc));
    QCOMPARE(m_window->log()->messages().filter(ipc + ": Regenerate did not start: ").size(), 1);
}

// What the child said and how it ended decide what the window says: a
// document of success only with an exit status of 0.
void tst_RegenerateWindow::resultIsTold_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("logged");
    const QByteArray ok = R"({"command": "regenerate", "exitCode": 0, "written": [], "messages": []})";
    QTest::newRow("regenerated") << ok << 0 << "Regenerated IPC.";
    QTest::newRow("success said, failure ended")
        << ok << 1 << "IPC: not regenerated: it ended with exit status 1 (bad usage); the "
                      "instance may need Regenerate";
    QTest::newRow("failed, files left")
        << QByteArray(R"({"command": "regenerate", "exitCode": 1, "written": ["DIR/a.v"],)"
                      R"( "messages": [{"kind": "error", "text": "a later step failed"}]})")
        << 1 << "IPC: not regenerated, but it left these files written: DIR/a.v (see above)";
    QTest::newRow("no document")
        << QByteArray("not json") << 2
        << "IPC: not regenerated: it ended with exit status 2 (bad usage); the instance may "
           "need Regenerate";
}

void tst_RegenerateWindow::resultIsTold()
{
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    const QString ipc = copyExample("rsdp_typical", d);
    QVERIFY(!ipc.isEmpty());
    QFile reply(d + "/reply");
    QVERIFY(reply.open(QIODevice::WriteOnly));
    reply.write(out.replace("DIR", d.toUtf8()));
    reply.close();
    QFile script(d + "/ipgen");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ncat %1/reply\necho 'error: bad usage' >&2\nexit %2\n")
                     .arg(d)
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    m_window->setVerifyProgram(script.fileName());
    QVERIFY(m_window->regenerateInstance(ipc));
    QTRY_VERIFY(!m_window->isBusy(ipc));
    const QStringList log = m_window->log()->messages();
    const QString line = QString(logged).replace("IPC", ipc).replace("DIR", d);
    QVERIFY2(log.filter(line).size() == 1, qPrintable(log.join('\n')));
    QCOMPARE(log.filter("Regenerated ").size(), exitCode == 0 ? 1 : 0);
}

// Regenerate All runs the command line's regenerate --all beside the window:
// every instance busy meanwhile, each written as the command line writes it,
// the instances done counted from the run's lines, and a cancel reported per
// instance from the run's document.
void tst_RegenerateWindow::regenerateAll()
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    const QString project = d + "/p.ipproj";
    QVERIFY(m_window->createProject(project));
    const QStringList ipcs = {copyExample("rsdp_typical", d), copyExample("rsdp_init", d)};
    QVERIFY(QFile::copy(QStringLiteral(RSDP_SOURCE_DIR "/examples/rsdp_init/rsdp_init.mi"),
                        d + "/rsdp_init.mi"));
    QMap<QString, QByteArray> expected;
    for (const QString& ipc : ipcs) {
        QVERIFY(!ipc.isEmpty());
        const IpgenRun run = runIpgen({"regenerate", ipc, "--force", "--json", "--project", project,
                                       "--plugins", QStringLiteral(RSDP_PLUGIN_DIR)}, d);
        QVERIFY2(run.exitCode == 0, describe(run));
        QStringList written;
        for (const QJsonValue& v :
             QJsonDocument::fromJson(run.outBytes).object().value("written").toArray())
            written << v.toString();
        expected.insert(contents(written));
    }
    QVERIFY(m_window->openProject(project));
    ProjectPane* pane = m_window->projectPane();
    QTRY_COMPARE(pane->instances().size(), 2);
    for (const QString& ipc : ipcs) {
        QFile module(QString(ipc).replace(".ipc", ".v"));
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write("// edited by hand\n");
    }

    QVERIFY(m_window->regenerateAll());
    for (const QString& ipc : ipcs)
        QVERIFY(m_window->isBusy(ipc) && pane->isBusy(ipc));
    QVERIFY(!m_window->regenerateInstance(ipcs.first()));
    QVERIFY(!m_window->regenerateAll());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipcs.first()) && !m_window->isBusy(ipcs.last()),
                             60000);
    QStringList log = m_window->log()->messages();
    QVERIFY2(log.filter("Regenerate All: 2 of 2 instances regenerated").size() == 1,
             qPrintable(log.join('\n')));
    // The child's progress lines are its progress, not messages of the log.
    QVERIFY2(log.filter("ipgen-progress").isEmpty(), qPrintable(log.join('\n')));
    const QMap<QString, QByteArray> got = contents(expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key()));
    for (const QString& ipc : ipcs)
        QCOMPARE(pane->markOf(QString(ipc).replace(".ipc", ".v")), ProjectPane::FileMark::None);

    // Cancelled after the first instance was done: "2 of 2" while the
    // second runs (from the child's progress line, which is no message of
    // the log), and each instance as the run's document says.
    SlowIpgen slow(true);
    m_window->setVerifyProgram(slow.program());
    slow.reply("ipgen-progress: 1/2 0\n", "errors");
    slow.reply(QStringLiteral(R"({"command": "regenerate", "exitCode": 1, "instances": [)"
                              R"({"command": "regenerate", "exitCode": 0, "instance": "%1",)"
                              R"( "written": [], "messages": []},)"
                              R"({"command": "regenerate", "exitCode": 1, "instance": "rsdp_init.ipc",)"
                              R"( "messages": [{"kind": "error", "text": "not started"}]}]})")
                   .arg(ipcs.first())
                   .toUtf8());
    QVERIFY(m_window->regenerateAll());
    QTRY_VERIFY(slow.pids().size() == 2);
    QCOMPARE(slow.args().mid(0, 4), (QStringList{"regenerate", "--all", "--force", "--json"}));
    QVERIFY(slow.args().contains(project));
    OperationIndicator* indicator = m_window->operationIndicator();
    QTRY_VERIFY2(indicator->text().startsWith("2 of 2: Regenerate All p: "),
                 qPrintable(indicator->text()));
    const QList<qint64> pids = slow.pids();
    indicator->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(ipcs.first()) && !m_window->isBusy(ipcs.last()),
                             15000);
    QTRY_VERIFY(!anyAlive(pids));
    log = m_window->log()->messages();
    QVERIFY2(log.filter(ipcs.first() + ": Regenerate cancelled after it had finished; the "
                                       "instance is as regenerated").size() == 1,
             qPrintable(log.join('\n')));
    QVERIFY(log.filter(ipcs.last() + ": Regenerate cancelled; the instance is as it was").size()
            == 1);
    QVERIFY(log.filter("Regenerate All: cancelled; 1 of 2 instances regenerated").size() == 1);
    QVERIFY2(log.filter("ipgen-progress").isEmpty(), qPrintable(log.join('\n')));
}

// Quit while a regenerate runs asks first; Yes stops the child (SIGTERM
// first, so that it can finish or put its files back) and says what it left.
void tst_RegenerateWindow::quitStopsRegenerate()
{
    QTemporaryDir dir;
    const QString ipc = copyExample("rsdp_typical", QDir::cleanPath(dir.path()));
    QVERIFY(!ipc.isEmpty());
    SlowIpgen slow(true);
    slow.reply(R"({"command": "regenerate", "exitCode": 1, "written": [], "messages": []})");
    m_window->setVerifyProgram(slow.program());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->regenerateInstance(ipc));
    QTRY_VERIFY(slow.pids().size() == 2);
    const QList<qint64> pids = slow.pids();

    Host::MessageBoxCatcher catcher;
    QMessageBox::StandardButton answer = QMessageBox::No;
    catcher.setPolicy([&](const Host::CaughtBox&) { return answer; });
    QVERIFY(!m_window->close());
    QCOMPARE(catcher.boxes().size(), 1);
    QVERIFY(catcher.boxes().first().text.contains("Regenerate " + ipc));
    QVERIFY(m_window->isBusy(ipc) && anyAlive(pids));
    answer = QMessageBox::Yes;
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isBusy(ipc));
    QTRY_VERIFY(!anyAlive(pids));
    QVERIFY2(m_window->log()->messages().filter(ipc + ": Regenerate cancelled; the instance is "
                                                      "as it was").size() == 1,
             qPrintable(m_window->log()->messages().join('\n')));
}

QTEST_MAIN(tst_RegenerateWindow)
#include "tst_regeneratewindow.moc"
