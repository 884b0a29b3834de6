// ipgen regenerate stopped at every point of its commit. A fault injector
// preloaded into ipgen stands in for the kill: in place of each rename, link,
// unlink and sync that a complete run makes on the instance's directory (its
// lock, its journal, the instance's files and the project file beside them),
// in turn, it kills the run (SIGKILL), or sends it SIGTERM, SIGINT or SIGHUP.
//
// After a signal the run itself has finished or rolled back its commit and
// ended by that signal. After a kill, one more ipgen command on the instance
// (a regenerate that is refused, as it does not overwrite) finishes or rolls
// back what the killed run left. Either way every file of the instance and
// the project is then, byte for byte, its old content or its new one, all
// of them together, and no other file is left in the directory.

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QStringList kOutputs = {QStringLiteral("inst.ipc"),    QStringLiteral("inst.mod"),
                              QStringLiteral("inst.v"),      QStringLiteral("inst_tmp.v"),
                              QStringLiteral("inst.v.memh"), QStringLiteral("inst.core"),
                              QStringLiteral("inst.html"),   QStringLiteral("p.ipproj")};
// The file list, which names the same module before and after.
const char kFileList[] = "inst.f";
const char kInitFile[] = "inst.mi";
const char kCalls[] = "rename,renameat,link,linkat,unlink,unlinkat,fsync,fdatasync";

// The instance: 64 words of 32 bits with an initialization file; the old
// one read as 128 of 16 in bypass mode, the new one 64 of 32 in pipeline mode,
// so that every generated file differs. The new one as a person edited it.
QByteArray instanceFile(bool newSettings)
{
    if (newSettings)
        return "; edited by hand\n[General]\nversion = 3.0\ntype = RAM_SDP\nfile = inst\n"
               "module = inst\ntarget_device = MX160-FG484-C7\n\n[Config]\nWIDTH_A = 32\n"
               "WIDTH_B = 32\nDEPTH_A = 64\nDEPTH_B = 64\nREAD = 1\nRESET_MODE = true\n"
               "LANG = 0\nMEM_FILE = inst.mi\nDIMENSION_MATCH = 65\n";
    return "[General]\nfile=inst\nmodule=inst\ntarget_device=MX160-FG484-C7\ntype=RAM_SDP\n"
           "version=3.0\n\n[Config]\nDEPTH_A=64\nDEPTH_B=128\nDIMENSION_MATCH=65\nLANG=0\n"
           "MEM_FILE=inst.mi\nREAD=0\nRESET_MODE=true\nWIDTH_A=32\nWIDTH_B=16\n";
}

QByteArray initFile(unsigned seed)
{
    QByteArray text = "#format=hex\n#depth=64\n#width=32\n";
    for (unsigned i = 0; i < 64; ++i)
        text += QByteArray::number((i * 2654435761u) ^ (seed * 40503u), 16).rightJustified(8, '0')
                + '\n';
    return text;
}

const QByteArray kOldProject = "{\"files\": [\"notes.txt\"]}\n";

struct Run {
    bool crashed = false;
    int exitCode = -1;
    QString output;
};

QString describe(const Run& run)
{
    return QStringLiteral("%1 %2\n%3")
        .arg(run.crashed ? QStringLiteral("ended by signal") : QStringLiteral("exit"))
        .arg(run.exitCode)
        .arg(run.output);
}

} // namespace

class tst_CrashSafety : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stoppedCommit_data();
    void stoppedCommit();
    void stoppedLanguageSwitch_data();
    void stoppedLanguageSwitch();
    void stoppedProjectChange_data();
    void stoppedProjectChange();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // ipgen regenerate of the instance with the project; `how` (KILL, SIGTERM,
    // ...) in place of the `nth` counted call, or the calls logged to `log`.
    Run regenerate(bool force, const QByteArray& how = {}, int nth = 0,
                   const QString& log = {}) const;
    // ipgen with `args`, stopped as regenerate() stops it.
    Run ipgen(const QStringList& args, const QByteArray& how = {}, int nth = 0,
              const QString& log = {}) const;
    void putOldBack();
    // Empty when the directory holds the whole old or the whole new
    // instance and nothing else; else what is wrong.
    QString wholeness() const;
    // The old instance, in Verilog, and the new settings in VHDL; and whether
    // the directory holds exactly the files of one of the two (besides the
    // initialization file), each with its content.
    void putSwitchBack();
    QString switchWholeness() const;
    QMap<QString, QByteArray> directoryFiles() const;

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QMap<QString, QByteArray> m_old;
    QMap<QString, QByteArray> m_new;
    QMap<QString, QByteArray> m_switched;
};

