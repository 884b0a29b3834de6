// The instance's files have one form whoever writes them: a 16 x 8 instance
// with a memory file outside its directory, made by create, by regenerate and
// by the window's OK (the core's dialog in this process, confirmed as OK
// does), with and without a project, with the memory file given relative,
// absolute or through other "..", from the project's directory, from the
// instance's own and from one elsewhere. Every way writes the same bytes, and
// each instance is taken at once by ipgen testbench (with the project it was
// made with) and proven by ipgen verify (with the project the other way round).
// The same holds for the instance made and checked through a symbolic link to
// its directory's parent.
#include "dialogdriver.h"
#include "ipgenprocess.h"
#include "testfiles.h"

#include "core/projectmanager.h"
#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

const char kDevice[] = "MX40-CS256-C6";
const QStringList kFiles = {"ram.ipc",  "ram.mod",  "ram.v",   "ram_tmp.v",
                           "ram.v.memh", "ram.f", "ram.core", "ram.html"};
const QStringList kShape = {"--set", "DEPTH_A=16", "--set", "WIDTH_A=8",
                            "--set", "DEPTH_B=16", "--set", "WIDTH_B=8"};

enum class Way { Create, Regenerate, Window, WindowReopen };
enum class Form { Relative, Absolute, Dotted };
enum class Where { ProjectDir, InstanceDir, Elsewhere };

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(Where)

class tst_OneForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameInstance_data();
    void sameInstance();
    void throughLink_data();
    void throughLink();
    void benchPasses();
    void olderForms_data();
    void olderForms();

private:
    QString instanceDir() const { return m_root.filePath("ip/ram"); }
    QString project() const { return m_root.filePath("design.ipproj"); }
    // The root reached through a symbolic link, and the instance's directory
    // named through it.
    QString linkedRoot() const { return m_elsewhere.filePath("root"); }
    QString linkedInstanceDir() const { return linkedRoot() + QStringLiteral("/ip/ram"); }
    QString memoryFile(Form form) const;
    QString workDir(Where where) const;
    QMap<QString, QByteArray> instanceFiles() const;
    // The window's OK on a new instance (or on the existing one, re-opened).
    bool confirmInWindow(bool reopen, const QString& memFile, QString* why,
                         const QString& dir = QString());

    QTemporaryDir m_root;
    QTemporaryDir m_elsewhere;
    QMap<QString, QByteArray> m_reference;
};

QString tst_OneForm::memoryFile(Form form) const
{
    switch (form) {
    case Form::Relative:
        return QStringLiteral("../data/boot.mi");
    case Form::Absolute:
        return m_root.filePath("ip/data/boot.mi");
    case Form::Dotted:
        return QStringLiteral("./../../ip/data/../data/boot.mi");
    }
    return QString();
}

QString tst_OneForm::workDir(Where where) const
{
    switch (where) {
    case Where::ProjectDir:
        return m_root.path();
    case Where::InstanceDir:
        return instanceDir();
    case Where::Elsewhere:
        return m_elsewhere.path();
    }
    return QString();
}

QMap<QString, QByteArray> tst_OneForm::instanceFiles() const
{
    QMap<QString, QByteArray> files;
    for (const QString& f : kFiles)
        files.insert(f, readFile(QDir(instanceDir()).filePath(f), "(missing)"));
    return files;
}

void tst_OneForm::initTestCase()
{
    QVERIFY(m_root.isValid() && m_elsewhere.isValid());
    QVERIFY(QDir().mkpath(m_root.filePath("ip/data")));
    QVERIFY(QFile::link(m_root.path(), linkedRoot()));
    QVERIFY(writeFile(m_root.filePath("ip/data/boot.mi"),
                      "#format=hex\n01\n23\n45\n67\n89\nab\ncd\nef\n"));
    QVERIFY(writeFile(project(), "{\"name\": \"design\", \"files\": []}"));
    // The reference: created with no project, from the instance's parent,
    // with the memory file as its directory sees it.
    QVERIFY(QDir().mkpath(instanceDir()));
    const IpgenRun made = runIpgen(QStringList{"create", "--dir", "ram", "--device", kDevice,
                                               "--name", "ram", "--set",
                                               "MEM_FILE=../data/boot.mi"} + kShape,
                                   m_root.filePath("ip"));
    QVERIFY2(made.exitCode == 0, describe(made));
    m_reference = instanceFiles();
    for (auto it = m_reference.cbegin(); it != m_reference.cend(); ++it)
        QVERIFY2(it.value() != "(missing)", qPrintable(it.key()));
    // The one form, in both files.
    QVERIFY(m_reference.value("ram.ipc").contains("\nMEM_FILE=../data/boot.mi\n"));
    QVERIFY(m_reference.value("ram.mod").contains("\n-init_file ../data/boot.mi\n"));
}

