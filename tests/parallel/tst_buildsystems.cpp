// GNU make and Ninja drive ipgen regenerate through its dependency files, over
// a copy of the bundled examples (examples/Makefile, examples/build.ninja):
// every instance is generated once, touching one instance's initialization
// file regenerates exactly that one, and a second run does nothing. Make and
// Ninja also read the dependency file of an instance whose paths hold
// characters that make's syntax must escape.
#include "ipgenprocess.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs a build tool in dir with ipgen first on PATH; waits for it to end.
ToolRun runTool(const QString& program, const QStringList& args, const QString& dir,
                const QString& binDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", binDir + ":" + env.value("PATH"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(-1);
    ToolRun run;
    run.output = QString::fromLocal8Bit(p.readAll());
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (p.error() == QProcess::FailedToStart)
        run.output = QStringLiteral("cannot start %1").arg(program);
    return run;
}

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// The instances a build tool's output says it regenerated, sorted.
QStringList regenerated(const QString& output)
{
    QStringList found;
    // Make's recipe quotes the name for the shell; Ninja's does not.
    static const QRegularExpression command(QStringLiteral("ipgen regenerate '?(\\S+?\\.ipc)"));
    auto it = command.globalMatch(output);
    while (it.hasNext())
        found << it.next().captured(1);
    found.sort();
    return found;
}

bool setTime(const QString& path, const QDateTime& time)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

// An input changed after its instance was built: whatever the resolution of
// the file system's clock, the build's dependency file is set an hour back
// and the input to now. (A time ahead of the clock would make make remake
// its included dependency file for ever.)
bool touchAfterBuild(const QString& input, const QString& depfile)
{
    const QDateTime now = QDateTime::currentDateTime();
    return setTime(depfile, now.addSecs(-3600)) && setTime(input, now);
}

} // namespace

class tst_BuildSystems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void examples_data();
    void examples();
    void escapedPaths_data();
    void escapedPaths();
    void makefileNames_data();
    void makefileNames();

private:
    QTemporaryDir m_bin;  // holds a link named ipgen to the ipgen under test
};

void tst_BuildSystems::initTestCase()
{
    QVERIFY(QFile::link(QStringLiteral(IPGEN_EXE), m_bin.filePath("ipgen")));
}

void tst_BuildSystems::examples_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("nothingToDo");
    QTest::newRow("GNU make -j8") << QStringLiteral(MAKE_EXE) << QStringList{"-j8"}
                                  << "Nothing to be done for 'all'.";
    QTest::newRow("Ninja") << QStringLiteral(NINJA_EXE) << QStringList{"-v"}
                           << "ninja: no work to do.";
}

void tst_BuildSystems::examples()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, nothingToDo);
    if (tool.isEmpty() || tool.endsWith("-NOTFOUND"))
        QSKIP("the build tool is not installed");
    QTemporaryDir dir;
    QVERIFY(copyTree(RSDP_SOURCE_DIR "/examples", dir.path()));
    const QStringList all{"rsdp_init/rsdp_init.ipc", "rsdp_typical/rsdp_typical.ipc",
                          "rsdp_typical_vhdl/rsdp_typical_vhdl.ipc"};

    const ToolRun first = runTool(tool, args, dir.path(), m_bin.path());
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QCOMPARE(regenerated(first.output), all);
    for (const char* module : {"rsdp_init/rsdp_init.v", "rsdp_init/rsdp_init.v.memh",
                               "rsdp_typical/rsdp_typical.v", "rsdp_typical_vhdl/rsdp_typical_vhdl.vhd"})
        QVERIFY2(QFileInfo::exists(dir.filePath(module)), module);

    const ToolRun second = runTool(tool, args, dir.path(), m_bin.path());
    QVERIFY2(second.exitCode == 0 && second.output.contains(nothingToDo), qPrintable(second.output));
    QCOMPARE(regenerated(second.output), QStringList());

    QVERIFY(touchAfterBuild(dir.filePath("rsdp_init/rsdp_init.mi"),
                            dir.filePath("rsdp_init/rsdp_init.d")));
    const ToolRun touched = runTool(tool, args, dir.path(), m_bin.path());
    QVERIFY2(touched.exitCode == 0, qPrintable(touched.output));
    QCOMPARE(regenerated(touched.output), QStringList{"rsdp_init/rsdp_init.ipc"});

    const ToolRun again = runTool(tool, args, dir.path(), m_bin.path());
    QVERIFY2(again.exitCode == 0 && again.output.contains(nothingToDo), qPrintable(again.output));
}

