// The window holds a project open while other processes change its file:
// what the window shows follows the file, and the window's own change is
// made to the file as it is, keeping the others' entries.
#include "ipgenprocess.h"

#include "mainwindow.h"
#include "projectpane.h"

#include "core/projectmanager.h"
#include "ipcore/ipcorefunctions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class tst_ProjectReload : public QObject
{
    Q_OBJECT
private slots:
    void windowFollowsProjectOnDisk();
};

void tst_ProjectReload::windowFollowsProjectOnDisk()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("design.ipproj");
    {
        QFile f(project);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("{\"files\": [\"top.v\"]}\n") > 0);
    }
    IPGen::MainWindow window(QStringLiteral(RSDP_PLUGIN_DIR));
    QVERIFY(window.openProject(project));
    auto* pane = window.findChild<IPGen::ProjectPane*>();
    QVERIFY(pane);
    const QString top = dir.filePath("top.v");
    const QString made = dir.filePath("ip/r0.v");
    QCOMPARE(Core::ProjectManager::currentProject()->files(), QStringList{top});

    // Another process adds its module.
    const IpgenRun create = runIpgen({"create", "--dir", "ip", "--name", "r0", "--device",
                                      "MX40-CS256-C6", "--project", project},
                                     dir.path());
    QVERIFY2(create.exitCode == 0, describe(create));
    QTRY_COMPARE_WITH_TIMEOUT(Core::ProjectManager::currentProject()->files(),
                              QStringList({top, made}), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(pane->files().size() == 2, 60000);

    // The window's own change keeps it.
    const QString own = dir.filePath("own.v");
    IPCore::addFilesToProject({own});
    QFile f(project);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList listed;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value("files").toArray())
        listed << v.toString();
    QCOMPARE(listed, QStringList({"top.v", "ip/r0.v", "own.v"}));

    // Another process takes entries away: the window follows that too.
    const IpgenRun removed = runIpgen({"project", "--project", project, "--remove", top,
                                       "--remove", made},
                                      dir.path());
    QVERIFY2(removed.exitCode == 0, describe(removed));
    QTRY_COMPARE_WITH_TIMEOUT(Core::ProjectManager::currentProject()->files(),
                              QStringList{own}, 60000);
    Core::ProjectManager::closeProject();
}

QTEST_MAIN(tst_ProjectReload)
#include "tst_projectreload.moc"
