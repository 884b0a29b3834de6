// Each operation that both front ends offer, run once through the main window
// (offscreen, in this process: its actions, the core's dialog with OK pressed,
// the child ipgen it starts for its long operations) and once through the
// ipgen binary, each on its own copy of one fixture. Both must leave the same
// files, byte for byte, have written the same files, and report the same
// outcome: success or failure, the same messages, the same files generated.
#include "devicechooser.h"
#include "dialogdriver.h"
#include "ipgenprocess.h"
#include "logpane.h"
#include "mainwindow.h"

#include "core/projectmanager.h"
#include "host/instancelock.h"
#include "host/messageboxcatcher.h"
#include "ipcore/modulegendialog.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace IPGen;

namespace {

const char kDevice[] = "MX40-CS256-C6";

enum class Op {
    Create, Confirm, Retarget, Regenerate, RegenerateAll, TestBench, Verify, NewProject
};

// What a row starts from, the same in both directories: the memory files,
// and the instances made there by ipgen create (with the project, when the
// row has one). Held: one instance whose lock another process holds while
// the operation runs; Stale: one whose initialization file changed after it
// was generated; WithBench: one with its test bench; TwoOneBroken: two, the
// second's instance file holding a value its dialog refuses.
enum class Fixture { Empty, One, OneWithInit, Two, Held, Stale, WithBench, TwoOneBroken };

// The memory files of every fixture: one that fits the 16 x 8 instance, one
// with a word too wide for it.
const QByteArray kBoot = "#format=hex\n01\n23\n45\n67\n89\nab\ncd\nef\n";
const QByteArray kWide = "#format=hex\n01\n1ff\n";

QStringList instanceArgs(Fixture fixture)
{
    const QStringList shape16x8 = {"--set", "DEPTH_A=16", "--set", "WIDTH_A=8",
                                   "--set", "DEPTH_B=16", "--set", "WIDTH_B=8"};
    switch (fixture) {
    case Fixture::Empty:
        return {};
    case Fixture::One:
    case Fixture::Two:
    case Fixture::Held:
    case Fixture::WithBench:
    case Fixture::TwoOneBroken:
        return shape16x8;
    case Fixture::OneWithInit:
    case Fixture::Stale:
        return shape16x8 + QStringList{"--set", "MEM_FILE=boot.mi"};
    }
    return {};
}

struct FileState {
    QByteArray bytes; // with the directory's own path taken out
    quint64 inode = 0;
};
using Snapshot = QMap<QString, FileState>;

// The directory's own path is the one thing the two copies must differ in
// (the mod file records it, messages name files by it): it is replaced by
// "<DIR>". A proof record also holds the seconds its proof took, and the
// digest of each file it read, which differs with the path those files
// hold: a digest that is the file's as it is now reads "<digest of FILE>".
QByteArray normalised(QByteArray bytes, const QString& dir, const QString& file = QString())
{
    if (file.endsWith(QLatin1String(".verify.json"))) {
        const QJsonObject record = QJsonDocument::fromJson(bytes).object();
        for (const QJsonValue& v : record.value(QStringLiteral("files")).toArray()) {
            const QString path = v.toObject().value(QStringLiteral("path")).toString();
            const QByteArray digest =
                v.toObject().value(QStringLiteral("sha256")).toString().toLatin1();
            QFile read(QDir(dir).filePath(path));
            if (!digest.isEmpty() && read.open(QIODevice::ReadOnly)
                && QCryptographicHash::hash(read.readAll(), QCryptographicHash::Sha256).toHex()
                       == digest)
                bytes.replace(digest, "<digest of " + path.toUtf8() + ">");
        }
        bytes = QString::fromUtf8(bytes)
                    .replace(QRegularExpression(QStringLiteral("\"seconds\": [0-9.e+-]+")),
                             QStringLiteral("\"seconds\": <S>"))
                    .toUtf8();
    }
    bytes.replace(QDir(dir).canonicalPath().toUtf8(), "<DIR>");
    bytes.replace(dir.toUtf8(), "<DIR>");
    return bytes;
}

QString normalised(const QString& text, const QString& dir)
{
    return QString::fromUtf8(normalised(text.toUtf8(), dir));
}

// Every file below dir, hidden ones too; a file replaced by a rename has a
// new inode, so the inodes tell which files an operation wrote.
Snapshot snapshot(const QString& dir)
{
    Snapshot files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        FileState state;
        QFile f(path);
        state.bytes = f.open(QIODevice::ReadOnly) ? normalised(f.readAll(), dir, rel)
                                                  : QByteArray("(unreadable)");
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            state.inode = quint64(st.st_ino);
        files.insert(rel, state);
    }
    return files;
}