// Each row starts from the reference instance (regenerate and the re-opened
// window need one); create and the new window's OK from none.
void tst_OneForm::init()
{
    for (auto it = m_reference.cbegin(); it != m_reference.cend(); ++it)
        QVERIFY(writeFile(QDir(instanceDir()).filePath(it.key()), it.value()));
    QVERIFY(writeFile(project(), "{\"name\": \"design\", \"files\": []}"));
}

// Each row also makes the instance where no test bench exists yet, since the
// core file names the bench only when there is one: a row's bench would
// otherwise change what the next row generates.
void tst_OneForm::cleanup()
{
    QFile::remove(QDir(instanceDir()).filePath("ram_tb.v"));
    Core::ProjectManager::closeProject();
    QDir::setCurrent(m_elsewhere.path());
}

bool tst_OneForm::confirmInWindow(bool reopen, const QString& memFile, QString* why,
                                  const QString& dir)
{
    const QString instance = dir.isEmpty() ? instanceDir() : dir;
    Host::PluginLoader loader;
    loader.loadDirectory(QStringLiteral(RSDP_PLUGIN_DIR));
    if (loader.cores().size() != 1) {
        *why = QStringLiteral("the plug-in did not load");
        return false;
    }
    Host::MessageBoxCatcher catcher;
    bool accepted = false;
    IPGen::DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        if (!reopen) {
            for (const char* field : {"editModuleName", "editFileName"})
                dialog->findChild<QLineEdit*>(QLatin1String(field))->setText("ram");
            for (const char* spin : {"spinBoxDepthA", "spinBoxDepthB"})
                dialog->findChild<QSpinBox*>(QLatin1String(spin))->setValue(16);
            for (const char* spin : {"spinBoxWidthA", "spinBoxWidthB"})
                dialog->findChild<QSpinBox*>(QLatin1String(spin))->setValue(8);
        }
        if (!memFile.isEmpty())
            dialog->findChild<QLineEdit*>(QStringLiteral("editMemoryFile"))->setText(memFile);
        accepted = IPGen::confirmDialog(dialog);
    });
    // As the window asks: overwrite the files of the instance being replaced.
    catcher.setPolicy([](const Host::CaughtBox& box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::NoButton;
    });
    if (reopen)
        loader.cores().first()->open(instance, QDir(instance).filePath("ram.ipc"));
    else
        loader.cores().first()->create(instance, DEV::DeviceLibrary::find(QLatin1String(kDevice)));
    QStringList said;
    for (const Host::CaughtBox& box : catcher.boxes())
        if (!box.buttons.testFlag(QMessageBox::Yes))
            said << box.title + ": " + box.text;
    *why = said.join('\n');
    return accepted && said.isEmpty();
}

void tst_OneForm::sameInstance_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<Form>("form");
    QTest::addColumn<Where>("where");
    const struct {
        Form form;
        const char* name;
    } forms[] = {{Form::Relative, "relative"}, {Form::Absolute, "absolute"},
                 {Form::Dotted, "other .."}};
    const struct {
        Where where;
        const char* name;
    } places[] = {{Where::ProjectDir, "from the project"},
                  {Where::InstanceDir, "from the instance"},
                  {Where::Elsewhere, "from elsewhere"}};
    const struct {
        Way way;
        const char* name;
    } ways[] = {{Way::Create, "create"},
                {Way::Regenerate, "regenerate"},
                {Way::Window, "window OK"},
                {Way::WindowReopen, "window re-opened, OK"}};
    for (const auto& w : ways)
        for (bool withProject : {false, true})
            for (const auto& f : forms)
                for (const auto& p : places)
                    QTest::addRow("%s, %s, %s, %s", w.name,
                                  withProject ? "project" : "no project", f.name, p.name)
                        << w.way << withProject << f.form << p.where;
}

