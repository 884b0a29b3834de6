// ipgen report and ipgen project --new through the real binary: the totals
// against ipgen estimate of each instance, an over-full device, stale and
// missing instances, the proofs and their gate, the page, and a project made
// from nothing.

#include "ipgenprocess.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

namespace {

// What create() needs for one instance. The name serves as the folder below ip/ and as --name, and
// the tests then look for ip/<name>/<name>.ipc. Each string of sets is a KEY=value pair passed
// behind its own --set; an empty list passes none.
struct Instance {
    QString name;
    QString device;
    QStringList sets;
};

// Output that is not a JSON object gives an empty object here, so a bad run shows up as a failed
// comparison in the test and not as a crash. A caller that checks for an absent or false field has
// to check another field too.
QJsonObject jsonOf(const IpgenRun& run)
{
    return QJsonDocument::fromJson(run.outBytes).object();
}

// Looks through the instances first, then the devices, and returns the first entry whose `key`
// holds `value`. The key picks the list: the callers use "instance" for an instance file's path
// and "id" for a device. A key that is absent reads as an empty string, so an empty value would
// match the first entry without that key.
QJsonObject entryOf(const QJsonObject& report, const QString& key, const QString& value)
{
    for (const char* list : {"instances", "devices"})
        for (const QJsonValue& v : report.value(QLatin1String(list)).toArray())
            if (v.toObject().value(key).toString() == value)
                return v.toObject();
    // Not found: fields read from the empty object are undefined and turn into an empty string,
    // false or 0, which differ from the states and names the callers expect.
    return QJsonObject();
}

// Every file and link below `dir` with its content (a link: its target).
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // Keyed by path and sorted, so two snapshots compare equal whatever order the folder is listed
    // in. Files added, removed or changed in between all make them differ.
    QMap<QString, QByteArray> files;
    // System is needed to list links whose target does not exist, which one row of the page test
    // sets up. Links to folders are listed but not entered, since FollowSymlinks is not given.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Asked before isFile(), which follows a link: a link to a file would otherwise be stored
        // as that file's content, and replacing the link by a copy of the file would go unnoticed.
        if (info.isSymLink()) {
            files.insert(info.filePath(), "-> " + info.symLinkTarget().toUtf8());
        } else if (info.isFile()) {
            QFile f(info.filePath());
            // A file that cannot be opened still gets an entry, so its coming or going is seen
            // even though its content is not.
            files.insert(info.filePath(), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
        }
    }
    return files;
}

} // namespace

// Runs the ipgen binary as a separate process and judges it by exit code, output, error text and
// the files it leaves. Qt Test calls init() before each test function, and before each row of
// those with a _data function, so a test starts from its own folder with an empty project. From
// there a test makes instances with create(), changes files on disk, and reads the result through
// report() or a direct runIpgen().
class tst_Report : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void totalsAreTheSumOfTheEstimates();
    void overFullDeviceFailsNamingIt();
    void notCurrent_data();
    void notCurrent();
    void initFileNamedEitherWayIsCurrent();
    void proofStates();
    void writesThePage();
    void pageOverAFileOfTheProjectIsRefused_data();
    void pageOverAFileOfTheProjectIsRefused();
    void unknownUsageLeavesTheFitUnknown();
    void messagesNameCleanProjectPaths();
    void newProject();
    void missingProjectSaysHowToMakeOne_data();
    void missingProjectSaysHowToMakeOne();

private:
    // Makes the instance in ip/<name>/ and lists it in the project.
    bool create(const Instance& instance);
    // Runs report with --json from the project's folder and leaves the exit code to the caller.
    // Tests of the text form call runIpgen themselves, without --json.
    IpgenRun report(const QStringList& extra = QStringList());

    // Replaced by init(); deleting the old object removes its folder with whatever the last test
    // left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A full path below m_dir, so runs that are given no working folder, such as the one in
    // init(), find the project too.
    QString m_project;
};

// Gives each test a new folder and an empty design.ipproj made by the binary itself. A failed
// check here makes Qt Test skip the test function, so the tests can rely on the project being
// there.
void tst_Report::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_project = m_dir->filePath(QStringLiteral("design.ipproj"));
    const IpgenRun made = runIpgen({QStringLiteral("project"), QStringLiteral("--new"), m_project});
    QVERIFY2(made.exitCode == 0, describe(made));
}

// Returns false and does not use QVERIFY, which would leave just this helper and let the test go
// on. Callers wrap the call in QVERIFY.
bool tst_Report::create(const Instance& instance)
{
    // The --dir path is relative and is resolved against the working folder given below, which is
    // the project's folder.
    QStringList args{QStringLiteral("create"), QStringLiteral("--dir"),
                     QStringLiteral("ip/") + instance.name, QStringLiteral("--device"),
                     instance.device, QStringLiteral("--name"), instance.name,
                     QStringLiteral("--project"), m_project};
    for (const QString& s : instance.sets)
        args << QStringLiteral("--set") << s;
    const IpgenRun run = runIpgen(args, m_dir->path());
    // Prints the run's details, since the caller's QVERIFY shows no more than the failed
    // expression. The "%s" keeps percent signs in the output from being taken as formats.
    if (run.exitCode != 0)
        qWarning("%s", describe(run).constData());
    return run.exitCode == 0;
}