Run tst_CrashSafety::regenerate(bool force, const QByteArray& how, int nth,
                                const QString& log) const
{
    QStringList args{QStringLiteral("regenerate"), path(kOutputs[0]), QStringLiteral("--project"),
                     path(QStringLiteral("p.ipproj"))};
    if (force)
        args << QStringLiteral("--force");
    return ipgen(args, how, nth, log);
}

Run tst_CrashSafety::ipgen(const QStringList& args, const QByteArray& how, int nth,
                           const QString& log) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    if (!how.isEmpty() || !log.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RSDP_FAULT_LIBRARY));
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS"))
                                                       + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("RSDP_FAULT_CALLS"), QString::fromLatin1(kCalls));
        // The directory itself too: its syncs.
        env.insert(QStringLiteral("RSDP_FAULT_PATH"), m_dir.path() + QStringLiteral("*"));
        env.insert(QStringLiteral("RSDP_FAULT_ERRNO"), QString::fromLatin1(how));
        env.insert(QStringLiteral("RSDP_FAULT_NTH"), QString::number(nth));
        env.insert(QStringLiteral("RSDP_FAULT_LOG"), log);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(IPGEN_EXE), args);
    Run run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    run.crashed = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.output = QString::fromLocal8Bit(p.readAll());
    return run;
}

void tst_CrashSafety::putOldBack()
{
    QDir d(m_dir.path());
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY(d.remove(name));
    for (auto it = m_old.begin(); it != m_old.end(); ++it)
        QVERIFY(writeFile(path(it.key()), it.value()));
    QVERIFY(writeFile(path(kInitFile), initFile(2)));
}

QString tst_CrashSafety::wholeness() const
{
    int newFiles = 0;
    QStringList which;
    for (const QString& name : kOutputs) {
        const QByteArray content = readFile(path(name), "<missing>");
        const bool isNew = content == m_new.value(name);
        if (!isNew && content != m_old.value(name))
            return QStringLiteral("%1 is neither the old nor the new file").arg(name);
        newFiles += isNew;
        which << QStringLiteral("%1 %2").arg(name, isNew ? "new" : "old");
    }
    if (newFiles != 0 && newFiles != kOutputs.size())
        return QStringLiteral("neither the old nor the new instance: %1")
            .arg(which.join(QStringLiteral(", ")));
    if (readFile(path(kFileList), "<missing>") != QByteArray("inst.v\n"))
        return QStringLiteral("%1 does not name the module alone").arg(kFileList);
    QStringList expected =
        kOutputs + QStringList{QString::fromLatin1(kInitFile), QString::fromLatin1(kFileList)};
    expected.sort();
    const QStringList there =
        QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (there != expected)
        return QStringLiteral("the directory holds %1").arg(there.join(QStringLiteral(", ")));
    return {};
}

QMap<QString, QByteArray> tst_CrashSafety::directoryFiles() const
{
    QMap<QString, QByteArray> files;
    for (const QString& name :
         QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != QLatin1String(kInitFile))
            files.insert(name, readFile(path(name)));
    return files;
}

void tst_CrashSafety::putSwitchBack()
{
    putOldBack();
    QByteArray vhdl = instanceFile(true);
    vhdl.replace("LANG = 0", "LANG = 1");
    QVERIFY(writeFile(path(kOutputs[0]), vhdl));
}

QString tst_CrashSafety::switchWholeness() const
{
    const QMap<QString, QByteArray> there = directoryFiles();
    QMap<QString, QByteArray> old = m_old;
    old.insert(kOutputs[0], readFile(path(kOutputs[0]))); // the edited settings, both ways
    if (there == old || there == m_switched)
        return {};
    QStringList names;
    for (auto it = there.begin(); it != there.end(); ++it)
        names << it.key()
                     + (old.value(it.key()) == it.value()            ? QStringLiteral(" old")
                        : m_switched.value(it.key()) == it.value() ? QStringLiteral(" new")
                                                                   : QStringLiteral(" other"));
    return QStringLiteral("neither the old Verilog instance nor the new VHDL one: %1")
        .arg(names.join(QStringLiteral(", ")));
}