void tst_OneForm::sameInstance()
{
    QFETCH(Way, way);
    QFETCH(bool, withProject);
    QFETCH(Form, form);
    QFETCH(Where, where);
    const QString memFile = memoryFile(form);
    const QString cwd = workDir(where);
    const QStringList projectArgs =
        withProject ? QStringList{"--project", project()} : QStringList();
    if (way == Way::Create || way == Way::Window)
        for (const QString& f : kFiles)
            QVERIFY(QFile::remove(QDir(instanceDir()).filePath(f)));

    switch (way) {
    case Way::Create: {
        const IpgenRun run = runIpgen(QStringList{"create", "--dir", instanceDir(), "--device",
                                                  kDevice, "--name", "ram", "--set",
                                                  "MEM_FILE=" + memFile}
                                          + kShape + projectArgs,
                                      cwd);
        QVERIFY2(run.exitCode == 0, describe(run));
        break;
    }
    case Way::Regenerate: {
        // Relative to this working directory, as a user types it.
        const QString ipc = QDir(cwd).relativeFilePath(QDir(instanceDir()).filePath("ram.ipc"));
        const IpgenRun run = runIpgen(QStringList{"regenerate", ipc, "--force", "--set",
                                                  "MEM_FILE=" + memFile}
                                          + projectArgs,
                                      cwd);
        QVERIFY2(run.exitCode == 0, describe(run));
        break;
    }
    case Way::Window:
    case Way::WindowReopen: {
        QVERIFY(QDir::setCurrent(cwd));
        if (withProject)
            QVERIFY(Core::ProjectManager::openProject(project()));
        QString why;
        QVERIFY2(confirmInWindow(way == Way::WindowReopen, memFile, &why), qPrintable(why));
        break;
    }
    }
    const QMap<QString, QByteArray> made = instanceFiles();
    for (const QString& f : kFiles)
        QVERIFY2(made.value(f) == m_reference.value(f),
                 qPrintable(f + ":\n" + made.value(f) + "\n--- the reference:\n"
                            + m_reference.value(f)));
    if (withProject) {
        QVERIFY(Core::ProjectManager::openProject(project()));
        QCOMPARE(Core::ProjectManager::currentProject()->files(),
                 QStringList{QDir(instanceDir()).filePath("ram.v")});
    }

    // At once usable by the tools that compare the instance with its files,
    // with the project it was made in, and without it or with it.
    const QStringList otherProject =
        withProject ? QStringList() : QStringList{"--project", project()};
    const QString ipc = QDir(instanceDir()).filePath("ram.ipc");
    const IpgenRun bench = runIpgen(QStringList{"testbench", ipc, "--force"} + projectArgs, cwd);
    QVERIFY2(bench.exitCode == 0, describe(bench));
    // The proof reads the same bytes in every row of a way and a project:
    // it runs once for each form and each working directory, not for each pair.
    if (int(form) != int(where))
        return;
    const IpgenRun verify = runIpgen(QStringList{"verify", ipc} + otherProject, cwd);
    QVERIFY2(verify.exitCode == 0 && verify.out.contains("PROVEN"), describe(verify));
}

void tst_OneForm::throughLink_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("memFile"); // LINK: the linked root; ROOT: the real one
    const struct {
        Way way;
        const char* name;
    } ways[] = {{Way::Create, "create"},
                {Way::Regenerate, "regenerate"},
                {Way::Window, "window OK"},
                {Way::WindowReopen, "window re-opened, OK"}};
    for (const auto& w : ways) {
        QTest::addRow("%s, relative", w.name) << w.way << QStringLiteral("../data/boot.mi");
        QTest::addRow("%s, absolute through the link", w.name)
            << w.way << QStringLiteral("LINK/ip/data/boot.mi");
        QTest::addRow("%s, absolute real path", w.name)
            << w.way << QStringLiteral("ROOT/ip/data/boot.mi");
    }
}

// The instance made through a link to its directory's parent, from inside
// the link: the reference's bytes, and at once taken by testbench and
// proven by verify, the instance named relative to the linked directory.
void tst_OneForm::throughLink()
{
    QFETCH(Way, way);
    QFETCH(QString, memFile);
    memFile.replace("LINK", linkedRoot()).replace("ROOT", m_root.path());
    const QString cwd = linkedRoot();
    if (way == Way::Create || way == Way::Window)
        for (const QString& f : kFiles)
            QVERIFY(QFile::remove(QDir(instanceDir()).filePath(f)));
    switch (way) {
    case Way::Create: {
        const IpgenRun run = runIpgen(QStringList{"create", "--dir", linkedInstanceDir(),
                                                  "--device", kDevice, "--name", "ram", "--set",
                                                  "MEM_FILE=" + memFile}
                                          + kShape,
                                      cwd);
        QVERIFY2(run.exitCode == 0, describe(run));
        break;
    }
    case Way::Regenerate: {
        const IpgenRun run =
            runIpgen({"regenerate", linkedInstanceDir() + "/ram.ipc", "--force", "--set",
                      "MEM_FILE=" + memFile},
                     cwd);
        QVERIFY2(run.exitCode == 0, describe(run));
        break;
    }
    case Way::Window:
    case Way::WindowReopen: {
        QVERIFY(QDir::setCurrent(cwd));
        QString why;
        QVERIFY2(confirmInWindow(way == Way::WindowReopen, memFile, &why, linkedInstanceDir()),
                 qPrintable(why));
        break;
    }
    }
    const QMap<QString, QByteArray> made = instanceFiles();
    for (const QString& f : kFiles)
        QVERIFY2(made.value(f) == m_reference.value(f),
                 qPrintable(f + ":\n" + made.value(f) + "\n--- the reference:\n"
                            + m_reference.value(f)));
    const IpgenRun bench = runIpgen({"testbench", "ip/ram/ram.ipc", "--force"}, cwd);
    QVERIFY2(bench.exitCode == 0, describe(bench));
    if (!memFile.startsWith("../"))
        return; // the proof reads the same bytes in each row of a way
    const IpgenRun verify = runIpgen({"verify", linkedInstanceDir() + "/ram.ipc"}, cwd);
    QVERIFY2(verify.exitCode == 0 && verify.out.contains("PROVEN"), describe(verify));
}