// Options in extra come last, after --json; a relative page path among them is meant relative to
// the project's folder.
IpgenRun tst_Report::report(const QStringList& extra)
{
    return runIpgen(QStringList{QStringLiteral("report"), QStringLiteral("--project"), m_project,
                                QStringLiteral("--json")}
                        + extra,
                    m_dir->path());
}

// Runs ipgen estimate for each instance, adds the figures up per device, and expects the report to
// show the same usage per instance and the same sums per device. a, b and d share one device and c
// has the other, so both a real sum and a single entry are covered.
void tst_Report::totalsAreTheSumOfTheEstimates()
{
    // Two devices; mixed widths and the pipeline cost fabric logic too.
    const QList<Instance> instances = {
        {QStringLiteral("a"), QStringLiteral("MX40-CS256-C6"),
         {"DEPTH_A=1024", "WIDTH_A=8", "DEPTH_B=256", "WIDTH_B=32", "READ=1"}},
        {QStringLiteral("b"), QStringLiteral("MX40-CS256-C6"),
         {"DEPTH_A=32768", "WIDTH_A=8", "DEPTH_B=32768", "WIDTH_B=8"}},
        {QStringLiteral("c"), QStringLiteral("SX24-QN88-I5"),
         {"DEPTH_A=4096", "WIDTH_A=4", "DEPTH_B=512", "WIDTH_B=32", "RESET_MODE=false"}},
        {QStringLiteral("d"), QStringLiteral("MX40-CS256-C6"), {}},
    };
    for (const Instance& i : instances)
        QVERIFY(create(i));
    const IpgenRun run = report();
    QVERIFY2(run.exitCode == 0, describe(run));
    const QJsonObject doc = jsonOf(run);
    QCOMPARE(doc.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(doc.value(QStringLiteral("instances")).toArray().size(), instances.size());

    // Each instance as ipgen estimate figures it from the options its file holds.
    QMap<QString, QMap<QString, qint64>> sums;
    for (const Instance& i : instances) {
        // The options are read back from the written instance file and not taken from i.sets, so
        // whatever the file holds beyond the given sets reaches the estimate as well.
        QSettings ipc(m_dir->filePath(QStringLiteral("ip/%1/%1.ipc").arg(i.name)),
                      QSettings::IniFormat);
        QStringList args{QStringLiteral("estimate"), QStringLiteral("--device"), i.device,
                         QStringLiteral("--json")};
        // Inside the group childKeys() gives the bare names, as --set wants them: READ with value
        // 1 becomes "READ=1".
        ipc.beginGroup(QStringLiteral("Config"));
        for (const QString& key : ipc.childKeys())
            args << QStringLiteral("--set")
                 << QStringLiteral("%1=%2").arg(key, ipc.value(key).toString());
        const IpgenRun estimate = runIpgen(args, m_dir->path());
        QVERIFY2(estimate.exitCode == 0, describe(estimate));
        // Estimate also answers with a list of devices; one device was asked for, so the first
        // entry is taken.
        const QJsonObject figures = jsonOf(estimate)
                                        .value(QStringLiteral("devices")).toArray().at(0)
                                        .toObject().value(QStringLiteral("usage")).toObject();
        // Without this, empty figures would equal an equally empty usage in the report, and
        // nothing would be added to the sums.
        QVERIFY(!figures.isEmpty());
        const QJsonObject entry =
            entryOf(doc, QStringLiteral("instance"), QStringLiteral("ip/%1/%1.ipc").arg(i.name));
        QCOMPARE(entry.value(QStringLiteral("state")).toString(), QStringLiteral("current"));
        QCOMPARE(entry.value(QStringLiteral("device")).toString(), i.device);
        QCOMPARE(entry.value(QStringLiteral("usage")).toObject(), figures);
        // Grouped by device and then by figure. A key seen for the first time starts at 0, so the
        // first instance of a device needs no special case.
        for (const QString& f : figures.keys())
            sums[i.device][f] += figures.value(f).toVariant().toLongLong();
    }
    // Makes sure that logic figures take part in the sums: were they all 0, the comparisons below
    // would say little about adding them.
    QVERIFY(sums.value(QStringLiteral("MX40-CS256-C6")).value(QStringLiteral("LUT")) > 0);
    // One entry per device in use, not per instance: four instances give two devices here.
    QCOMPARE(doc.value(QStringLiteral("devices")).toArray().size(), sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const QJsonObject device = entryOf(doc, QStringLiteral("id"), it.key());
        const QJsonObject usage = device.value(QStringLiteral("usage")).toObject();
        // The loop below goes through the expected figures, so it would miss an extra one in the
        // report; the equal count rules that out.
        QCOMPARE(usage.size(), it.value().size());
        for (auto f = it.value().cbegin(); f != it.value().cend(); ++f)
            QCOMPARE(usage.value(f.key()).toVariant().toLongLong(), f.value());
        QCOMPARE(device.value(QStringLiteral("fits")).toBool(), true);
    }
    // The shape is depth x width of port A, then of port B: 1024 and 8, 256 and 32 from the sets
    // of a. READ=1 comes back as the name "pipeline".
    const QJsonObject a = entryOf(doc, QStringLiteral("instance"), QStringLiteral("ip/a/a.ipc"));
    QCOMPARE(a.value(QStringLiteral("shape")).toString(), QStringLiteral("1024x8 / 256x32"));
    QCOMPARE(a.value(QStringLiteral("language")).toString(), QStringLiteral("verilog"));
    QCOMPARE(a.value(QStringLiteral("readMode")).toString(), QStringLiteral("pipeline"));

    // The text form says the same, one line per instance and per device.
    const IpgenRun text = runIpgen({QStringLiteral("report"), QStringLiteral("--project"), m_project});
    QVERIFY2(text.exitCode == 0, describe(text));
    // The sum of a, b and d, the 3 instances in the line expected below.
    const qint64 blocks = sums.value(QStringLiteral("MX40-CS256-C6")).value(QStringLiteral("rSDP"));
    QVERIFY2(text.out.contains(QStringLiteral("device MX40-CS256-C6 (MX40, Meridian): 3 instances, "
                                              "%1 of 40 rSDP blocks").arg(blocks)),
             describe(text));
    QVERIFY2(text.out.contains(QStringLiteral("ip/a/a.ipc\tMX40-CS256-C6\t1024x8 / 256x32\tverilog")),
             describe(text));
}

// The device total has to fail the run although each instance fits by itself. 2048 x 64 bits takes
// 8 blocks and 1024 x 64, half as many bits, takes 4; together 12 of 10, so over by 2. A third
// instance on a larger device shows that just the full device is blamed.
void tst_Report::overFullDeviceFailsNamingIt()
{
    // 8 and 4 blocks: each fits the 10 of MX10 alone, not both together.
    QVERIFY(create({QStringLiteral("big"), QStringLiteral("MX10-QN88-C6"),
                    {"DEPTH_A=2048", "WIDTH_A=64", "DEPTH_B=2048", "WIDTH_B=64"}}));
    QVERIFY(create({QStringLiteral("little"), QStringLiteral("MX10-QN88-C6"),
                    {"DEPTH_A=1024", "WIDTH_A=64", "DEPTH_B=1024", "WIDTH_B=64"}}));
    QVERIFY(create({QStringLiteral("other"), QStringLiteral("MX40-CS256-C6"), {}}));
    const IpgenRun run = report();
    QVERIFY2(run.exitCode == 1, describe(run));
    const QJsonObject doc = jsonOf(run);
    QCOMPARE(doc.value(QStringLiteral("ok")).toBool(), false);
    const QJsonObject mx10 = entryOf(doc, QStringLiteral("id"), QStringLiteral("MX10-QN88-C6"));
    // The need is taken from the report and not fixed at 12. The limit of 10 is fixed, and the
    // checks below derive the excess from the two.
    const qint64 blocks =
        mx10.value(QStringLiteral("usage")).toObject().value(QStringLiteral("rSDP")).toVariant().toLongLong();
    QVERIFY2(blocks > 10, describe(run));
    QCOMPARE(mx10.value(QStringLiteral("fits")).toBool(), false);
    QCOMPARE(mx10.value(QStringLiteral("over")).toVariant().toLongLong(), blocks - 10);
    QCOMPARE(entryOf(doc, QStringLiteral("id"), QStringLiteral("MX40-CS256-C6"))
                 .value(QStringLiteral("fits")).toBool(), true);
    // The error line has to carry the same need and excess as the document, so the text and JSON
    // forms cannot drift apart.
    QVERIFY2(run.err.contains(QStringLiteral("error: MX10-QN88-C6: the RAMs do not fit: 2 instances "
                                             "need %1 rSDP blocks; MX10 has 10 (over by %2)")
                                  .arg(blocks).arg(blocks - 10)),
             describe(run));
    QVERIFY2(!run.err.contains(QStringLiteral("MX40-CS256-C6")), describe(run));
    // Every instance on its own is current: only the device is over.
    for (const QJsonValue& v : doc.value(QStringLiteral("instances")).toArray())
        QCOMPARE(v.toObject().value(QStringLiteral("state")).toString(), QStringLiteral("current"));
}

// Each row makes one change to a current instance. The change is a keyword that notCurrent()
// branches on, state is the expected state in the document and the error line, and named is a part
// of one of the problems listed.
void tst_Report::notCurrent_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("named");  // what the message names

    QTest::newRow("init file touched") << "init" << "stale" << "ip/r/init.mi: the initialization "
                                                                "file changed after the module";
    // notCurrent() sets READ to 1 in the instance file alone, so the files generated earlier still
    // say bypass, and the message has to show that.
    QTest::newRow("instance file edited") << "ipc" << "stale" << "-read_mode bypass, but";
    QTest::newRow("module removed") << "module" << "missing" << "ip/r/r.v: the module is missing";
    // "no ipc" has no branch of its own: notCurrent() takes any word it does not know as removing
    // the instance file. A new kind of change needs its own branch there.
    QTest::newRow("instance file removed") << "no ipc" << "missing" << "ip/r/r.ipc: the instance "
                                                                       "file is missing";
}