void tst_BuildSystems::escapedPaths_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("buildFile");
    QTest::addColumn<QString>("nothingToDo");
    // Each folder written by hand in each tool's own syntax.
    QTest::newRow("GNU make") << QStringLiteral(MAKE_EXE) << "a b#1$x"
                              << "all: a\\ b\\#1$$x/ram.d\n"
                                 "a\\ b\\#1$$x/ram.d: a\\ b\\#1$$x/ram.ipc\n"
                                 "\tipgen regenerate 'a b#1$$x/ram.ipc' --force --depfile "
                                 "'a b#1$$x/ram.d'\n"
                                 "-include a\\ b\\#1$$x/ram.d\n"
                              << "Nothing to be done for 'all'.";
    QTest::newRow("Ninja") << QStringLiteral(NINJA_EXE) << "a b#1$x"
                           << "rule regenerate\n"
                              "  command = ipgen regenerate 'a b#1$$x/ram.ipc' --force --depfile "
                              "'a b#1$$x/ram.d'\n"
                              "  depfile = $out\n"
                              "build a$ b#1$$x/ram.d | a$ b#1$$x/ram.v a$ b#1$$x/ram_tmp.v "
                              "a$ b#1$$x/ram.v.memh a$ b#1$$x/ram.mod a$ b#1$$x/ram.f a$ b#1$$x/ram.core "
                              "a$ b#1$$x/ram.html: regenerate "
                              "a$ b#1$$x/ram.ipc\n"
                           << "ninja: no work to do.";
    // A colon in a rule's file name is written "\:" in make (a bare one
    // separates targets from prerequisites); an include line takes it as it is.
    QTest::newRow("GNU make, colon") << QStringLiteral(MAKE_EXE) << "a b:2"
                                     << "all: a\\ b\\:2/ram.d\n"
                                        "a\\ b\\:2/ram.d: a\\ b\\:2/ram.ipc\n"
                                        "\tipgen regenerate 'a b:2/ram.ipc' --force --depfile "
                                        "'a b:2/ram.d'\n"
                                        "-include a\\ b:2/ram.d\n"
                                     << "Nothing to be done for 'all'.";
    QTest::newRow("Ninja, colon") << QStringLiteral(NINJA_EXE) << "a b:2"
                                  << "rule regenerate\n"
                                     "  command = ipgen regenerate 'a b:2/ram.ipc' --force "
                                     "--depfile 'a b:2/ram.d'\n"
                                     "  depfile = $out\n"
                                     "build a$ b$:2/ram.d | a$ b$:2/ram.v a$ b$:2/ram_tmp.v "
                                     "a$ b$:2/ram.v.memh a$ b$:2/ram.mod a$ b$:2/ram.f a$ b$:2/ram.core "
                                     "a$ b$:2/ram.html: regenerate "
                                     "a$ b$:2/ram.ipc\n"
                                  << "ninja: no work to do.";
}

void tst_BuildSystems::escapedPaths()
{
    QFETCH(QString, tool);
    QFETCH(QString, folder);
    QFETCH(QString, buildFile);
    QFETCH(QString, nothingToDo);
    if (tool.isEmpty() || tool.endsWith("-NOTFOUND"))
        QSKIP("the build tool is not installed");
    QTemporaryDir dir;
    folder = dir.filePath(folder);
    QVERIFY(QDir().mkpath(folder));
    QFile init(folder + "/init #1.mi");
    QVERIFY(init.open(QIODevice::WriteOnly) && init.write("1\n0\n1\n1\n") == 8);
    init.close();
    const IpgenRun created = runIpgen({"create", "--dir", folder, "--name", "ram", "--device",
                                       "MX40-CS256-C6", "--set", "DEPTH_A=4", "--set",
                                       "DEPTH_B=4", "--set", "MEM_FILE=init #1.mi"},
                                      dir.path());
    QVERIFY2(created.exitCode == 0, describe(created));
    QFile build(dir.filePath(tool.endsWith("ninja") ? "build.ninja" : "Makefile"));
    QVERIFY(build.open(QIODevice::WriteOnly) && build.write(buildFile.toUtf8()) > 0);
    build.close();

    const ToolRun first = runTool(tool, {}, dir.path(), m_bin.path());
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QVERIFY2(QFileInfo::exists(folder + "/ram.d"), qPrintable(first.output));
    const ToolRun second = runTool(tool, {}, dir.path(), m_bin.path());
    QVERIFY2(second.output.contains(nothingToDo), qPrintable(second.output));
    // The initialization file is known to the tool only through the dependency file.
    QVERIFY(touchAfterBuild(folder + "/init #1.mi", folder + "/ram.d"));
    const ToolRun touched = runTool(tool, {}, dir.path(), m_bin.path());
    QVERIFY2(touched.exitCode == 0 && touched.output.contains("ipgen regenerate"),
             qPrintable(touched.output));
}