void tst_CrashSafety::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_config.isValid());
    // The old files: generated from the old settings and other words.
    QVERIFY(writeFile(path(kOutputs[0]), instanceFile(false)));
    QVERIFY(writeFile(path(kInitFile), initFile(1)));
    QVERIFY(writeFile(path(QStringLiteral("p.ipproj")), kOldProject));
    Run run = regenerate(true);
    QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(describe(run)));
    for (const QString& name : kOutputs + QStringList{QString::fromLatin1(kFileList)})
        m_old.insert(name, readFile(path(name)));
    // The user then edits the instance and the words; the module is not
    // yet in the project.
    m_old.insert(kOutputs[0], instanceFile(true));
    m_old.insert(QStringLiteral("p.ipproj"), kOldProject);

    putOldBack();
    run = regenerate(true);
    QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(describe(run)));
    for (const QString& name : kOutputs) {
        m_new.insert(name, readFile(path(name)));
        QVERIFY2(!m_new.value(name).isEmpty(), qPrintable(name));
        QVERIFY2(m_new.value(name) != m_old.value(name),
                 qPrintable(name + QStringLiteral(" is the same before and after")));
    }
    QVERIFY(m_new.value(QStringLiteral("p.ipproj")).contains("inst.v"));
    const QString whole = wholeness();
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
}

void tst_CrashSafety::stoppedCommit_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<int>("nth");
    // The calls of a complete run, counted by one that stops at none.
    putOldBack();
    const QString log = m_config.filePath(QStringLiteral("calls.log"));
    QFile::remove(log);
    const Run run = regenerate(true, {}, 0, log);
    QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(describe(run)));
    const QList<QByteArray> calls = readFile(log).trimmed().split('\n');
    // Each output is renamed into place; the old copies and the journal go.
    for (const char* kind : {" rename ", " link ", " unlink ", " fdatasync ", " fsync "})
        QVERIFY2(readFile(log).contains(kind), kind);
    const QByteArray signalsInTurn[] = {"SIGTERM", "SIGINT", "SIGHUP"};
    for (int i = 0; i < calls.size(); ++i) {
        const QList<QByteArray> words = calls.at(i).split(' ');
        const QByteArray what = words.value(1) + ' ' + QFileInfo(QFile::decodeName(words.value(2))).fileName().toUtf8();
        QTest::addRow("kill at %d: %s", i + 1, what.constData()) << QByteArray("KILL") << i + 1;
        const QByteArray& signal = signalsInTurn[i % 3];
        QTest::addRow("%s at %d: %s", signal.constData(), i + 1, what.constData())
            << signal << i + 1;
    }
}

void tst_CrashSafety::stoppedCommit()
{
    QFETCH(QByteArray, how);
    QFETCH(int, nth);
    putOldBack();
    const Run stopped = regenerate(true, how, nth);
    QVERIFY2(stopped.crashed, qPrintable(describe(stopped)));
    if (how == "KILL") {
        QCOMPARE(stopped.exitCode, int(SIGKILL));
    } else {
        // The run itself has put its commit right before it ended by the signal.
        const int signal = how == "SIGTERM" ? SIGTERM : how == "SIGINT" ? SIGINT : SIGHUP;
        QCOMPARE(stopped.exitCode, signal);
        const QString whole = wholeness();
        QVERIFY2(whole.isEmpty(), qPrintable(whole + QStringLiteral("\n") + describe(stopped)));
    }
    // One more command on the instance: it writes nothing, and finds it whole.
    const Run touch = regenerate(false);
    QVERIFY2(!touch.crashed && touch.exitCode == 1
                 && touch.output.contains(QStringLiteral("--force overwrites them")),
             qPrintable(describe(touch)));
    const QString whole = wholeness();
    QVERIFY2(whole.isEmpty(), qPrintable(whole + QStringLiteral("\nstopped: ") + describe(stopped)
                                         + QStringLiteral("\nthen: ") + describe(touch)));
    // And a complete run succeeds on what a kill left (a signal's run left
    // nothing to put right: the check above holds before the touch).
    if (how != "KILL")
        return;
    const Run again = regenerate(true);
    QVERIFY2(!again.crashed && again.exitCode == 0, qPrintable(describe(again)));
    for (const QString& name : kOutputs)
        QVERIFY2(readFile(path(name)) == m_new.value(name), qPrintable(name));
}