// Makes instance r with an initialization file and a second one, checks that both are current,
// applies the row's change to r, and expects the second report to fail for r alone.
void tst_Report::notCurrent()
{
    QFETCH(QString, change);
    QFETCH(QString, state);
    QFETCH(QString, named);
    // The folder and the init file are made before the instance, whose MEM_FILE names init.mi
    // relative to ip/r.
    QDir(m_dir->path()).mkpath(QStringLiteral("ip/r"));
    const QString init = m_dir->filePath(QStringLiteral("ip/r/init.mi"));
    {
        // The block ends the life of the QFile, which closes it and puts the content on disk
        // before another process reads it. The same pattern returns in the tests below.
        QFile f(init);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#format=hex\n0a\n0b\n");
    }
    QVERIFY(create({QStringLiteral("r"), QStringLiteral("MX40-CS256-C6"),
                    {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8", "MEM_FILE=init.mi",
                     "DIMENSION_MATCH=65"}}));
    QVERIFY(create({QStringLiteral("fine"), QStringLiteral("MX40-CS256-C6"), {}}));
    // A clean start is required, so that the failure after the change can be put down to the
    // change.
    const IpgenRun before = report();
    QVERIFY2(before.exitCode == 0, describe(before));

    const QString ipc = m_dir->filePath(QStringLiteral("ip/r/r.ipc"));
    if (change == QLatin1String("init")) {
        // Appending changes both the content and the modification time, while the files made from
        // the old content stay as they are.
        QFile f(init);
        QVERIFY(f.open(QIODevice::Append));
        f.write("0c\n");
    } else if (change == QLatin1String("ipc")) {
        // The value is written back when s is destroyed at the end of the branch, before report()
        // runs. "Config/READ" is the key that the totals test reads as READ inside the Config
        // group.
        QSettings s(ipc, QSettings::IniFormat);
        s.setValue(QStringLiteral("Config/READ"), 1);
    } else if (change == QLatin1String("module")) {
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("ip/r/r.v"))));
    } else {
        QVERIFY(QFile::remove(ipc));
    }
    const IpgenRun run = report();
    QVERIFY2(run.exitCode == 1, describe(run));
    const QJsonObject doc = jsonOf(run);
    // The entry is looked up by the instance file's path even in the row that has removed that
    // file: the report still has to list it.
    const QJsonObject r = entryOf(doc, QStringLiteral("instance"), QStringLiteral("ip/r/r.ipc"));
    QCOMPARE(r.value(QStringLiteral("state")).toString(), state);
    QCOMPARE(entryOf(doc, QStringLiteral("instance"), QStringLiteral("ip/fine/fine.ipc"))
                 .value(QStringLiteral("state")).toString(), QStringLiteral("current"));
    // There may be several problems; joined into one text, the expected part may be in any of
    // them.
    const QString problems = r.value(QStringLiteral("problems")).toVariant().toStringList().join('\n');
    QVERIFY2(problems.contains(named), qPrintable(problems));
    QVERIFY2(run.err.contains(QStringLiteral("error: ip/r/r.ipc: %1: ").arg(state)), describe(run));
    // The untouched instance must not show up among the errors.
    QVERIFY2(!run.err.contains(QStringLiteral("fine.ipc")), describe(run));
}

