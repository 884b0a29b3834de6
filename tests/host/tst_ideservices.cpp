/*
 * Exercises the project, editor and file type services of the IDE core through their static
 * functions and checks both results and messages. The open project is state shared by the whole
 * process, so each test starts with none and the cleanup closes whatever a test opened. A message
 * log is created just before the calls whose messages matter, so that its text holds only theirs.
 * Project files are checked on disk as JSON as well as through the interface.
 */
#include "messagelog.h"

#include "core/editormanager.h"
#include "core/idecore.h"
#include "core/projectmanager.h"
#include "ipcore/ipcorefunctions.h"
#include "te/taskengine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_IdeServices : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one.
    // Without it the tests that expect no project at the start would depend on the order of the
    // run.
    void cleanup() { Core::ProjectManager::closeProject(); }
    void addFilesWithoutProject();
    void projectKeepsFilesWithoutDuplicates();
    void badProjectFiles_data();
    void badProjectFiles();
    void workingDirFollowsProject();
    void editorForMissingFile();
    void memoryFileFilter();
};

void tst_IdeServices::addFilesWithoutProject()
{
    MessageLog log;
    QVERIFY(!Core::ProjectManager::currentProject());
    IPCore::addFilesToProject({"/tmp/x.v"});
    // A run without a project is the common case: nothing to say, nothing made.
    QVERIFY2(log.joined().isEmpty(), qPrintable(log.joined()));
    QVERIFY(!Core::ProjectManager::currentProject());
}

void tst_IdeServices::projectKeepsFilesWithoutDuplicates()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("design.ipproj");
    QVERIFY(Core::ProjectManager::createProject(file));
    Core::IProject* p = Core::ProjectManager::currentProject();
    QVERIFY(p);
    // The spy is connected before the first call. Two calls give two signals, although the second
    // call brings one known file and one new one.
    QSignalSpy changed(p, &Core::IProject::filesChanged);
    IPCore::addFilesToProject({dir.filePath("rtl/ram.v")});
    // The first path names the file that is already listed once "rtl/.." is resolved, so only
    // /elsewhere/b.v is added.
    IPCore::addFilesToProject({dir.filePath("rtl/../rtl/ram.v"), "/elsewhere/b.v"});
    QCOMPARE(p->files(), QStringList({dir.filePath("rtl/ram.v"), "/elsewhere/b.v"}));
    QCOMPARE(changed.count(), 2);
    // On disk: paths below the project relative, others absolute; reopening restores them.
    QFile f(file);
    // The project is still open and nothing was saved explicitly, so adding files must already
    // have written the project file.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(root.value("files").toVariant().toStringList(), QStringList({"rtl/ram.v", "/elsewhere/b.v"}));
    // Closing ends the use of p; the reopened project is fetched anew from currentProject().
    Core::ProjectManager::closeProject();
    QVERIFY(Core::ProjectManager::openProject(file));
    QCOMPARE(Core::ProjectManager::currentProject()->files(),
             QStringList({dir.filePath("rtl/ram.v"), "/elsewhere/b.v"}));
    MessageLog log;
    QVERIFY(!Core::ProjectManager::createProject(file));
    QVERIFY(log.joined().contains("exists already"));
}

void tst_IdeServices::badProjectFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("syntax") << QByteArray("{\"files\": [") << "offset";
    QTest::newRow("not an object") << QByteArray("[]") << "expected an object";
    // The bad entry is the second one, and the message counts from zero: files[1].
    QTest::newRow("file not text") << QByteArray("{\"files\": [\"a.v\", 3]}") << "files[1]";
}

void tst_IdeServices::badProjectFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ipproj");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the content, so that openProject() reads the whole text and not an empty
    // file.
    f.close();
    MessageLog log;
    QVERIFY(!Core::ProjectManager::openProject(path));
    QVERIFY(!Core::ProjectManager::currentProject());
    QVERIFY2(log.joined().contains(path) && log.joined().contains(expected), qPrintable(log.joined()));
}

void tst_IdeServices::workingDirFollowsProject()
{
    TE::DesignManager* dm = TE::TaskEngine::instance()->designManager();
    // Without a project the tasks work in the current directory of the process.
    QCOMPARE(dm->workingDir(), QDir::currentPath());
    QTemporaryDir dir;
    QVERIFY(Core::ProjectManager::createProject(dir.filePath("p.ipproj")));
    QCOMPARE(dm->workingDir(), QDir(dir.path()).absolutePath());
}

void tst_IdeServices::editorForMissingFile()
{
    MessageLog log;
    QVERIFY(!Core::EditorManager::openEditor("/no/such/file.v", false));
    QVERIFY(log.joined().contains("/no/such/file.v"));
    QTemporaryDir dir;
    QFile f(dir.filePath("m.v"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QString shown;
    // The handler captures a local variable by reference, so it must not outlive this function.
    Core::EditorManager::setHandler([&](const QString& path) {
        shown = path;
        return new Core::IEditor(path);
    });
    Core::IEditor* editor = Core::EditorManager::openEditor(dir.filePath("m.v"), false);
    // The handler is removed before the next check, because a failing QVERIFY returns at once and
    // would leave it installed with a dangling reference.
    Core::EditorManager::setHandler(nullptr);
    QVERIFY(editor);
    QCOMPARE(shown, dir.filePath("m.v"));
    // The handler made this editor with new and no parent, so the test deletes it.
    delete editor;
}

void tst_IdeServices::memoryFileFilter()
{
    QCOMPARE(Core::IdeCore::mimeDatabase()->findByType("text/mi").filterString(),
             QString("Memory Initialization File (*.mi *.mem *.memh *.vmem *.memb *.bin *.hex *.ihx *.ihex *.mif *.coe *.raw *.img)"));
    // An unknown type gives a null object that can be asked, not a null pointer.
    QVERIFY(Core::IdeCore::mimeDatabase()->findByType("text/none").isNull());
}

QTEST_GUILESS_MAIN(tst_IdeServices)
#include "tst_ideservices.moc"
