// ipgen verify --all and testbench --all over a project of four small
// instances, through the real binary: run with --jobs, split in shards whose
// union is the whole run with the same records, a changed initialization file
// that makes exactly its instance's record stale, a refuted instance that
// fails the run by name, and the command lines refused.
#include "ipgenprocess.h"
#include "testfiles.h"

#include "host/proofrecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char kDevice[] = "MX40-CS256-C6";
const QStringList kNames = {"a", "b", "c", "d"};

// The outcome of each instance in the summary at the end of a run's output.
QMap<QString, QString> summary(const IpgenRun& run)
{
    QMap<QString, QString> outcomes;
    const QStringList lines = run.outLines();
    const int start = lines.indexOf(QRegularExpression(QStringLiteral("^summary: .*")));
    for (int i = start + 1; start >= 0 && i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int colon = line.indexOf(QStringLiteral(": "));
        outcomes.insert(line.left(colon), line.mid(colon + 2));
    }
    return outcomes;
}

// A record without its time: the verdict, the detail and the files' digests.
QJsonObject recordOf(const QString& ipc)
{
    QJsonObject record = QJsonDocument::fromJson(readFile(Host::proofRecordPath(ipc))).object();
    record.remove(QStringLiteral("seconds"));
    return record;
}

QString shown(const QString& name)
{
    return QStringLiteral("ip/%1/%1.ipc").arg(name);
}

} // namespace

class tst_ProjectVerify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void jobsAndShards();
    void changedInitFile();
    void refutedInstance();
    void testbenchAll();
    void refusals_data();
    void refusals();
    void nothingToDo_data();
    void nothingToDo();

private:
    IpgenRun ipgen(const QStringList& args, const QString& workDir = QString());
    QString ipc(const QString& name) const
    {
        return QDir(m_dir->path()).filePath(shown(name));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project;
};

IpgenRun tst_ProjectVerify::ipgen(const QStringList& args, const QString& workDir)
{
    QProcess p;
    startIpgen(p, args, workDir.isEmpty() ? m_dir->path() : workDir);
    return finishIpgen(p, 240000);
}