void tst_Report::initFileNamedEitherWayIsCurrent()
{
    // Made without a project, the mod file names the init file as the
    // instance file does (relative); read with one open, the dialog names it
    // absolute. Both are the same file: the instance is current, and so is
    // one made inside the project, checked by a command without it.
    QDir(m_dir->path()).mkpath(QStringLiteral("ip/r"));
    QFile init(m_dir->filePath(QStringLiteral("ip/r/init.mi")));
    QVERIFY(init.open(QIODevice::WriteOnly));
    init.write("#format=hex\n0a\n");
    // Closed by hand, because init lives until the end of the function and the next run needs the
    // content on disk.
    init.close();
    // No --project here, unlike in create(): this is the case in which the instance is made
    // outside a project and added to it by the next command.
    const IpgenRun made = runIpgen({"create", "--dir", "ip/r", "--device", "MX40-CS256-C6",
                                    "--name", "r", "--set", "DEPTH_A=16", "--set", "WIDTH_A=8",
                                    "--set", "DEPTH_B=16", "--set", "WIDTH_B=8", "--set",
                                    "MEM_FILE=init.mi", "--set", "DIMENSION_MATCH=65"},
                                   m_dir->path());
    QVERIFY2(made.exitCode == 0, describe(made));
    const IpgenRun added = runIpgen({"project", "--project", m_project, "--add", "ip/r/r.v"},
                                    m_dir->path());
    QVERIFY2(added.exitCode == 0, describe(added));
    const IpgenRun run = report();
    QVERIFY2(run.exitCode == 0, describe(run));

    // Now the files are made anew with the project known, which is the second of the two ways of
    // naming the init file.
    const IpgenRun regenerated = runIpgen({"regenerate", "ip/r/r.ipc", "--force", "--project",
                                           m_project}, m_dir->path());
    QVERIFY2(regenerated.exitCode == 0, describe(regenerated));
    // Run without --project on files made with it: the command has to accept them as current all
    // the same.
    const IpgenRun bench = runIpgen({"testbench", "ip/r/r.ipc"}, m_dir->path());
    QVERIFY2(bench.exitCode == 0, describe(bench));
}

