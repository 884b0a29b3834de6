// Every kind of JSON document ipgen prints, success and failure, validated
// against the schema it names (docs/schemas) by python3-jsonschema.

#include "ipgenprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// Runs ipgen with --json through a chain of commands on one temporary project, then has a Python
// script check what was printed. Each row of documents_data passes through documents(), which
// compares the exit status and the schema name and stores the raw output; everyDocumentIsValid()
// later hands all stored files to validate(). The rows build on each other's files and the
// validation needs the rows' results, so the order of rows and slots matters, and a row run alone
// may fail. The last test feeds hand-written faulty documents to the same validate(), to show that
// it can refuse.
class tst_JsonDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documents_data();
    void documents();
    void everyDocumentIsValid();
    void validatorRefusesAWrongDocument_data();
    void validatorRefusesAWrongDocument();

private:
    // Runs validate.py on the files; its exit status and output.
    int validate(const QStringList& files, QString* output);

    QTemporaryDir m_dir;
    QStringList m_files;  // the documents written so far
    // The schema names seen so far. It is a set because many rows print the same kind of document.
    QSet<QString> m_schemas;
};

void tst_JsonDocuments::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QFile does not create missing directories, so documents() could not store anything without
    // this one.
    QDir(m_dir.path()).mkpath(QStringLiteral("docs"));
    // One instance with an initialization file, in a project.
    QFile init(m_dir.filePath(QStringLiteral("init.mi")));
    QVERIFY(init.open(QIODevice::WriteOnly));
    init.write("#format=hex\n01\n02\n");
    // Closing writes the buffered text to disk, where the ipgen processes started later read it.
    init.close();
    // Run in m_dir, so the relative design.ipproj lands there; the rows below name it the same way
    // and run in the same directory.
    const IpgenRun made = runIpgen({"project", "--new", "design.ipproj"}, m_dir.path());
    QVERIFY2(made.exitCode == 0, describe(made));
}