void tst_CrashSafety::stoppedLanguageSwitch_data()
{
    QTest::addColumn<int>("nth");
    // A complete switch: the VHDL files in place, every Verilog one gone.
    putSwitchBack();
    const QString log = m_config.filePath(QStringLiteral("switch.log"));
    QFile::remove(log);
    const Run run = regenerate(true, {}, 0, log);
    QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(describe(run)));
    m_switched = directoryFiles();
    QStringList expected = {QStringLiteral("inst.ipc"),   QStringLiteral("inst.mod"),
                            QStringLiteral("inst.vhd"),   QStringLiteral("inst_tmp.vhd"),
                            QStringLiteral("inst.f"),     QStringLiteral("inst.core"),
                            QStringLiteral("inst.html"),  QStringLiteral("p.ipproj")};
    expected.sort();
    QCOMPARE(m_switched.keys(), expected);
    for (const char* gone : {"inst.v", "inst_tmp.v", "inst.v.memh"})
        QVERIFY2(run.output.contains(QStringLiteral("removed: %1").arg(path(gone))),
                 qPrintable(run.output));
    // A kill at each call from the journal record of the first removal on
    // (a removal renames the file to a second name beside it).
    const QList<QByteArray> calls = readFile(log).trimmed().split('\n');
    const QRegularExpression old(QStringLiteral("^(inst\\.v|inst_tmp\\.v|inst\\.v\\.memh)\\.\\w{6}$"));
    int first = -1;
    for (int i = 0; i < calls.size(); ++i) {
        const QList<QByteArray> words = calls.at(i).split(' ');
        const QString name = QFileInfo(QFile::decodeName(words.value(2))).fileName();
        if (first < 0 && words.value(1) == "rename" && old.match(name).hasMatch())
            first = i - 1;
        if (first >= 0)
            QTest::addRow("kill at %d: %s %s", i + 1, words.value(1).constData(),
                          qPrintable(name))
                << i + 1;
    }
    QVERIFY2(first > 0, "no removal of the Verilog files among the calls");
    QTest::addRow("kill at %d: the first removal's record", first + 1) << first + 1;
}

// A regenerate that switches the instance from Verilog to VHDL, killed while
// it removes the old module: the next command finds the old instance whole
// (its Verilog module, template and data file back), or the new one alone.
void tst_CrashSafety::stoppedLanguageSwitch()
{
    QFETCH(int, nth);
    putSwitchBack();
    const Run stopped = regenerate(true, "KILL", nth);
    QVERIFY2(stopped.crashed, qPrintable(describe(stopped)));
    const Run touch = regenerate(false);
    QVERIFY2(!touch.crashed && touch.exitCode == 1, qPrintable(describe(touch)));
    const QString whole = switchWholeness();
    QVERIFY2(whole.isEmpty(), qPrintable(whole + QStringLiteral("\nstopped: ") + describe(stopped)
                                         + QStringLiteral("\nthen: ") + describe(touch)));
}

void tst_CrashSafety::stoppedProjectChange_data()
{
    QTest::addColumn<int>("nth");
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    QVERIFY(writeFile(path(QStringLiteral("p.ipproj")), kOldProject));
    const QString log = m_config.filePath(QStringLiteral("project.log"));
    QFile::remove(log);
    const Run run = ipgen({QStringLiteral("project"), QStringLiteral("--project"),
                           path(QStringLiteral("p.ipproj")), QStringLiteral("--add"),
                           path(QStringLiteral("a.v"))},
                          {}, 0, log);
    QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(describe(run)));
    const QList<QByteArray> calls = readFile(log).trimmed().split('\n');
    for (int i = 0; i < calls.size(); ++i)
        QTest::addRow("kill at %d: %s", i + 1, calls.at(i).constData()) << i + 1;
}

// A change of the project alone (ipgen project --add) killed at each of its
// calls: the next change finds the project whole, with or without the entry,
// and no file but the project is left beside it.
void tst_CrashSafety::stoppedProjectChange()
{
    QFETCH(int, nth);
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    QVERIFY(writeFile(path(QStringLiteral("p.ipproj")), kOldProject));
    const QStringList change{QStringLiteral("project"), QStringLiteral("--project"),
                             path(QStringLiteral("p.ipproj")), QStringLiteral("--add")};
    const Run stopped = ipgen(change + QStringList{path(QStringLiteral("a.v"))}, "KILL", nth);
    QVERIFY2(stopped.crashed, qPrintable(describe(stopped)));
    const QByteArray between = readFile(path(QStringLiteral("p.ipproj")));
    QVERIFY2(between == kOldProject || between.contains("a.v"), between.constData());
    const Run next = ipgen(change + QStringList{path(QStringLiteral("b.v"))});
    QVERIFY2(!next.crashed && next.exitCode == 0, qPrintable(describe(next)));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("p.ipproj")});
    const QByteArray after = readFile(path(QStringLiteral("p.ipproj")));
    QVERIFY2(after.contains("notes.txt") && after.contains("b.v"), after.constData());
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