// One instance proven, then regenerated from a changed initialization file:
// its files are current again, its proof is not. The other never proven.
void tst_Report::proofStates()
{
    QDir(m_dir->path()).mkpath(QStringLiteral("ip/p"));
    const QString init = m_dir->filePath(QStringLiteral("ip/p/init.mi"));
    {
        QFile f(init);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#format=hex\n0a\n0b\n");
    }
    const QStringList tiny = {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8"};
    // p has an initialization file on top of the shared options, so its inputs can be changed on
    // disk later; q has none and stays as made.
    QVERIFY(create({QStringLiteral("p"), QStringLiteral("MX40-CS256-C6"),
                    tiny + QStringList{"MEM_FILE=init.mi", "DIMENSION_MATCH=65"}}));
    QVERIFY(create({QStringLiteral("q"), QStringLiteral("MX40-CS256-C6"), tiny}));
    const IpgenRun proven = runIpgen({"verify", "ip/p/p.ipc"}, m_dir->path());
    QVERIFY2(proven.exitCode == 0 && proven.out.startsWith("PROVEN"), describe(proven));
    // An instance missing from the report gives an empty state here, which is different from
    // "none", the state of an instance that has no proof.
    const auto proofOf = [](const QJsonObject& doc, const char* instance) {
        return entryOf(doc, QStringLiteral("instance"), QLatin1String(instance))
            .value(QStringLiteral("proof")).toObject();
    };
    // With the gate on, q without a proof fails the run, while p, proven a moment ago, must not be
    // mentioned in the errors.
    const IpgenRun first = report({QStringLiteral("--require-proofs")});
    QCOMPARE(proofOf(jsonOf(first), "ip/p/p.ipc").value("state").toString(),
             QStringLiteral("proven"));
    QCOMPARE(proofOf(jsonOf(first), "ip/q/q.ipc").value("state").toString(),
             QStringLiteral("none"));
    QVERIFY2(first.exitCode == 1 && !first.err.contains("ip/p/p.ipc"), describe(first));

    {
        QFile f(init);
        // The module and the proof both rest on this file, so the change outdates both of them.
        QVERIFY(f.open(QIODevice::Append));
        f.write("0c\n");
    }
    // Brings the files of p up to date again. Without this step p itself would be stale and would
    // fail the report even without the gate, and the test could not tell the state of the proof
    // from that of the files.
    const IpgenRun regenerated = runIpgen({"regenerate", "ip/p/p.ipc", "--force", "--project",
                                           m_project}, m_dir->path());
    QVERIFY2(regenerated.exitCode == 0, describe(regenerated));

    // Without the gate the proofs are shown and do not fail the run.
    const IpgenRun text = runIpgen({"report", "--project", m_project}, m_dir->path());
    QVERIFY2(text.exitCode == 0, describe(text));
    // The heading is the first line of the output, so the rows that follow start after a line
    // break, which the patterns below count on.
    QVERIFY2(text.out.startsWith("instance\tdevice\tshape\tlanguage\trSDP\tDFF\tLUT\tMUX\t"
                                 "state\tproof\n"), describe(text));
    // [^\n]* cannot cross a line, so the state "current" and the stale proof are matched in the
    // one row of p.
    QVERIFY2(QRegularExpression(QStringLiteral("\nip/p/p\\.ipc\t[^\n]*\tcurrent\tproof stale: "
                                               "[^\n]*ip/p/p\\.v changed since the proof\n"))
                 .match(text.out).hasMatch(),
             describe(text));
    QVERIFY2(text.out.contains("\nip/q/q.ipc\t") && text.out.contains("\tcurrent\tno proof\n"),
             describe(text));
    QVERIFY2(!text.err.contains("error:"), describe(text));
    const QJsonObject doc = jsonOf(report());
    QCOMPARE(doc.value("ok").toBool(), true);
    QCOMPARE(doc.value("requireProofs").toBool(), false);
    // A stale proof keeps its old verdict: the state says whether it still applies, the verdict
    // what it found at the time.
    const QJsonObject stale = proofOf(doc, "ip/p/p.ipc");
    QCOMPARE(stale.value("state").toString(), QStringLiteral("stale"));
    QCOMPARE(stale.value("verdict").toString(), QStringLiteral("proven"));

    // With it: exit 1, each instance named with what to run.
    const QString page = m_dir->filePath(QStringLiteral("report.html"));
    // The text form together with a page, so one run serves both the error lines and the HTML.
    const IpgenRun gated = runIpgen({"report", "--project", m_project, "--require-proofs",
                                     "--html", page}, m_dir->path());
    QVERIFY2(gated.exitCode == 1, describe(gated));
    QVERIFY2(gated.err.contains("error: ip/p/p.ipc: proof stale: ")
                 && gated.err.contains("prove it again (ipgen verify ip/p/p.ipc)"),
             describe(gated));
    QVERIFY2(gated.err.contains("error: ip/q/q.ipc: no proof: ")
                 && gated.err.contains("prove it (ipgen verify ip/q/q.ipc)"),
             describe(gated));
    // The page is expected even though the gate failed the run, and it has to give the reasons.
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    for (const QString& s : {QStringLiteral("<th>Proof</th>"), QStringLiteral("proof stale: "),
                             QStringLiteral(">no proof</td>"),
                             QStringLiteral("ip/q/q.ipc: no proof: ")})
        QVERIFY2(html.contains(s), qPrintable(s));

    // Proven again, the gate passes.
    for (const char* ipc : {"ip/p/p.ipc", "ip/q/q.ipc"}) {
        // p gets a new proof for its changed files, q its first.
        const IpgenRun run = runIpgen({"verify", ipc}, m_dir->path());
        QVERIFY2(run.exitCode == 0, describe(run));
    }
    const IpgenRun passed = report({QStringLiteral("--require-proofs")});
    QVERIFY2(passed.exitCode == 0, describe(passed));
    QCOMPARE(jsonOf(passed).value("ok").toBool(), true);
}

// Uses the over-full pair of the earlier test, 12 blocks needed where 10 exist, so the page has an
// error to show and the expected text can be fixed as "over by 2".
void tst_Report::writesThePage()
{
    QVERIFY(create({QStringLiteral("big"), QStringLiteral("MX10-QN88-C6"),
                    {"DEPTH_A=2048", "WIDTH_A=64", "DEPTH_B=2048", "WIDTH_B=64"}}));
    QVERIFY(create({QStringLiteral("little"), QStringLiteral("MX10-QN88-C6"),
                    {"DEPTH_A=1024", "WIDTH_A=64", "DEPTH_B=1024", "WIDTH_B=64"}}));
    const QString page = m_dir->filePath(QStringLiteral("report.html"));
    const IpgenRun run = report({QStringLiteral("--html"), page});
    QCOMPARE(run.exitCode, 1);  // over-full, and the page still says why
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    for (const QString& s : {QStringLiteral("ip/big/big.ipc"), QStringLiteral("2048x64 / 2048x64"),
                             QStringLiteral("MX10-QN88-C6"), QStringLiteral("over by 2")})
        QVERIFY2(html.contains(s), qPrintable(s));
    // The document lists what was written, with the path in the platform's separators.
    QCOMPARE(jsonOf(run).value(QStringLiteral("written")).toArray(),
             QJsonArray{QDir::toNativeSeparators(page)});

    // A page that cannot be written fails the run and names it.
    const QString nowhere = m_dir->filePath(QStringLiteral("no/such/dir/report.html"));
    // The device is still over-full, so exit code 1 would come anyway; the message is what shows
    // that the page failed. The folder is missing and is not to be created.
    const IpgenRun failed = report({QStringLiteral("--html"), nowhere});
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains(QStringLiteral("%1: cannot write the report").arg(nowhere)),
             describe(failed));
}