void tst_JsonDocuments::documents_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("schema");

    // Shared by two rows. The first makes ram.ipc and adds it to the project; the second repeats
    // the same arguments and must fail, as the instance exists by then and --force is not given.
    const QStringList create{"create", "--dir", ".", "--device", "MX40-CS256-C6", "--name", "ram",
                             "--project", "design.ipproj", "--set", "DEPTH_A=16", "--set",
                             "WIDTH_A=8", "--set", "DEPTH_B=16", "--set", "WIDTH_B=8", "--set",
                             "MEM_FILE=init.mi", "--set", "DIMENSION_MATCH=65", "--json"};
    // In order: later rows use the instance the first create makes.
    QTest::newRow("version") << QStringList{"--version", "--json"} << 0 << "rsdp.version";
    // No command is recognised here, so the document is of the general usage kind. The next row
    // has a command, and its usage error is reported in that command's own schema.
    QTest::newRow("usage, no command") << QStringList{"--frobnicate", "--json"} << 2 << "rsdp.usage";
    QTest::newRow("usage of list") << QStringList{"list", "--cycles", "3", "--json"} << 2
                                   << "rsdp.list";
    QTest::newRow("list") << QStringList{"list", "--json"} << 0 << "rsdp.list";
    QTest::newRow("devices") << QStringList{"devices", "--json"} << 0 << "rsdp.devices";
    QTest::newRow("create") << create << 0 << "rsdp.create";
    QTest::newRow("create over it") << create << 1 << "rsdp.create";
    QTest::newRow("regenerate") << QStringList{"regenerate", "ram.ipc", "--force", "--json"} << 0
                                << "rsdp.regenerate";
    QTest::newRow("regenerate, not forced") << QStringList{"regenerate", "ram.ipc", "--json"} << 1
                                            << "rsdp.regenerate";
    QTest::newRow("regenerate --all")
        << QStringList{"regenerate", "--project", "design.ipproj", "--all", "--force", "--json"}
        << 0 << "rsdp.regenerate";
    // A value that --set refuses counts as a wrong command line, hence status 2 and not 1.
    QTest::newRow("regenerate, bad --set")
        << QStringList{"regenerate", "ram.ipc", "--force", "--set", "READ=7", "--json"} << 2
        << "rsdp.regenerate";
    QTest::newRow("estimate") << QStringList{"estimate", "--all-devices", "--set", "DEPTH_A=1024",
                                             "--set", "DEPTH_B=1024", "--json"}
                              << 0 << "rsdp.estimate";
    // 65536 words of 32 bits are 2,097,152 bits, expected to be too much for this device. Status 1
    // must still come with a complete estimate document.
    QTest::newRow("estimate, fits none")
        << QStringList{"estimate", "--device", "MX10-QN88-C6", "--set", "DEPTH_A=65536", "--set",
                       "WIDTH_A=32", "--set", "DEPTH_B=65536", "--set", "WIDTH_B=32", "--json"}
        << 1 << "rsdp.estimate";
    QTest::newRow("testbench") << QStringList{"testbench", "ram.ipc", "--json"} << 0
                               << "rsdp.testbench";
    // The same command as the row before: the bench is already there and unchanged, which is a
    // success.
    QTest::newRow("testbench, up to date") << QStringList{"testbench", "ram.ipc", "--json"} << 0
                                           << "rsdp.testbench";
    // Another seed would give a different bench. Without --force the existing one is kept, and
    // that is a failure.
    QTest::newRow("testbench, kept")
        << QStringList{"testbench", "ram.ipc", "--seed", "5", "--json"} << 1 << "rsdp.testbench";
    QTest::newRow("project") << QStringList{"project", "--project", "design.ipproj", "--json"} << 0
                             << "rsdp.project";
    // Besides its own document, this leaves the empty project that "verify --all, empty project"
    // uses further down.
    QTest::newRow("project --new") << QStringList{"project", "--new", "other.ipproj", "--json"} << 0
                                   << "rsdp.project";
    QTest::newRow("project --new, exists")
        << QStringList{"project", "--new", "other.ipproj", "--json"} << 1 << "rsdp.project";
    QTest::newRow("verify") << QStringList{"verify", "ram.ipc", "--json"} << 0 << "rsdp.verify";
    const QStringList project{"--project", "design.ipproj", "--all", "--json"};
    QTest::newRow("verify --all, unchanged") << (QStringList{"verify"} + project) << 0
                                             << "rsdp.verify";
    QTest::newRow("verify --all --force") << (QStringList{"verify", "--force"} + project) << 0
                                          << "rsdp.verify";
    // Shard 9 of 2 does not exist, so this is a usage error even though the project itself is
    // fine.
    QTest::newRow("verify, usage") << (QStringList{"verify", "--shard", "9/2"} + project) << 2
                                   << "rsdp.verify";
    QTest::newRow("verify --all, empty project")
        << QStringList{"verify", "--project", "other.ipproj", "--all", "--json"} << 0
        << "rsdp.verify";
    QTest::newRow("testbench --all --force") << (QStringList{"testbench", "--force"} + project)
                                             << 0 << "rsdp.testbench";
    QTest::newRow("testbench --all, up to date") << (QStringList{"testbench"} + project) << 0
                                                 << "rsdp.testbench";
    // The forced row above wrote the benches with the default seed, so seed 5 differs again and
    // the bench is kept.
    QTest::newRow("testbench --all, kept")
        << (QStringList{"testbench", "--seed", "5"} + project) << 1 << "rsdp.testbench";
    QTest::newRow("testbench, usage") << (QStringList{"testbench", "--shard", "9/2"} + project)
                                      << 2 << "rsdp.testbench";
    // The project holds one instance, so with two shards the second has nothing to do. That is a
    // success, unlike the impossible 9/2.
    QTest::newRow("testbench --all, empty shard")
        << (QStringList{"testbench", "--shard", "2/2"} + project) << 0 << "rsdp.testbench";
    QTest::newRow("report") << QStringList{"report", "--project", "design.ipproj", "--json",
                                           "--html", "report.html"}
                            << 0 << "rsdp.report";
    // Succeeds only because the verify rows above have left a proof for the instance.
    QTest::newRow("report, proven") << QStringList{"report", "--project", "design.ipproj",
                                                   "--json", "--require-proofs"}
                                    << 0 << "rsdp.report";
    // The initialization file changes: the instance is stale from here on.
    QTest::newRow("report, stale") << QStringList{"report", "--project", "design.ipproj", "--json"}
                                   << 1 << "rsdp.report";
    // Runs after init.mi has changed, so the proof made earlier no longer counts.
    QTest::newRow("report, proof stale") << QStringList{"report", "--project", "design.ipproj",
                                                        "--json", "--require-proofs"}
                                         << 1 << "rsdp.report";
    QTest::newRow("verify, stale") << QStringList{"verify", "ram.ipc", "--json"} << 1
                                   << "rsdp.verify";
    QTest::newRow("verify --all, stale")
        << QStringList{"verify", "--project", "design.ipproj", "--all", "--json"} << 1
        << "rsdp.verify";
}

void tst_JsonDocuments::documents()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, schema);
    // The row's name triggers the change, so renaming the row means changing this line too.
    // Otherwise init.mi stays as it was, and the rows that expect status 1 for a stale instance
    // fail.
    if (QByteArray(QTest::currentDataTag()) == "report, stale") {
        QFile init(m_dir.filePath(QStringLiteral("init.mi")));
        // Appending keeps the words 01 and 02 and adds a third. The file is closed at the end of
        // this block, before ipgen reads it.
        QVERIFY(init.open(QIODevice::Append));
        init.write("03\n");
    }
    const IpgenRun run = runIpgen(args, m_dir.path());
    QVERIFY2(run.exitCode == exitCode, describe(run));
    QJsonParseError error;
    // The whole output has to be one JSON document: a stray line before or after it is a parse
    // error. Anything but an object gives an empty object here, which then fails the schema
    // comparison.
    const QJsonObject doc = QJsonDocument::fromJson(run.outBytes, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, describe(run));
    QCOMPARE(doc.value(QStringLiteral("schema")).toString(), schema);
    // Files are numbered by the documents stored so far: 0.json, then 1.json. A row that fails
    // earlier returns before it is added, so it leaves no gap.
    const QString file = m_dir.filePath(QStringLiteral("docs/%1.json").arg(m_files.size()));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The bytes are stored as printed and not as re-encoded from the parsed object, so the script
    // judges exactly what ipgen wrote.
    out.write(run.outBytes);
    m_files << file;
    m_schemas << schema;
}