// The files that are new, gone or replaced since `before`.
QStringList touched(const Snapshot& before, const Snapshot& after)
{
    QStringList names;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()).inode != it.value().inode)
            names << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            names << it.key();
    names.sort();
    return names;
}

// Why two snapshots differ, for the failure message; empty when they agree.
QString difference(const Snapshot& a, const Snapshot& b, const QString& aName,
                   const QString& bName)
{
    QStringList why;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (!b.contains(it.key()))
            why << QStringLiteral("%1 only in %2").arg(it.key(), aName);
        else if (b.value(it.key()).bytes != it.value().bytes)
            why << QStringLiteral("%1 differs:\n--- %2\n%3\n--- %4\n%5")
                       .arg(it.key(), aName, QString::fromUtf8(it.value().bytes), bName,
                            QString::fromUtf8(b.value(it.key()).bytes));
    }
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            why << QStringLiteral("%1 only in %2").arg(it.key(), bName);
    return why.join('\n');
}

// What a front end said of a run, each with the directory's path taken out.
struct Outcome {
    bool ok = false;
    QStringList problems;  // "error: TEXT", "warning: TEXT", in order
    QStringList boxes;     // "TITLE: TEXT" of each message box it answered
    QStringList generated; // the generator's "Generated ..." and "Removed ..." lines
    QStringList written;   // the files it says it wrote (the command line's "written")
    QStringList removed;   // the files it says it removed (the command line's "removed")
    QString reason;        // a proof's "reason" where its document gives one
    int summaries = 0;     // the lines that sum up a run over several instances
    QString transcript;    // everything it said, for a failure's message
};

QString describe(const Outcome& o)
{
    return QStringLiteral("%1\n%2").arg(o.ok ? "success" : "failure", o.transcript);
}

// Both lists, for the message of a check that they are equal.
QByteArray bothLists(const QStringList& window, const QStringList& commandLine)
{
    return ("--- window:\n" + window.join('\n') + "\n--- command line:\n" + commandLine.join('\n'))
        .toLocal8Bit();
}

// An error or warning as both front ends say it. A command ends a failure
// with its account of it, naming the instance and what was not done; the
// window says the same by a box or by the instance's error alone. Only the
// account's reason counts, unless it just points to the messages before it
// (then it is left out: empty).
QString comparable(const QString& line)
{
    static const QRegularExpression account(
        QStringLiteral("^(error|warning): (.*): not (created|regenerated): (.*)$"));
    const QRegularExpressionMatch said = account.match(line);
    if (!said.hasMatch())
        return line;
    if (said.captured(4).startsWith(
            QLatin1String("the dialog did not accept the configuration (see the messages above)")))
        return QString();
    return said.captured(1) + QStringLiteral(": ") + said.captured(2) + QStringLiteral(": ")
           + said.captured(4);
}

bool isProblem(const QString& line)
{
    return line.startsWith(QLatin1String("error: ")) || line.startsWith(QLatin1String("warning: "));
}

// The generator's own lines about the files it wrote and removed.
bool isFileLine(const QString& text)
{
    return text.startsWith(QLatin1String("Generated "))
           || (text.startsWith(QLatin1String("Removed "))
               && text.endsWith(QLatin1String(", which this configuration no longer makes")));
}