// Each row is a page path relative to the project's folder, which --html must refuse, or accept
// where named is empty. notes in named are parts of the message, so a shorter one such as "the
// module" also fits longer wordings.
void tst_Report::pageOverAFileOfTheProjectIsRefused_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("link");    // where set, page is a symbolic link to this
    QTest::addColumn<QString>("named");   // what the refusal says the page is; empty: written

    QTest::newRow("project file") << "design.ipproj" << "" << "the project file";
    // Two steps up from ip/r is the project's folder again, so this is the project file under
    // another spelling; comparing the path texts would not find it.
    QTest::newRow("project file, spelt otherwise") << "ip/r/../../design.ipproj" << ""
                                                   << "the project file";
    QTest::newRow("instance file") << "ip/r/./r.ipc" << "" << "the instance file";
    QTest::newRow("mod file") << "ip/r/r.mod" << "" << "the mod file";
    // The longer wording sets the module apart from "the module's template" and "the module's data
    // file" in the rows below.
    QTest::newRow("module") << "ip/r/r.v" << "" << "the module of the instance";
    QTest::newRow("module in the other language") << "ip/r/r.vhd" << "" << "the module";
    QTest::newRow("template") << "ip/r/r_tmp.v" << "" << "the module's template";
    QTest::newRow("data file") << "ip/r/r.v.memh" << "" << "the module's data file";
    QTest::newRow("file list") << "ip/r/r.f" << "" << "the file list";
    QTest::newRow("core file") << "ip/r/r.core" << "" << "the FuseSoC core file";
    QTest::newRow("datasheet") << "ip/r/r.html" << "" << "the datasheet";
    // The file does not exist when the report runs, so the refusal has to go by the name that a
    // later command would write to.
    QTest::newRow("test bench, not there yet") << "ip/r/r_tb.v" << "" << "the test bench";
    QTest::newRow("proof record, not there yet") << "ip/r/r.verify.json" << ""
                                                 << "the proof record";
    QTest::newRow("initialization file") << "ip/init.mi" << "" << "the initialization file";
    QTest::newRow("a file the project lists") << "top.v" << "" << "a file the project lists";
    QTest::newRow("link to the module") << "page.html" << "ip/r/r.v" << "the module";
    // page.html leads to again.html, and that to design.ipproj: following one link is not enough.
    QTest::newRow("link to a link to the project") << "page.html" << "again.html"
                                                   << "the project file";
    // The link's target does not exist. Writing through the link would create it as a proof
    // record.
    QTest::newRow("link to a proof record not there") << "page.html" << "ip/r/r.verify.json"
                                                      << "the proof record";
    // alias is a link to ip/r, so here a folder in the path is the link and not the file at its
    // end.
    QTest::newRow("folder linked") << "alias/r.mod" << "" << "the mod file";
    // The counterpart: r.v beside the project file has the module's file name but lies in another
    // folder, so the page is written.
    QTest::newRow("a name of the instance in another folder") << "r.v" << "" << "";
}