void tst_ProjectVerify::initTestCase()
{
    for (const char* tool : {"yosys", "yosys-smtbmc", "z3", "iverilog", "vvp"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
}

// A project of four instances: both equal ports, mixed widths, pipeline, and
// one with an initialization file outside its folder.
void tst_ProjectVerify::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_project = QDir(m_dir->path()).filePath(QStringLiteral("design.ipproj"));
    QVERIFY(writeFile(m_project, "{\"name\": \"design\", \"files\": []}"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("ip")));
    QVERIFY(writeFile(QDir(m_dir->path()).filePath(QStringLiteral("ip/init.mi")),
                      "#format=hex\n12\n34\n@f\na5\n"));
    const QList<QStringList> sets = {
        {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8"},
        {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=8", "WIDTH_B=16"},
        {"DEPTH_A=32", "WIDTH_A=4", "DEPTH_B=8", "WIDTH_B=16", "READ=1"},
        {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8", "MEM_FILE=../init.mi"}};
    for (int i = 0; i < kNames.size(); ++i) {
        QStringList args{"create", "--project", m_project, "--dir", "ip/" + kNames.at(i),
                         "--name", kNames.at(i), "--device", kDevice};
        for (const QString& set : sets.at(i))
            args << "--set" << set;
        const IpgenRun made = ipgen(args);
        QVERIFY2(made.exitCode == 0, describe(made));
    }
}

// --jobs 2 proves all four and records each; two shards, from another copy of
// the project and another working directory, split the instances between
// them and write the same records; with all records present a plain run
// proves nothing again and reports every instance.
void tst_ProjectVerify::jobsAndShards()
{
    const IpgenRun whole = ipgen({"verify", "--project", m_project, "--all", "--jobs", "2"});
    QVERIFY2(whole.exitCode == 0, describe(whole));
    QMap<QString, QString> expected;
    QMap<QString, QJsonObject> records;
    for (const QString& n : kNames) {
        expected.insert(shown(n), QStringLiteral("proven"));
        QVERIFY2(Host::proofState(ipc(n)).provenNow(), qPrintable(n));
        records.insert(n, recordOf(ipc(n)));
        QCOMPARE(records.value(n).value(QStringLiteral("verdict")).toString(),
                 QStringLiteral("proven"));
    }
    QCOMPARE(summary(whole), expected);
    QCOMPARE(records.value("d").value(QStringLiteral("files")).toArray().size(), 5);

    for (const QString& n : kNames)
        QVERIFY(QFile::remove(Host::proofRecordPath(ipc(n))));
    QSet<QString> seen;
    for (const char* shard : {"1/2", "2/2"}) {
        const IpgenRun part = ipgen({"verify", "--project", "../design.ipproj", "--all", "--jobs",
                                     "2", "--shard", QLatin1String(shard)},
                                    QDir(m_dir->path()).filePath(QStringLiteral("ip")));
        QVERIFY2(part.exitCode == 0, describe(part));
        const QMap<QString, QString> outcomes = summary(part);
        QCOMPARE(outcomes.size(), 2);
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
            QCOMPARE(it.value(), QStringLiteral("proven"));
            QVERIFY2(!seen.contains(it.key()), qPrintable(it.key()));
            seen.insert(it.key());
        }
    }
    QCOMPARE(seen.size(), kNames.size());
    for (const QString& n : kNames)
        QCOMPARE(recordOf(ipc(n)), records.value(n));

    // The records travel with the project: a copy elsewhere splits the same
    // way and finds every instance unchanged.
    QTemporaryDir other;
    QVERIFY(QProcess::execute(QStringLiteral("cp"), {"-a", m_dir->path() + "/.", other.path()})
            == 0);
    QMap<QString, QString> unchanged;
    for (const QString& n : kNames)
        unchanged.insert(shown(n), QStringLiteral("proven, unchanged"));
    const IpgenRun merged = ipgen({"verify", "--project", "design.ipproj", "--all"}, other.path());
    QVERIFY2(merged.exitCode == 0, describe(merged));
    QCOMPARE(summary(merged), unchanged);
    QCOMPARE(merged.linesStartingWith(QStringLiteral("unchanged since proven: ")).size(),
             kNames.size());
    const IpgenRun json = ipgen({"verify", "--project", "design.ipproj", "--all", "--json"},
                                other.path());
    QVERIFY2(json.exitCode == 0, describe(json));
    const QJsonObject document = QJsonDocument::fromJson(json.outBytes).object();
    QCOMPARE(document.value(QStringLiteral("exitCode")).toInt(-1), 0);
    for (const QString& n : kNames)
        QCOMPARE(document.value(QStringLiteral("outcomes")).toObject().value(shown(n)).toString(),
                 QStringLiteral("proven, unchanged"));

    // A record of another version of ipgen is proven again, in the copy too:
    // its mod files still name the folders they were generated in, which a
    // moved instance agrees with, and so does its test bench.
    const QString copied = QDir(other.path()).filePath(shown("a"));
    QJsonObject old = QJsonDocument::fromJson(readFile(Host::proofRecordPath(copied))).object();
    old.insert(QStringLiteral("ipgen"), QStringLiteral("0.0.1"));
    QVERIFY(writeFile(Host::proofRecordPath(copied), QJsonDocument(old).toJson()));
    QVERIFY(Host::proofState(copied).stale);
    QVERIFY(readFile(QDir(other.path()).filePath("ip/a/a.mod"))
                .contains("-path " + QDir(m_dir->path()).filePath("ip/a/").toUtf8()));
    const IpgenRun newer = ipgen({"verify", "--project", "design.ipproj", "--all"}, other.path());
    QVERIFY2(newer.exitCode == 0, describe(newer));
    QCOMPARE(summary(newer).value(shown("a")), QStringLiteral("proven"));
    QCOMPARE(summary(newer).value(shown("b")), QStringLiteral("proven, unchanged"));
    QVERIFY(Host::proofState(copied).provenNow());
    const IpgenRun bench = ipgen({"testbench", shown("a")}, other.path());
    QVERIFY2(bench.exitCode == 0, describe(bench));

    const IpgenRun again = ipgen({"verify", "--project", "design.ipproj", "--all", "--shard",
                                  "1/2"}, other.path());
    QVERIFY2(again.exitCode == 0, describe(again));
    QCOMPARE(summary(again).size(), 2);
    QCOMPARE(summary(again).keys(),
             summary(ipgen({"verify", "--project", "design.ipproj", "--all", "--shard", "1/2"}))
                 .keys());
}

// A changed initialization file makes exactly its instance's record stale:
// before the instance is generated again its proof fails the run, after it
// only that instance is proven again.
void tst_ProjectVerify::changedInitFile()
{
    const IpgenRun first = ipgen({"verify", "--project", m_project, "--all", "--jobs", "2"});
    QVERIFY2(first.exitCode == 0, describe(first));
    QVERIFY(writeFile(QDir(m_dir->path()).filePath(QStringLiteral("ip/init.mi")),
                      "#format=hex\n12\n35\n"));
    for (const QString& n : kNames) {
        const Host::ProofState state = Host::proofState(ipc(n));
        QVERIFY(state.recorded);
        QCOMPARE(state.stale, n == QLatin1String("d"));
    }
    QVERIFY(Host::proofState(ipc("d")).why.contains(QLatin1String("init.mi")));

    const IpgenRun stale = ipgen({"verify", "--project", m_project, "--all", "--jobs", "2"});
    QCOMPARE(stale.exitCode, 1);
    QCOMPARE(summary(stale).value(shown("d")), QStringLiteral("error"));
    QCOMPARE(summary(stale).value(shown("a")), QStringLiteral("proven, unchanged"));
    QVERIFY2(stale.err.contains(QStringLiteral("1 of 4 instances not proven: ") + shown("d")),
             describe(stale));

    const IpgenRun regenerated =
        ipgen({"regenerate", ipc("d"), "--force", "--project", m_project});
    QVERIFY2(regenerated.exitCode == 0, describe(regenerated));
    const IpgenRun proven = ipgen({"verify", "--project", m_project, "--all", "--jobs", "2"});
    QVERIFY2(proven.exitCode == 0, describe(proven));
    QMap<QString, QString> expected;
    for (const QString& n : kNames)
        expected.insert(shown(n), n == QLatin1String("d") ? QStringLiteral("proven")
                                                          : QStringLiteral("proven, unchanged"));
    QCOMPARE(summary(proven), expected);
    QCOMPARE(proven.linesStartingWith(shown("d") + ": PROVEN: ").size(), 1);
}

// An instance whose module was edited is refuted: the run fails naming it and
// its record says so; the record does not spare it the next run, nor does a
// proven record of the same files once edited.
void tst_ProjectVerify::refutedInstance()
{
    const IpgenRun first = ipgen({"verify", "--project", m_project, "--all", "--jobs", "2"});
    QVERIFY2(first.exitCode == 0, describe(first));
    const QString module = QDir(m_dir->path()).filePath(QStringLiteral("ip/b/b.v"));
    QByteArray text = readFile(module);
    QVERIFY(text.contains("assign dout = read_data;"));
    text.replace("assign dout = read_data;", "assign dout = read_data ^ 16'h0100;");
    QVERIFY(writeFile(module, text));
    for (int round = 0; round < 2; ++round) {
        const IpgenRun run = ipgen({"verify", "--project", m_project, "--all", "--jobs", "2"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(summary(run).value(shown("b")), QStringLiteral("refuted"));
        QCOMPARE(summary(run).value(shown("c")), QStringLiteral("proven, unchanged"));
        QVERIFY2(run.err.contains(QStringLiteral("1 of 4 instances not proven: ") + shown("b")),
                 describe(run));
        QCOMPARE(run.linesStartingWith(shown("b") + ": COUNTEREXAMPLE: ").size(), 1);
        QCOMPARE(recordOf(ipc("b")).value(QStringLiteral("verdict")).toString(),
                 QStringLiteral("refuted"));
    }
}

// testbench --all writes every bench in parallel, each of which passes under
// Icarus; a second run without --force keeps them and fails.
void tst_ProjectVerify::testbenchAll()
{
    const IpgenRun run = ipgen({"testbench", "--project", m_project, "--all", "--jobs", "2",
                                "--cycles", "400"});
    QVERIFY2(run.exitCode == 0, describe(run));
    QMap<QString, QString> expected;
    for (const QString& n : kNames)
        expected.insert(shown(n), QStringLiteral("written"));
    QCOMPARE(summary(run), expected);
    for (const QString& n : kNames) {
        const QString dir = QDir(m_dir->path()).filePath("ip/" + n);
        QProcess compile;
        compile.setWorkingDirectory(dir);
        compile.start(QStringLiteral("iverilog"),
                      {"-g2012", "-o", "tb.vvp", n + "_tb.v", n + ".v"});
        QVERIFY(compile.waitForFinished(60000));
        QVERIFY2(compile.exitCode() == 0, compile.readAllStandardError().constData());
        QProcess sim;
        sim.setWorkingDirectory(dir);
        sim.start(QStringLiteral("vvp"), {"-n", "tb.vvp"});
        QVERIFY(sim.waitForFinished(60000));
        const QByteArray out = sim.readAllStandardOutput();
        QVERIFY2(out.contains("PASS") && !out.contains("FAIL"), out.constData());
    }
    // The same benches again are up to date, and the run succeeds.
    const IpgenRun again = ipgen({"testbench", "--project", m_project, "--all", "--jobs", "2",
                                  "--cycles", "400"});
    QVERIFY2(again.exitCode == 0, describe(again));
    for (QString& outcome : expected)
        outcome = QStringLiteral("up to date");
    QCOMPARE(summary(again), expected);
    // Others (the default cycles) are refused where a bench exists.
    const IpgenRun kept = ipgen({"testbench", "--project", m_project, "--all", "--shard", "2/2"});
    QCOMPARE(kept.exitCode, 1);
    QCOMPARE(summary(kept).size(), 2);
    for (const QString& outcome : summary(kept))
        QCOMPARE(outcome, QStringLiteral("error"));
}

void tst_ProjectVerify::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QStringList all{"--project", "design.ipproj", "--all"};
    QTest::newRow("shard zero") << (QStringList{"verify"} + all + QStringList{"--shard", "0/2"})
                                << "--shard 0/2: expected K/N";
    QTest::newRow("shard beyond") << (QStringList{"testbench"} + all
                                      + QStringList{"--shard", "3/2"})
                                  << "--shard 3/2: expected K/N";
    QTest::newRow("shard of none") << (QStringList{"verify"} + all + QStringList{"--shard", "1/0"})
                                   << "--shard 1/0: expected K/N";
    QTest::newRow("shard text") << (QStringList{"verify"} + all + QStringList{"--shard", "half"})
                                << "--shard half: expected K/N";
    QTest::newRow("shard without all")
        << QStringList{"verify", "ip/a/a.ipc", "--shard", "1/2"}
        << "--jobs and --shard run the instances of a project";
    QTest::newRow("module with all")
        << (QStringList{"verify"} + all + QStringList{"--module", "x.v"})
        << "--module and --lib replace one instance's module";
    QTest::newRow("file with all") << (QStringList{"verify", "ip/a/a.ipc"} + all)
                                   << "'verify --all' takes the instances of --project FILE";
}

void tst_ProjectVerify::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const IpgenRun run = ipgen(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), describe(run));
    QVERIFY(!QFileInfo::exists(Host::proofRecordPath(ipc("a"))));
}

// A selection of no instance, a project that lists none or a shard that
// holds none, is nothing to do and no failure, said so.
void tst_ProjectVerify::nothingToDo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    const QStringList empty{"--project", "empty.ipproj", "--all"};
    QTest::newRow("verify, empty project")
        << (QStringList{"verify"} + empty)
        << "empty.ipproj: the project lists no instance (a module file with its .ipc beside it); "
           "nothing to do";
    QTest::newRow("testbench, empty project") << (QStringList{"testbench"} + empty)
                                              << "the project lists no instance";
    QTest::newRow("regenerate, empty project") << (QStringList{"regenerate", "--force"} + empty)
                                               << "the project lists no instance";
    QTest::newRow("verify, empty shard")
        << QStringList{"verify", "--project", "design.ipproj", "--all", "--shard", "5/5"}
        << "shard 5/5: 0 of 4 instances; nothing to do";
}

void tst_ProjectVerify::nothingToDo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    QVERIFY(writeFile(QDir(m_dir->path()).filePath(QStringLiteral("empty.ipproj")),
                      "{\"name\": \"empty\", \"files\": []}"));
    const IpgenRun run = ipgen(args);
    QVERIFY2(run.exitCode == 0, describe(run));
    QVERIFY2(run.err.contains(said), describe(run));
    QVERIFY2(!run.err.contains(QStringLiteral("error")), describe(run));
    const IpgenRun json = ipgen(args << QStringLiteral("--json"));
    QVERIFY2(json.exitCode == 0, describe(json));
    const QJsonObject document = QJsonDocument::fromJson(json.outBytes).object();
    QCOMPARE(document.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    QCOMPARE(document.value(QStringLiteral("instances")).toArray(), QJsonArray());
    for (const QString& n : kNames)
        QVERIFY(!QFileInfo::exists(Host::proofRecordPath(ipc(n))));
}

QTEST_GUILESS_MAIN(tst_ProjectVerify)
#include "tst_projectverify.moc"