// The bench that ipgen testbench writes for the instance runs to PASS, its
// module reading the memory file's content.
void tst_OneForm::benchPasses()
{
    const QString ipc = QDir(instanceDir()).filePath("ram.ipc");
    const IpgenRun bench = runIpgen({"testbench", ipc, "--force"}, instanceDir());
    QVERIFY2(bench.exitCode == 0, describe(bench));
    QProcess compile;
    compile.setWorkingDirectory(instanceDir());
    compile.setProcessChannelMode(QProcess::MergedChannels);
    compile.start(QStringLiteral(IVERILOG_EXE),
                  {"-g2005", "-s", "ram_tb", "-o", "ram_tb.vvp", "ram.v", "ram_tb.v"});
    QVERIFY(compile.waitForFinished(60000));
    QVERIFY2(compile.exitCode() == 0, compile.readAll().constData());
    QProcess run;
    run.setWorkingDirectory(instanceDir());
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VVP_EXE), {"-n", "ram_tb.vvp"});
    QVERIFY(run.waitForFinished(60000));
    const QByteArray out = run.readAll();
    QVERIFY2(run.exitCode() == 0 && out.contains("PASS"), out.constData());
}

// Instances written before the one form (an absolute path in the .mod, with
// the .ipc's relative or absolute) still agree with their files when both name
// the same memory file, and are refused when they name another.
void tst_OneForm::olderForms_data()
{
    QTest::addColumn<QString>("memFile");   // MEM_FILE in the .ipc; "ABS": the absolute path
    QTest::addColumn<QString>("initFile");  // -init_file in the .mod
    QTest::addColumn<QString>("refusal");   // empty: agrees
    QTest::newRow("relative .ipc, absolute .mod") << "../data/boot.mi" << "ABS" << QString();
    QTest::newRow("absolute in both") << "ABS" << "ABS" << QString();
    QTest::newRow("absolute .ipc, relative .mod") << "ABS" << "../data/boot.mi" << QString();
    QTest::newRow("another file") << "../data/boot.mi" << "ABS/../other.mi"
                                  << "the module was generated with -init_file";
}

void tst_OneForm::olderForms()
{
    QFETCH(QString, memFile);
    QFETCH(QString, initFile);
    QFETCH(QString, refusal);
    const QString absolute = m_root.filePath("ip/data/boot.mi");
    memFile.replace("ABS", absolute);
    initFile.replace("ABS", absolute);
    QVERIFY(writeFile(m_root.filePath("ip/data/other.mi"), "#format=hex\n01\n"));
    const QString ipc = QDir(instanceDir()).filePath("ram.ipc");
    const QString mod = QDir(instanceDir()).filePath("ram.mod");
    QByteArray ipcText = m_reference.value("ram.ipc");
    ipcText.replace("\nMEM_FILE=../data/boot.mi\n", "\nMEM_FILE=" + memFile.toUtf8() + "\n");
    QByteArray modText = m_reference.value("ram.mod");
    modText.replace("\n-init_file ../data/boot.mi\n", "\n-init_file " + initFile.toUtf8() + "\n");
    QVERIFY(writeFile(ipc, ipcText) && writeFile(mod, modText));
    // The module was generated from this mod file: it is not the older one.
    QFile module(QDir(instanceDir()).filePath("ram.v"));
    QVERIFY(module.open(QIODevice::ReadWrite));
    QVERIFY(module.setFileTime(QDateTime::currentDateTime().addSecs(60),
                               QFileDevice::FileModificationTime));
    module.close();
    for (const QStringList& projectArgs : {QStringList(), QStringList{"--project", project()}}) {
        const IpgenRun bench =
            runIpgen(QStringList{"testbench", ipc, "--force"} + projectArgs, m_elsewhere.path());
        if (refusal.isEmpty()) {
            QVERIFY2(bench.exitCode == 0, describe(bench));
        } else {
            QCOMPARE(bench.exitCode, 1);
            QVERIFY2(bench.err.contains(refusal), describe(bench));
        }
    }
}

QTEST_MAIN(tst_OneForm)
#include "tst_oneform.moc"