// Sets up one project that serves all the rows: an instance with its files, a listed top.v, an
// init file and the links. It then checks that a refused page leaves the whole folder as it was.
void tst_Report::pageOverAFileOfTheProjectIsRefused()
{
    QFETCH(QString, page);
    QFETCH(QString, link);
    QFETCH(QString, named);
    QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(QStringLiteral("ip")));
    {
        QFile f(dir.filePath(QStringLiteral("ip/init.mi")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#format=hex\n0a\n0b\n");
    }
    // MEM_FILE is relative to ip/r, so ../init.mi is the ip/init.mi written above.
    QVERIFY(create({QStringLiteral("r"), QStringLiteral("MX40-CS256-C6"),
                    {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8", "MEM_FILE=../init.mi",
                     "DIMENSION_MATCH=65", "LANG=0"}}));
    {
        QFile f(dir.filePath(QStringLiteral("top.v")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("module top; endmodule\n");
    }
    const IpgenRun added = runIpgen({"project", "--project", m_project, "--add", "top.v"},
                                    m_dir->path());
    QVERIFY2(added.exitCode == 0, describe(added));
    // The link targets are relative to the folder that holds the link, here the project's folder.
    QVERIFY(QFile::link(QStringLiteral("ip/r"), dir.filePath(QStringLiteral("alias"))));
    QVERIFY(QFile::link(QStringLiteral("design.ipproj"), dir.filePath(QStringLiteral("again.html"))));
    // In these rows the page path itself is the link, made with the target the row gives.
    if (!link.isEmpty())
        QVERIFY(QFile::link(link, dir.filePath(page)));
    // Makes sure the row for the data file is about a file that exists.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("ip/r/r.v.memh"))));
    // Taken after all the setup and right before the report, so any difference found later comes
    // from the report run.
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    const IpgenRun run = report({QStringLiteral("--html"), page});
    // The one accepted case ends here: the page must have content, and the checks for a refusal do
    // not apply.
    if (named.isEmpty()) {
        QVERIFY2(run.exitCode == 0, describe(run));
        QVERIFY(QFile(dir.filePath(page)).size() > 0);
        return;
    }
    QVERIFY2(run.exitCode == 1, describe(run));
    // The message repeats the path as it was given on the command line, not the file it leads to.
    QVERIFY2(run.err.contains(QStringLiteral("error: --html %1: not written: it is %2")
                                  .arg(page, named)),
             describe(run));
    // The status also shows that a document did arrive, which gives the absence of "written" on
    // the next line its meaning.
    QCOMPARE(jsonOf(run).value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    QVERIFY(!jsonOf(run).contains(QStringLiteral("written")));
    // Covers more than the page: a file written through a link or a temporary file left behind
    // would also make the snapshots differ.
    QCOMPARE(snapshot(m_dir->path()), before);
    // The project is still one.
    const IpgenRun listed = runIpgen({"project", "--project", m_project}, m_dir->path());
    QVERIFY2(listed.exitCode == 0, describe(listed));
}

// An instance its core refuses has no usage: its device is not said to fit,
// in the text, the document and the page.
void tst_Report::unknownUsageLeavesTheFitUnknown()
{
    const QStringList small{"DEPTH_A=1024", "WIDTH_A=8", "DEPTH_B=1024", "WIDTH_B=8"};
    // a and b share a device, so one known and one unknown usage meet there; c is alone on another
    // device, which must not be affected.
    QVERIFY(create({QStringLiteral("a"), QStringLiteral("MX10-QN88-C6"), small}));
    QVERIFY(create({QStringLiteral("b"), QStringLiteral("MX10-QN88-C6"), small}));
    QVERIFY(create({QStringLiteral("c"), QStringLiteral("MX40-CS256-C6"), small}));
    {
        // Changes the version in the instance file of b, which makes the report call it
        // unreadable. The change reaches the disk when the block ends.
        QSettings ipc(m_dir->filePath(QStringLiteral("ip/b/b.ipc")), QSettings::IniFormat);
        ipc.setValue(QStringLiteral("version"), QStringLiteral("2.0"));
    }
    const QString page = m_dir->filePath(QStringLiteral("report.html"));
    const IpgenRun run = report({QStringLiteral("--html"), page});
    QVERIFY2(run.exitCode == 1, describe(run));
    const QJsonObject doc = jsonOf(run);
    QCOMPARE(entryOf(doc, QStringLiteral("instance"), QStringLiteral("ip/b/b.ipc"))
                 .value(QStringLiteral("state")).toString(), QStringLiteral("unreadable"));
    const QJsonObject mx10 = entryOf(doc, QStringLiteral("id"), QStringLiteral("MX10-QN88-C6"));
    // The default of true makes the check fail when "fits" is absent; a plain toBool() would take
    // that for false. The -1 given for "over" below does the same for a missing number.
    QCOMPARE(mx10.value(QStringLiteral("fits")).toBool(true), false);
    QCOMPARE(mx10.value(QStringLiteral("uncounted")).toInt(), 1);
    QCOMPARE(mx10.value(QStringLiteral("over")).toInt(-1), 0);
    QVERIFY2(run.err.contains(QStringLiteral("error: MX10-QN88-C6: cannot tell whether the RAMs "
                                             "fit: the usage of 1 instance is not known")),
             describe(run));
    // Not knowing is a different error from being over the limit, and the two must not appear
    // together for this project.
    QVERIFY2(!run.err.contains(QStringLiteral("do not fit")), describe(run));

    const IpgenRun text = runIpgen({"report", "--project", m_project}, m_dir->path());
    QCOMPARE(text.exitCode, 1);
    // b still counts as one of the 2 instances although its usage is left out of the figures, and
    // the line says so.
    QVERIFY2(QRegularExpression(QStringLiteral("\ndevice MX10-QN88-C6 \\(MX10, Meridian\\): 2 "
                                               "instances, [^\n]*: unknown: 1 instance of "
                                               "unknown usage not counted\n"))
                 .match(text.out).hasMatch(),
             describe(text));
    // The other device has all its usage known and still gets a plain "fits".
    QVERIFY2(QRegularExpression(QStringLiteral("\ndevice MX40-CS256-C6 \\(MX40, Meridian\\): 1 "
                                               "instance, [^\n]*: fits\n"))
                 .match(text.out).hasMatch(),
             describe(text));
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll()).contains(
        QStringLiteral("unknown: 1 instance of unknown usage not counted")));
}

// An initialization file named through ".." outside the instance's folder:
// the stale module and the stale proof name it cleaned, relative to the
// project's folder.
void tst_Report::messagesNameCleanProjectPaths()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("ip")));
    const QString init = m_dir->filePath(QStringLiteral("ip/shared.mi"));
    {
        QFile f(init);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#format=hex\n0a\n0b\n");
    }
    // From ip/c, ../shared.mi is ip/shared.mi; the messages have to give that and not
    // ip/c/../shared.mi.
    QVERIFY(create({QStringLiteral("c"), QStringLiteral("MX40-CS256-C6"),
                    {"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8",
                     "MEM_FILE=../shared.mi", "DIMENSION_MATCH=65"}}));
    const IpgenRun proven = runIpgen({"verify", "ip/c/c.ipc"}, m_dir->path());
    QVERIFY2(proven.exitCode == 0, describe(proven));
    {
        // Unlike in proofStates(), nothing is regenerated after the change, so the module and the
        // proof are out of date at once and each gets its own error line.
        QFile f(init);
        QVERIFY(f.open(QIODevice::Append));
        f.write("0c\n");
    }
    // The gate is needed here for the stale proof to be reported as an error as well.
    const IpgenRun run = report({QStringLiteral("--require-proofs")});
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("error: ip/c/c.ipc: stale: ip/shared.mi: the "
                                             "initialization file changed after the module "
                                             "ip/c/c.v was generated from it")),
             describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("error: ip/c/c.ipc: proof stale: ip/shared.mi "
                                             "changed since the proof")),
             describe(run));
    const QJsonObject c = entryOf(jsonOf(run), QStringLiteral("instance"),
                                  QStringLiteral("ip/c/c.ipc"));
    // The document gives the same reason as the error line, without the "proof stale: " in front.
    QCOMPARE(c.value(QStringLiteral("proof")).toObject().value(QStringLiteral("why")).toString(),
             QStringLiteral("ip/shared.mi changed since the proof"));
}