// Gives the script's own exit status, or -1 when it did not start, ran too long or crashed, so
// callers can tell a refusal from a broken run. The output is filled in on each path.
int tst_JsonDocuments::validate(const QStringList& files, QString* output)
{
    QProcess p;
    // Puts error output, such as a Python traceback, into the same text that the callers search
    // and print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PYTHON3_EXE),
            QStringList{QStringLiteral(RSDP_SOURCE_DIR "/tests/schemas/validate.py"),
                        QStringLiteral(RSDP_SOURCE_DIR "/docs/schemas")}
                + files);
    // Also false when Python could not be started. The second wait lets a killed process end
    // before the QProcess object is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        *output = QStringLiteral("validate.py did not finish");
        return -1;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    // The exit code has a meaning only after a normal exit.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void tst_JsonDocuments::everyDocumentIsValid()
{
    // A schema file for each kind, and a document of each.
    const QStringList schemaFiles =
        QDir(QStringLiteral(RSDP_SOURCE_DIR "/docs/schemas")).entryList({"rsdp.*.json"});
    for (const QString& f : schemaFiles) {
        // Cuts off ".json": rsdp.list.json becomes rsdp.list, the form in which documents name
        // their schema.
        const QString name = f.chopped(5);
        // rsdp.common is exempt, as no document here names it as its schema. A new schema file
        // without a row in documents_data fails below.
        if (name != QLatin1String("rsdp.common"))
            QVERIFY2(m_schemas.contains(name), qPrintable(name + " has no document here"));
    }
    QVERIFY(!m_files.isEmpty());
    QString output;
    const int status = validate(m_files, &output);
    QVERIFY2(status == 0, qPrintable(output));
    // Exit status 0 alone could hide skipped files, so the count in the script's output must equal
    // the number of files passed.
    QVERIFY2(output.contains(QStringLiteral("validated %1 documents").arg(m_files.size())),
             qPrintable(output));
}

void tst_JsonDocuments::validatorRefusesAWrongDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("fault");
    // Header fields shared by several documents below, spliced between raw string literals, so
    // that a missing header is not what gets them refused.
    const QByteArray stamp = R"("schema_version": 1, "generator": {"name": "ipgen", "version": "1"})";
    QTest::newRow("no schema named") << QByteArray(R"({"command": "list"})") << "names no known schema";
    QTest::newRow("another version")
        << QByteArray(R"({"schema": "rsdp.version", "schema_version": 2, "generator": {"name": "ipgen", "version": "1"}, "name": "ipgen", "version": "1", "qt": "5"})")
        << "schema_version";
    // The figures contradict the verdict: 12 used of a capacity of 10 is 2 over, yet "fits" is
    // true. The script must point at the first device.
    QTest::newRow("device over, said to fit")
        << QByteArray(R"({"schema": "rsdp.report", )" + stamp + R"(, "command": "report", "exitCode": 0, "status": "ok", "meaning": "m", "messages": [], "project": "p", "ok": true, "instances": [], "devices": [{"id": "MX10", "instances": 2, "usage": {"rSDP": 12, "DFF": 0, "LUT": 0, "MUX": 0}, "known": true, "fits": true, "device": "MX10", "family": "M", "capacity": 10, "over": 2}]})")
        << "devices/0";
    QTest::newRow("failed proof without a reason")
        << QByteArray(R"({"schema": "rsdp.verify", )" + stamp + R"(, "instance": "ram.ipc", "status": "failed"})")
        << "reason";
    // The device is said to fit, but no usage or capacity backs it up.
    QTest::newRow("estimate without figures")
        << QByteArray(R"({"schema": "rsdp.estimate", )" + stamp + R"(, "command": "estimate", "exitCode": 0, "status": "ok", "meaning": "m", "messages": [], "configuration": {}, "devices": [{"id": "a", "device": "b", "family": "c", "fits": true}]})")
        << "devices/0";
}

void tst_JsonDocuments::validatorRefusesAWrongDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, fault);
    const QString file = m_dir.filePath(QStringLiteral("wrong.json"));
    QFile out(file);
    // Each row reuses wrong.json, so the previous text is truncated. The file stays out of
    // m_files, so it is never counted among ipgen's own documents.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(document);
    // Needed before validate() starts, as the script would otherwise find text still held in the
    // buffer missing.
    out.close();
    QString output;
    // Exactly 1 is required, so a crash or timeout, reported as -1, does not pass for a refusal.
    // Python also exits with 1 on an uncaught exception, which is why the expected fault is looked
    // for in the output as well.
    QCOMPARE(validate({file}, &output), 1);
    QVERIFY2(output.contains(fault), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_JsonDocuments)
#include "tst_jsondocuments.moc"