// The bundled Makefile itself over an instance whose folder's name holds the
// characters that make reserves: it regenerates it, then nothing, then it
// again after its initialization file changed. A name that make cannot write
// in a rule is refused with the Makefile's own message, before any run.
void tst_BuildSystems::makefileNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("blank, colon, dollar") << "a b:2$x" << QString();
    QTest::newRow("hash, percent, quote") << "c#%'d" << QString();
    QTest::newRow("semicolon") << "e;f"
                               << "./e;f/ram.ipc : make cannot name an instance file whose "
                                  "path holds a \";\", a \"|\" or a control character";
    QTest::newRow("tab") << "g\th"
                         << "./g\th/ram.ipc : make cannot name an instance file";
}

void tst_BuildSystems::makefileNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    const QString make = QStringLiteral(MAKE_EXE);
    if (make.isEmpty() || make.endsWith("-NOTFOUND"))
        QSKIP("GNU make is not installed");
    QTemporaryDir dir;
    const QString instanceDir = dir.filePath(folder);
    QVERIFY(QDir().mkpath(instanceDir));
    QVERIFY(QFile::copy(RSDP_SOURCE_DIR "/examples/Makefile", dir.filePath("Makefile")));
    QFile init(instanceDir + "/init #1.mi");
    QVERIFY(init.open(QIODevice::WriteOnly) && init.write("1\n0\n1\n1\n") == 8);
    init.close();
    const QString instance = folder + "/ram.ipc";
    if (refusal.isEmpty()) {
        const IpgenRun created = runIpgen({"create", "--dir", instanceDir, "--name", "ram",
                                           "--device", "MX40-CS256-C6", "--set", "DEPTH_A=4",
                                           "--set", "DEPTH_B=4", "--set", "MEM_FILE=init #1.mi"},
                                          dir.path());
        QVERIFY2(created.exitCode == 0, describe(created));
    } else {
        // Refused before any run: what the file holds does not matter.
        QFile ipc(dir.filePath(instance));
        QVERIFY(ipc.open(QIODevice::WriteOnly) && ipc.write("version=3.0\n") == 12);
    }

    const ToolRun first = runTool(make, {}, dir.path(), m_bin.path());
    if (!refusal.isEmpty()) {
        QVERIFY2(first.exitCode != 0 && first.output.contains(refusal), qPrintable(first.output));
        QVERIFY2(!first.output.contains("ipgen regenerate '"), qPrintable(first.output));
        return;
    }
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QVERIFY2(first.output.contains(QStringLiteral("ipgen regenerate '%1'")
                                       .arg(QString(instance).replace("'", "'\\''"))),
             qPrintable(first.output));
    QVERIFY2(QFileInfo::exists(instanceDir + "/ram.d"), qPrintable(first.output));
    const ToolRun second = runTool(make, {}, dir.path(), m_bin.path());
    QVERIFY2(second.exitCode == 0 && second.output.contains("Nothing to be done for 'all'.")
                 && !second.output.contains("ipgen regenerate"),
             qPrintable(second.output));
    QVERIFY(touchAfterBuild(instanceDir + "/init #1.mi", instanceDir + "/ram.d"));
    const ToolRun touched = runTool(make, {}, dir.path(), m_bin.path());
    QVERIFY2(touched.exitCode == 0 && touched.output.contains("ipgen regenerate"),
             qPrintable(touched.output));
    const ToolRun clean = runTool(make, {"clean"}, dir.path(), m_bin.path());
    QVERIFY2(clean.exitCode == 0 && !QFileInfo::exists(instanceDir + "/ram.d"),
             qPrintable(clean.output));
}

QTEST_GUILESS_MAIN(tst_BuildSystems)
#include "tst_buildsystems.moc"
