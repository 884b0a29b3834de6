// A confirmation that fails changes nothing. ipgen create and regenerate are
// made to fail at each step after the first file is written: an
// initialization file with a bad digit, one the generator refuses, and a file
// system that runs full (through the fault injector) while the mod file, the
// module, the template, the data file or the project file is written. After
// each, every file of the instance's directory (the project's too) is byte for
// byte what it was, no file is added, and the run says that nothing was
// changed; a new instance leaves nothing.

#include "ipgenprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Snapshot = QMap<QString, QByteArray>;

// Every file of `dir` with its bytes, hidden ones included.
Snapshot snapshot(const QString& dir)
{
    Snapshot files;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readFile(d.filePath(name), "<unreadable>"));
    return files;
}

QString difference(const Snapshot& before, const Snapshot& after)
{
    QStringList lines;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            lines << QStringLiteral("removed: ") + it.key();
        else if (after.value(it.key()) != it.value())
            lines << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            lines << QStringLiteral("added: ") + it.key();
    return lines.join(QLatin1Char('\n'));
}

const char kDevice[] = "MX40-CS256-C6";
const QByteArray kGoodInit = "#format=hex\n@10\nA5\n5A\nFF\n";
const QByteArray kBadInit = "0101\n01x1\n";

// One failing write: the calls counted, the files they concern, the error.
struct Fault {
    QString calls; // empty: no fault
    QString pattern; // under the instance's directory
    QByteArray error;
};

} // namespace

class tst_FailedOk : public QObject
{
    Q_OBJECT
private slots:
    void changesNothing_data();
    void changesNothing();
};

void tst_FailedOk::changesNothing_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QStringList>("sets"); // {dir} stands for the instance's directory
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<QString>("message"); // a part of standard error

    // Both ports twice as deep: every output would change, and the init
    // file still fits, so that a fault row gets as far as its fault.
    const QStringList reshape = {"DEPTH_A=2048", "DEPTH_B=512"};
    const QStringList badInit = {"MEM_FILE={dir}/bad.mi", "DIMENSION_MATCH=65"};
    for (const bool create : {false, true}) {
        const char* const kind = create ? "new instance" : "existing instance";
        const QStringList base = create ? QStringList{"DEPTH_A=1024", "WIDTH_A=8",
                                                      "DEPTH_B=256", "WIDTH_B=32",
                                                      "MEM_FILE={dir}/good.mi",
                                                      "DIMENSION_MATCH=65"}
                                        : reshape;
        const QStringList shape = create ? QStringList(base.mid(0, 4)) : reshape;
        QTest::addRow("%s: bad init file", kind)
            << create << shape + badInit << QString()
            << QString() << QByteArray() << QStringLiteral("bad.mi:2: ");
        // The generator will not read its data file's place as the init
        // file, nor a file that is not there.
        QTest::addRow("%s: generation refused", kind)
            << create
            << shape + QStringList{create ? "MEM_FILE={dir}/missing.mi"
                                          : "MEM_FILE={dir}/inst.v.memh",
                                   "DIMENSION_MATCH=65"}
            << QString() << QString() << QByteArray()
            << (create ? QStringLiteral("missing.mi does not exist")
                       : QStringLiteral("is where the module's data file"));
        const struct {
            const char* row;
            const char* calls;
            const char* pattern;
            const char* error;
        } faults[] = {
            {"file system full at the mod file", "write", "inst.mod.*", "ENOSPC"},
            {"file system full at the module", "write", "inst.v.*", "ENOSPC"},
            {"file system full at the data file", "write", "inst.v.memh.*", "ENOSPC"},
            {"template cannot be renamed into place", "rename", "inst_tmp.v*", "EIO"},
            {"module cannot be synced", "fdatasync", "inst.v.*", "EIO"},
            {"file system full at the project file", "write", "design.ipproj*", "ENOSPC"},
            {"project file cannot be renamed into place", "rename", "design.ipproj*", "EIO"},
        };
        for (const auto& f : faults)
            QTest::addRow("%s: %s", kind, f.row)
                << create << base << QString::fromLatin1(f.calls)
                << QString::fromLatin1(f.pattern) << QByteArray(f.error)
                << QStringLiteral("nothing was changed");
    }
    // A switch to VHDL removes the Verilog module, template and data file;
    // failing at a removal, or after them all, puts every one back.
    const struct {
        const char* row;
        const char* calls;
        const char* pattern;
    } switchFaults[] = {
        {"switch to VHDL: the old template cannot be removed", "rename", "inst_tmp.v.*"},
        {"switch to VHDL: project file cannot be renamed into place", "rename",
         "design.ipproj*"},
    };
    for (const auto& f : switchFaults)
        QTest::addRow("existing instance: %s", f.row)
            << false << QStringList{"LANG=1"} << QString::fromLatin1(f.calls)
            << QString::fromLatin1(f.pattern) << QByteArray("EIO")
            << QStringLiteral("nothing was changed");
}