void setOption(IPCore::ModuleGenDialog* dialog, const QString& assignment)
{
    const QString key = assignment.section('=', 0, 0);
    const QString value = assignment.section('=', 1);
    static const QMap<QString, QString> widgets = {
        {"DEPTH_A", "spinBoxDepthA"}, {"WIDTH_A", "spinBoxWidthA"},
        {"DEPTH_B", "spinBoxDepthB"}, {"WIDTH_B", "spinBoxWidthB"},
        {"MEM_FILE", "editMemoryFile"}, {"READ", "comBoxReadMode"},
        {"LANG", "comboLanguage"}};
    QWidget* w = dialog->findChild<QWidget*>(widgets.value(key));
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(value.toInt());
    else
        QFAIL(qPrintable("no widget for " + key));
}

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Fixture)

class tst_BothFrontEnds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameResult_data();
    void sameResult();

private:
    void makeFixture(const QString& dir, Fixture fixture, bool withProject);
    Outcome throughWindow(const QString& dir, Op op, bool withProject, const QStringList& sets,
                          const QString& device);
    Outcome throughCommandLine(const QString& dir, Op op, bool withProject,
                               const QStringList& sets, const QString& device);

    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_tmp; // the window's temporary directory
    QString m_startDir = QDir::currentPath();
};

void tst_BothFrontEnds::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("RSDP"));
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TMPDIR", m_tmp.path().toUtf8());
}

void tst_BothFrontEnds::init()
{
    QSettings().clear();
    m_window.reset(new MainWindow(QStringLiteral(RSDP_PLUGIN_DIR)));
    m_window->setVerifyProgram(QStringLiteral(IPGEN_EXE));
}

void tst_BothFrontEnds::cleanup()
{
    m_window.reset();
    Core::ProjectManager::closeProject();
    QDir::setCurrent(m_startDir);
    qunsetenv("IPGEN_LOCK_TIMEOUT");
}