void tst_Report::newProject()
{
    // init() made one: an empty project that every command reads.
    QFile f(m_project);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray made = f.readAll();
    // Closed each time because the same QFile is opened again after the commands have run.
    f.close();
    QCOMPARE(QJsonDocument::fromJson(made).object().value(QStringLiteral("files")).toArray(),
             QJsonArray());
    const IpgenRun listed = runIpgen({QStringLiteral("project"), QStringLiteral("--project"),
                                      m_project, QStringLiteral("--json")});
    QVERIFY2(listed.exitCode == 0, describe(listed));

    // Never over a project that exists, which keeps its content.
    QVERIFY(create({QStringLiteral("a"), QStringLiteral("MX40-CS256-C6"), {}}));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray filled = f.readAll();
    f.close();
    const IpgenRun again = runIpgen({QStringLiteral("project"), QStringLiteral("--new"), m_project});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("a file of that name exists already")),
             describe(again));
    // Compared byte by byte with the content before the refused --new.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), filled);
    f.close();

    // --new makes an empty project: files are added afterwards.
    const IpgenRun combined = runIpgen({QStringLiteral("project"), QStringLiteral("--new"),
                                        m_dir->filePath(QStringLiteral("x.ipproj")),
                                        QStringLiteral("--add"), QStringLiteral("a.v")});
    // Exit 2 sets this combination of options apart from the exit 1 of a name already taken, and
    // no project may be left behind.
    QCOMPARE(combined.exitCode, 2);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x.ipproj"))));
}

// Rows are command lines without --project; the test adds that option with the missing path at the
// end.
void tst_Report::missingProjectSaysHowToMakeOne_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("create") << QStringList{"create", "--dir", "ip/a", "--device", "MX40-CS256-C6",
                                           "--set", "READ=1"};
    QTest::newRow("regenerate --all") << QStringList{"regenerate", "--all", "--force"};
    QTest::newRow("report") << QStringList{"report"};
    QTest::newRow("project") << QStringList{"project"};
}

void tst_Report::missingProjectSaysHowToMakeOne()
{
    QFETCH(QStringList, args);
    const QString missing = m_dir->filePath(QStringLiteral("missing.ipproj"));
    // args is a local copy fetched for this row, so appending to it does not change the test data.
    const IpgenRun run = runIpgen(args << QStringLiteral("--project") << missing, m_dir->path());
    QVERIFY2(run.exitCode == 1, describe(run));
    // %1 stands twice in the text, and one arg() fills in both: the path that failed and the
    // command that would make it.
    QVERIFY2(run.err.contains(QStringLiteral("%1: cannot open the project: no such file; make one "
                                             "with 'ipgen project --new %1'").arg(missing)),
             describe(run));
    // Neither the project nor the ip folder may appear: in the create row the missing project has
    // to stop the command before it makes the instance's folder.
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("ip"))));
}

// Needs no display: the macro sets up a QCoreApplication. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Report)
#include "tst_report.moc"