void tst_FailedOk::changesNothing()
{
    QFETCH(bool, create);
    QFETCH(QStringList, sets);
    QFETCH(QString, calls);
    QFETCH(QString, pattern);
    QFETCH(QByteArray, error);
    QFETCH(QString, message);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString dir = QDir::cleanPath(work.path());
    QVERIFY(writeFile(dir + "/good.mi", kGoodInit));
    QVERIFY(writeFile(dir + "/bad.mi", kBadInit));
    // A project that does not list the instance yet: the run would add it.
    QVERIFY(writeFile(dir + "/design.ipproj", "{\"name\": \"design\", \"files\": []}\n"));
    const QStringList project = {"--project", dir + "/design.ipproj"};
    const QStringList createArgs = {"create", "--dir", dir, "--device", kDevice,
                                    "--name", "inst"};
    if (!create) {
        // The instance as a successful run made it, with a data file.
        QStringList args = createArgs;
        for (const QString s : {"DEPTH_A=1024", "WIDTH_A=8", "DEPTH_B=256", "WIDTH_B=32",
                                 "MEM_FILE={dir}/good.mi", "DIMENSION_MATCH=65"})
            args << "--set" << QString(s).replace("{dir}", dir);
        const IpgenRun made = runIpgen(args);
        QVERIFY2(made.exitCode == 0, describe(made));
        for (const char* name : {"inst.ipc", "inst.mod", "inst.v", "inst_tmp.v", "inst.v.memh"})
            QVERIFY2(QFileInfo::exists(dir + "/" + name), name);
    }
    const Snapshot before = snapshot(dir);

    QStringList args = (create ? createArgs
                               : QStringList{"regenerate", "--force", dir + "/inst.ipc"})
                       + project;
    for (const QString& s : sets)
        args << "--set" << QString(s).replace("{dir}", dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir logs; // outside the instance's directory
    if (!calls.isEmpty()) {
        env.insert("LD_PRELOAD", RSDP_FAULT_LIBRARY);
        env.insert("ASAN_OPTIONS",
                   env.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        env.insert("RSDP_FAULT_CALLS", calls);
        env.insert("RSDP_FAULT_PATH", dir + "/" + pattern);
        env.insert("RSDP_FAULT_NTH", "1");
        env.insert("RSDP_FAULT_ERRNO", QString::fromLatin1(error));
        env.insert("RSDP_FAULT_LOG", logs.filePath("faults.log"));
    }
    const IpgenRun run = runIpgen(args, QString(), env);
    QVERIFY2(!run.crashed && run.exitCode == 1, describe(run));
    // The run failed where it was meant to, not earlier.
    if (!calls.isEmpty())
        QVERIFY2(readFile(logs.filePath("faults.log")).contains(" FAILED "), describe(run));
    QVERIFY2(run.err.contains(message), describe(run));
    QVERIFY2(run.err.contains("nothing was changed"), describe(run));
    QVERIFY2(run.linesStartingWith("wrote: ").isEmpty(), describe(run));
    const Snapshot after = snapshot(dir);
    QVERIFY2(after == before, qPrintable(difference(before, after) + "\n"
                                         + QString::fromLocal8Bit(describe(run))));
    if (create)
        QCOMPARE(after.keys(), (QStringList{"bad.mi", "design.ipproj", "good.mi"}));
}

QTEST_GUILESS_MAIN(tst_FailedOk)
#include "tst_failedok.moc"