void tst_BothFrontEnds::makeFixture(const QString& dir, Fixture fixture, bool withProject)
{
    for (const auto& [name, bytes] : {std::pair{"boot.mi", kBoot}, std::pair{"wide.mi", kWide}}) {
        QFile f(QDir(dir).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    const QString project = QDir(dir).filePath("p.ipproj");
    if (withProject) {
        const IpgenRun made = runIpgen({"project", "--new", project}, dir);
        QVERIFY2(made.exitCode == 0, ::describe(made));
    }
    if (fixture == Fixture::Empty)
        return;
    QStringList names = {"lane0"};
    if (fixture == Fixture::Two || fixture == Fixture::TwoOneBroken)
        names << "lane1";
    for (const QString& name : names) {
        QStringList args = QStringList{"create", "--dir", dir, "--device", kDevice, "--name", name}
                           + instanceArgs(fixture);
        if (name == "lane1")
            args << "--set" << "WIDTH_B=4" << "--set" << "DEPTH_B=32";
        if (withProject)
            args << "--project" << project;
        const IpgenRun made = runIpgen(args, dir);
        QVERIFY2(made.exitCode == 0, ::describe(made));
    }
    const auto rewrite = [&](const QString& name, const QByteArray& from, const QByteArray& to) {
        QFile f(QDir(dir).filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        QVERIFY(bytes.contains(from));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write(bytes.replace(from, to)) == bytes.size());
    };
    if (fixture == Fixture::Stale)
        rewrite("boot.mi", "\n45\n", "\n54\n");
    if (fixture == Fixture::TwoOneBroken)
        rewrite("lane1.ipc", "DEPTH_A=16", "DEPTH_A=many");
    if (fixture == Fixture::WithBench) {
        const IpgenRun bench = runIpgen({"testbench", QDir(dir).filePath("lane0.ipc")}, dir);
        QVERIFY2(bench.exitCode == 0, ::describe(bench));
    }
}

// Each row: the operation, the fixture, with or without the project, the
// options changed (KEY=VALUE, as --set takes them and as a user sets them
// in the dialog), the device (Retarget), and whether it succeeds.
void tst_BothFrontEnds::sameResult_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("ok");

    const QStringList shape = {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8"};
    const QString none;
    QTest::newRow("create verilog") << Op::Create << Fixture::Empty << false << shape << none
                                    << true;
    QTest::newRow("create verilog, project")
        << Op::Create << Fixture::Empty << true << shape << none << true;
    QTest::newRow("create vhdl") << Op::Create << Fixture::Empty << false
                                 << shape + QStringList{"LANG=1"} << none << true;
    QTest::newRow("create with init file, project")
        << Op::Create << Fixture::Empty << true << shape + QStringList{"MEM_FILE=boot.mi"}
        << none << true;
    QTest::newRow("create vhdl with init file")
        << Op::Create << Fixture::Empty << false
        << shape + QStringList{"LANG=1", "MEM_FILE=boot.mi"} << none << true;
    QTest::newRow("create, init file does not fit, project")
        << Op::Create << Fixture::Empty << true << shape + QStringList{"MEM_FILE=wide.mi"}
        << none << false;

    QTest::newRow("OK unchanged") << Op::Confirm << Fixture::One << false << QStringList()
                                  << none << true;
    QTest::newRow("OK unchanged, project")
        << Op::Confirm << Fixture::OneWithInit << true << QStringList() << none << true;
    QTest::newRow("OK after a change")
        << Op::Confirm << Fixture::OneWithInit << false
        << QStringList{"DEPTH_B=32", "WIDTH_B=4", "READ=1"} << none << true;
    QTest::newRow("OK after a change of language, project")
        << Op::Confirm << Fixture::OneWithInit << true << QStringList{"LANG=1"} << none << true;
    QTest::newRow("OK after taking the init file out, project")
        << Op::Confirm << Fixture::OneWithInit << true << QStringList{"MEM_FILE="} << none
        << true;
    QTest::newRow("OK, init file does not fit")
        << Op::Confirm << Fixture::One << false << QStringList{"MEM_FILE=wide.mi"} << none
        << false;
    QTest::newRow("OK on an instance another process holds")
        << Op::Confirm << Fixture::Held << false << QStringList() << none << false;

    QTest::newRow("retarget") << Op::Retarget << Fixture::OneWithInit << false << QStringList()
                              << "MX160-FG484-C7" << true;
    QTest::newRow("retarget, project") << Op::Retarget << Fixture::One << true << QStringList()
                                       << "SX24-QN88-I5" << true;
    QTest::newRow("retarget to a device the core does not support")
        << Op::Retarget << Fixture::One << false << QStringList() << "EX2-QN48-C5" << false;

    QTest::newRow("regenerate") << Op::Regenerate << Fixture::OneWithInit << false
                                << QStringList() << none << true;
    QTest::newRow("regenerate, project") << Op::Regenerate << Fixture::One << true
                                         << QStringList() << none << true;
    QTest::newRow("regenerate an instance another process holds")
        << Op::Regenerate << Fixture::Held << false << QStringList() << none << false;
    QTest::newRow("regenerate all, project") << Op::RegenerateAll << Fixture::Two << true
                                             << QStringList() << none << true;
    QTest::newRow("regenerate all, one instance refused, project")
        << Op::RegenerateAll << Fixture::TwoOneBroken << true << QStringList() << none << false;

    QTest::newRow("test bench") << Op::TestBench << Fixture::One << false << QStringList()
                                << none << true;
    QTest::newRow("test bench, init file, project")
        << Op::TestBench << Fixture::OneWithInit << true << QStringList() << none << true;
    QTest::newRow("test bench over the existing one")
        << Op::TestBench << Fixture::WithBench << false << QStringList() << none << true;
    QTest::newRow("test bench of a stale instance")
        << Op::TestBench << Fixture::Stale << false << QStringList() << none << false;

    QTest::newRow("verify") << Op::Verify << Fixture::One << false << QStringList() << none
                            << true;
    QTest::newRow("verify, init file, project")
        << Op::Verify << Fixture::OneWithInit << true << QStringList() << none << true;
    QTest::newRow("verify a stale instance")
        << Op::Verify << Fixture::Stale << false << QStringList() << none << false;

    QTest::newRow("new project") << Op::NewProject << Fixture::Empty << false << QStringList()
                                 << none << true;
}

Outcome tst_BothFrontEnds::throughWindow(const QString& dir, Op op, bool withProject,
                                         const QStringList& sets, const QString& device)
{
    Outcome outcome;
    const QString ipc = QDir(dir).filePath("lane0.ipc");
    QDir::setCurrent(dir);
    if (withProject && op != Op::NewProject
        && !m_window->openProject(QDir(dir).filePath("p.ipproj"))) {
        QTest::qFail("the window did not open the project", __FILE__, __LINE__);
        return outcome;
    }
    const int logged = m_window->log()->messages().size();
    const auto logSince = [&] { return m_window->log()->messages().mid(logged); };
    // The overwrite question of OK answered Yes, as the user who pressed OK
    // on an existing instance means it, and so the question whether to
    // replace a test bench; every other box with its default.
    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([](const Host::CaughtBox& box) {
        const bool replace = box.title == QLatin1String("Overwrite")
                             || box.title == QLatin1String("Write Test Bench");
        return replace ? QMessageBox::Yes : box.defaultButton;
    });
    // OK pressed as a user presses it; a dialog that stays open (its checks
    // refused) is closed with Cancel.
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        if (op == Op::Create)
            for (const char* field : {"editModuleName", "editFileName"})
                dialog->findChild<QLineEdit*>(QLatin1String(field))->setText("lane0");
        for (const QString& s : sets)
            setOption(dialog, s);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    const auto waitIdle = [&](const QStringList& files) {
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(files.begin(), files.end(),
                                              [&](const QString& f) {
                                                  return m_window->isBusy(f);
                                              }),
                                 60000);
    };
    bool started = false;
    switch (op) {
    case Op::Create:
        started = m_window->deviceChooser()->selectDevice(kDevice) && m_window->newInstanceIn(dir);
        outcome.ok = started && driver.lastAccepted();
        break;
    case Op::Confirm:
        started = m_window->openInstanceFile(ipc);
        outcome.ok = started && driver.lastAccepted();
        break;
    case Op::Retarget:
        started = m_window->retargetInstance(ipc, device);
        outcome.ok = started && driver.lastAccepted();
        break;
    case Op::Regenerate:
        started = m_window->regenerateInstance(ipc);
        waitIdle({ipc});
        outcome.ok = started
                     && logSince().contains("Regenerated " + ipc + ".");
        break;
    case Op::RegenerateAll: {
        const QStringList all = {ipc, QDir(dir).filePath("lane1.ipc")};
        started = m_window->regenerateAll();
        waitIdle(all);
        outcome.ok = started
                     && logSince().contains("Regenerate All: 2 of 2 instances regenerated");
        break;
    }
    case Op::TestBench:
        started = m_window->writeTestBench(ipc);
        waitIdle({ipc});
        outcome.ok = started
                     && !logSince().filter("Wrote the test bench ").isEmpty();
        break;
    case Op::Verify:
        started = m_window->verifyInstance(ipc);
        waitIdle({ipc});
        outcome.ok = started
                     && !logSince().filter(ipc + ": PROVEN: ").isEmpty();
        break;
    case Op::NewProject:
        outcome.ok = m_window->createProject(QDir(dir).filePath("new.ipproj"));
        break;
    }
    // A failure of New Instance or OK is the dialog's own, never one of a
    // dialog that did not come.
    if ((op == Op::Create || op == Op::Confirm) && driver.dialogsShown() != 1)
        QTest::qFail("the core's dialog was not shown once", __FILE__, __LINE__);
    for (const Host::CaughtBox& box : catcher.boxes())
        outcome.boxes << normalised(box.title + QStringLiteral(": ") + box.text, dir);
    // The window ends a failed Regenerate, Regenerate All or Write Test
    // Bench with its own account, which only points to the errors before it
    // (which its child gave).
    const QRegularExpression account(QStringLiteral(
        "^error: (.*: not regenerated; nothing was changed|.*: no test bench was written|"
        "Regenerate All: .* not regenerated: .*)$"));
    // A refused proof is the reason the child gave, with the instance and
    // "not verified" in front.
    const QRegularExpression notVerified(QStringLiteral("^error: .*: not verified: (.*)$"));
    const QStringList log = logSince();
    static const QRegularExpression summary(QStringLiteral("\\d+ of \\d+ instances.* regenerated"));
    outcome.summaries = log.filter(summary).size();
    for (QString line : log) {
        if (account.match(line).hasMatch())
            continue;
        if (const QRegularExpressionMatch m = notVerified.match(line); m.hasMatch())
            line = QStringLiteral("error: ") + m.captured(1);
        if (isProblem(line)) {
            if (const QString c = comparable(normalised(line, dir)); !c.isEmpty())
                outcome.problems << c;
        }
        else if (isFileLine(line))
            outcome.generated << normalised(line, dir);
    }
    outcome.transcript = normalised(log.join('\n'), dir) + QStringLiteral("\nboxes:\n")
                         + outcome.boxes.join(QStringLiteral("\n"));
    return outcome;
}

Outcome tst_BothFrontEnds::throughCommandLine(const QString& dir, Op op, bool withProject,
                                              const QStringList& sets, const QString& device)
{
    const QString ipc = QDir(dir).filePath("lane0.ipc");
    const QString project = QDir(dir).filePath("p.ipproj");
    QStringList args;
    QStringList setArgs;
    for (const QString& s : sets)
        setArgs << "--set" << s;
    switch (op) {
    case Op::Create: {
        args = QStringList{"create", "--dir", dir, "--device", kDevice, "--name", "lane0"};
        QStringList rest;
        for (const QString& s : sets)
            if (s == "LANG=1")
                args << "--language" << "vhdl";
            else
                rest << "--set" << s;
        args << rest;
        break;
    }
    case Op::Confirm:
        args = QStringList{"regenerate", ipc, "--force"} + setArgs;
        break;
    case Op::Retarget:
        args = QStringList{"regenerate", ipc, "--force", "--device", device};
        break;
    case Op::Regenerate:
        args = QStringList{"regenerate", ipc, "--force"};
        break;
    case Op::RegenerateAll:
        args = QStringList{"regenerate", "--all", "--force"};
        break;
    case Op::TestBench:
        // Replacing a bench is what the window's Yes to its question means.
        args = QStringList{"testbench", ipc};
        if (QFileInfo::exists(QDir(dir).filePath("lane0_tb.v")))
            args << "--force";
        break;
    case Op::Verify:
        args = QStringList{"verify", ipc};
        break;
    case Op::NewProject:
        args = QStringList{"project", "--new", QDir(dir).filePath("new.ipproj")};
        break;
    }
    args << "--json" << "--plugins" << QStringLiteral(RSDP_PLUGIN_DIR);
    if (withProject && op != Op::NewProject)
        args << "--project" << project;
    const IpgenRun run = runIpgen(args, dir);
    Outcome outcome;
    const QJsonObject doc = QJsonDocument::fromJson(run.outBytes).object();
    outcome.ok = !run.crashed && run.exitCode == 0
                 && (op != Op::Verify || doc.value("status").toString() == "proven");
    // An instance's messages, in a run over several, follow the run's own.
    QJsonArray messages = doc.value("messages").toArray();
    QJsonArray written = doc.value("written").toArray();
    QJsonArray removed = doc.value("removed").toArray();
    for (const QJsonValue& v : doc.value("instances").toArray()) {
        for (const QJsonValue& m : v.toObject().value("messages").toArray())
            messages.append(m);
        for (const QJsonValue& w : v.toObject().value("written").toArray())
            written.append(w);
        for (const QJsonValue& r : v.toObject().value("removed").toArray())
            removed.append(r);
    }
    for (const QJsonValue& v : messages) {
        const QJsonObject m = v.toObject();
        const QString kind = m.value("kind").toString();
        QString text = normalised(m.value("text").toString(), dir);
        if (kind == "box") {
            outcome.boxes << normalised(m.value("title").toString(), dir) + ": " + text;
        } else if (kind == "error" || kind == "warning") {
            // A run over several ends a failure with its account, naming
            // the instances that failed, as the window ends it with its own.
            static const QRegularExpression several(
                QStringLiteral("^\\d+ of \\d+ instances not regenerated: "));
            if (kind == "error" && several.match(text).hasMatch())
                continue;
            if (const QString c = comparable(kind + ": " + text); !c.isEmpty())
                outcome.problems << c;
        } else if (isFileLine(text)) {
            outcome.generated << text;
        }
    }
    // verify of one instance prints no messages in its document: its
    // errors are on standard error.
    if (op == Op::Verify) {
        for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts))
            if (isProblem(line))
                outcome.problems << normalised(line, dir);
        outcome.reason = normalised(doc.value("reason").toString(), dir);
    }
    for (const QJsonValue& w : written)
        outcome.written << QDir(dir).relativeFilePath(QDir(dir).absoluteFilePath(w.toString()));
    for (const QJsonValue& r : removed)
        outcome.removed << QDir(dir).relativeFilePath(QDir(dir).absoluteFilePath(r.toString()));
    outcome.transcript = normalised(QString::fromUtf8(::describe(run)), dir);
    return outcome;
}

void tst_BothFrontEnds::sameResult()
{
    QFETCH(Op, op);
    QFETCH(Fixture, fixture);
    QFETCH(bool, withProject);
    QFETCH(QStringList, sets);
    QFETCH(QString, device);
    QFETCH(bool, ok);

    QTemporaryDir root;
    const QString win = QDir::cleanPath(root.filePath("win"));
    const QString cli = QDir::cleanPath(root.filePath("cli"));
    QVERIFY(QDir().mkpath(win) && QDir().mkpath(cli));
    makeFixture(win, fixture, withProject);
    makeFixture(cli, fixture, withProject);
    if (QTest::currentTestFailed())
        return;
    const Snapshot winBefore = snapshot(win);
    const Snapshot cliBefore = snapshot(cli);
    QVERIFY2(difference(winBefore, cliBefore, "window", "command line").isEmpty(),
             qPrintable(difference(winBefore, cliBefore, "window", "command line")));

    // A holder of the instance's lock in each directory; the window refuses
    // OK at once, a command (the window's child too) waits for the holder
    // only for a second here.
    std::unique_ptr<QProcess> holders[2];
    const QString dirs[2] = {win, cli};
    if (fixture == Fixture::Held) {
        qputenv("IPGEN_LOCK_TIMEOUT", "1");
        for (int i = 0; i < 2; ++i) {
            holders[i].reset(new QProcess);
            const QString ipc = QDir(dirs[i]).filePath("lane0.ipc");
            holders[i]->start(QStringLiteral(LOCKHOLDER_EXE), {Host::InstanceLock::lockFileOf(ipc)});
            QVERIFY(holders[i]->waitForStarted());
            while (!holders[i]->canReadLine())
                QVERIFY(holders[i]->waitForReadyRead(30000));
            QCOMPARE(holders[i]->readLine(), QByteArray("locked\n"));
        }
    }
    Outcome byWindow = throughWindow(win, op, withProject, sets, device);
    if (QTest::currentTestFailed())
        return;
    Outcome byCommandLine = throughCommandLine(cli, op, withProject, sets, device);
    if (fixture == Fixture::Held) {
        // Each names its own holder: the holder is "<HOLDER>" in both.
        for (int i = 0; i < 2; ++i) {
            Outcome& o = i == 0 ? byWindow : byCommandLine;
            const QString holder = QStringLiteral("process %1 ").arg(holders[i]->processId());
            QVERIFY2(o.transcript.contains(holder), qPrintable(o.transcript));
            for (QStringList* list : {&o.problems, &o.boxes})
                list->replaceInStrings(holder, QStringLiteral("process <HOLDER> "));
            holders[i]->write("\n");
            QVERIFY(holders[i]->waitForFinished(30000));
        }
    }
    const Snapshot winAfter = snapshot(win);
    const Snapshot cliAfter = snapshot(cli);
    const QByteArray outcomes = ("--- window: " + describe(byWindow) + "\n--- command line: "
                                 + describe(byCommandLine))
                                    .toLocal8Bit();

    // The same outcome.
    QVERIFY2(byWindow.ok == ok && byCommandLine.ok == ok, outcomes.constData());
    // The one difference by design: OK in the window refuses a held
    // instance at once, in a box; a command waits for the holder, then
    // fails with an error.
    const bool refusedAtOnce = fixture == Fixture::Held && op == Op::Confirm;
    if (!refusedAtOnce)
        QVERIFY2(byWindow.problems == byCommandLine.problems,
                 bothLists(byWindow.problems, byCommandLine.problems).constData());
    QVERIFY2(byWindow.generated == byCommandLine.generated,
             bothLists(byWindow.generated, byCommandLine.generated).constData());
    // The boxes of the core's dialog, where the window runs it itself (a
    // child ipgen answers its own); where OK failed, the window's box tells
    // the errors it logged.
    if ((op == Op::Create || op == Op::Confirm || op == Op::Retarget) && !refusedAtOnce) {
        QStringList boxes = byWindow.boxes;
        const QString failed = QStringLiteral("Warning: The module was not generated:\n\n");
        const auto failure = std::find_if(boxes.begin(), boxes.end(), [&](const QString& b) {
            return b.startsWith(failed);
        });
        if (failure != boxes.end()) {
            QStringList errors;
            for (const QString& p : byWindow.problems)
                if (p.startsWith(QLatin1String("error: ")))
                    errors << p.mid(7);
            const QString told = *failure;
            boxes.erase(failure);
            QCOMPARE(told, failed + errors.join('\n')
                               + "\n\nNothing was changed: the instance's files are as they were.");
        }
        QVERIFY2(boxes == byCommandLine.boxes, bothLists(boxes, byCommandLine.boxes).constData());
    }

    // The window sums up Regenerate All once, whatever the outcome.
    if (op == Op::RegenerateAll)
        QVERIFY2(byWindow.summaries == 1, outcomes.constData());

    // A proof refused before it ran gives its first error as the reason.
    if (op == Op::Verify && !ok) {
        const QStringList errors = byCommandLine.problems.filter(QRegularExpression("^error: "));
        QVERIFY2(!errors.isEmpty(), outcomes.constData());
        QCOMPARE(QStringLiteral("error: ") + byCommandLine.reason, errors.first());
    }

    // The same files, byte for byte, and the same ones written.
    QVERIFY2(difference(winAfter, cliAfter, "window", "command line").isEmpty(),
             qPrintable(difference(winAfter, cliAfter, "window", "command line")));
    const QStringList changed = touched(cliBefore, cliAfter);
    QCOMPARE(touched(winBefore, winAfter), changed);
    // What the command line says it wrote and removed is what it changed.
    if (!byCommandLine.written.isEmpty() || !ok) {
        QStringList said = byCommandLine.written + byCommandLine.removed;
        said.sort();
        QCOMPARE(said, changed);
    }
    // The files removed are those the generator says it removed.
    {
        QStringList told;
        static const QRegularExpression removed(QStringLiteral("^Removed (.*), which "));
        static const QRegularExpression between(QStringLiteral(", | and "));
        for (const QString& line : byCommandLine.generated)
            if (const auto m = removed.match(line); m.hasMatch())
                for (const QString& f : m.captured(1).split(between))
                    told << QDir(cli).relativeFilePath(QString(f).replace("<DIR>", cli));
        QStringList listed = byCommandLine.removed;
        told.sort();
        listed.sort();
        QCOMPARE(listed, told);
    }
    // A failure leaves every file as it was (where a run over several
    // instances regenerated one, that one was current: its bytes are too).
    if (!ok) {
        QVERIFY2(difference(winBefore, winAfter, "before", "after").isEmpty(),
                 qPrintable(difference(winBefore, winAfter, "before", "after")));
        QVERIFY2(difference(cliBefore, cliAfter, "before", "after").isEmpty(),
                 qPrintable(difference(cliBefore, cliAfter, "before", "after")));
    }
}

QTEST_MAIN(tst_BothFrontEnds)
#include "tst_bothfrontends.moc"
