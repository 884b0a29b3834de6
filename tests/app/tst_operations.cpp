// The operations layer's report: a child's --json document read back into an
// OperationReport gives the document again, and an operation run in this
// process reports what the same request run by a child ipgen reports.
#include "ipgenprocess.h"

#include "createcommand.h"
#include "operationrun.h"
#include "operationreport.h"
#include "regenerate.h"
#include "requests.h"
#include "testbenchcommand.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace IPGen;

namespace {

QJsonObject document(const IpgenRun& run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.outBytes, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object()
                                                                     : QJsonObject();
}

// Keeps what an in-process run tells.
struct Capture : OperationObserver {
    QList<OperationMessage> messages;
    OperationReport report;
    int finishedCount = 0;

    void message(const OperationMessage& m) override { messages << m; }
    void finished(const OperationReport& r) override
    {
        report = r;
        ++finishedCount;
    }
};

CommonOptions common()
{
    CommonOptions options;
    options.pluginDir = QStringLiteral(RSDP_PLUGIN_DIR);
    return options;
}

} // namespace

class tst_Operations : public QObject
{
    Q_OBJECT
private slots:
    void childDocumentReadsBack_data();
    void childDocumentReadsBack();
    void inProcessIsChild_data();
    void inProcessIsChild();
};

// Each shape of document, from the real binary: read back and written again,
// it is the same document; messages on standard error only (verify) come in
// as the report's messages.
void tst_Operations::childDocumentReadsBack_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // an error message the report must hold
    QTest::newRow("regenerate") << QStringList{"regenerate", "IPC", "--force", "--json"} << 0
                                << QString();
    QTest::newRow("regenerate refused")
        << QStringList{"regenerate", "IPC", "--set", "NO_SUCH_KEY=1", "--json"} << 2 << "NO_SUCH_KEY";
    // The Verilog files that VHDL no longer makes are the document's "removed".
    QTest::newRow("regenerate to another language")
        << QStringList{"regenerate", "IPC", "--force", "--set", "LANG=1", "--json"} << 0
        << QString();
    QTest::newRow("testbench") << QStringList{"testbench", "IPC", "--force", "--json"} << 0
                               << QString();
    QTest::newRow("verify without instance")
        << QStringList{"verify", "DIR/missing.ipc", "--json"} << 1 << "missing.ipc";
    QTest::newRow("estimate")
        << QStringList{"estimate", "--device", "MX40-CS256-C6", "--set", "DEPTH_A=1024",
                       "--set", "WIDTH_A=8", "--set", "DEPTH_B=256", "--set", "WIDTH_B=32", "--json"}
        << 0 << QString();
    QTest::newRow("estimate that does not fit")
        << QStringList{"estimate", "--device", "MX40-CS256-C6", "--set", "DEPTH_A=64", "--json"}
        << 1 << "does not fit";
    QTest::newRow("wrong command line") << QStringList{"testbench", "--json", "--cycles", "0", "IPC"}
                                        << 2 << "--cycles";
}

void tst_Operations::childDocumentReadsBack()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir.path());
    QVERIFY(!ipc.isEmpty());
    QVERIFY(runIpgen({"regenerate", ipc, "--force", "--plugins", RSDP_PLUGIN_DIR}).exitCode == 0);
    arguments.replaceInStrings(QStringLiteral("IPC"), ipc);
    arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
    const IpgenRun run = runIpgen(arguments + QStringList{"--plugins", RSDP_PLUGIN_DIR}, dir.path());
    QVERIFY2(!run.crashed && run.exitCode == exitCode, describe(run));
    const QJsonObject doc = document(run);
    QVERIFY2(!doc.isEmpty(), describe(run));

    const OperationReport report = OperationReport::fromJson(doc, run.exitCode, run.err.toLocal8Bit());
    QCOMPARE(report.toJson(), doc);
    QCOMPARE(report.exitCode, run.exitCode);
    QCOMPARE(report.command, arguments.first());
    if (!error.isEmpty())
        QVERIFY2(report.errors().join('\n').contains(error), describe(run));
    else
        QVERIFY2(report.errors().isEmpty(), describe(run));
    // What create and regenerate removed is listed, and gone.
    QCOMPARE(report.hasRemoved, report.command == QLatin1String("regenerate"));
    const bool removes = arguments.contains(QStringLiteral("LANG=1"));
    QVERIFY2(report.removed.isEmpty() != removes, describe(run));
    for (const QString& f : report.removed) {
        QVERIFY2(f.endsWith(QLatin1String(".v")), qPrintable(f));
        QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
    }
}

// The same request, run here and by a child ipgen, yields the same report.
void tst_Operations::inProcessIsChild_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("set"); // a --set of the run; empty: none
    QTest::newRow("testbench") << "testbench" << QString();
    QTest::newRow("create") << "create" << "READ=0";
    QTest::newRow("regenerate") << "regenerate" << QString();
    QTest::newRow("regenerate with a change") << "regenerate" << "READ=0";
    QTest::newRow("regenerate refused") << "regenerate" << "NO_SUCH_KEY=1";
    QTest::newRow("estimate") << "estimate" << "1024x8 / 256x32";
    QTest::newRow("estimate on every device") << "estimate" << QString();
    QTest::newRow("project, new") << "project" << QString();
}

void tst_Operations::inProcessIsChild()
{
    QFETCH(QString, command);
    QFETCH(QString, set);
    QTemporaryDir dir;
    const QString ipc = QDir::cleanPath(copyExample(QStringLiteral("rsdp_typical"), dir.path()));
    QVERIFY(!ipc.isEmpty());
    // The instance's files first, so that both runs start from the same ones.
    QVERIFY(runIpgen({"regenerate", ipc, "--force", "--plugins", RSDP_PLUGIN_DIR}).exitCode == 0);

    Capture here;
    QStringList arguments;
    int exitCode = -1;
    if (command == QLatin1String("create")) {
        // A new directory, made by the run and removed again before the child's.
        CreateRequest request;
        request.common = common();
        request.dir = dir.filePath(QStringLiteral("new"));
        request.device = QStringLiteral("MX40-CS256-C6");
        request.changes = ScriptedChanges::fromSets({set});
        exitCode = runScriptedCreate(request, here);
        arguments = request.arguments();
        QVERIFY(QDir(request.dir).removeRecursively());
        set.clear();
    } else if (command == QLatin1String("estimate")) {
        EstimateRequest request;
        request.common = common();
        if (!set.isEmpty()) {
            request.device = QStringLiteral("MX40-CS256-C6");
            request.changes = ScriptedChanges::fromSets(
                {"DEPTH_A=1024", "WIDTH_A=8", "DEPTH_B=256", "WIDTH_B=32"});
        }
        exitCode = runOperation(request, here);
        arguments = request.arguments();
        set.clear();
    } else if (command == QLatin1String("project")) {
        // Made here, then removed again before the child makes it.
        ProjectRequest request;
        request.common = common();
        request.newProject = dir.filePath(QStringLiteral("new.ipproj"));
        exitCode = runOperation(request, here);
        arguments = request.arguments();
        QVERIFY(QFile::remove(request.newProject));
    } else if (command == QLatin1String("testbench")) {
        TestbenchRequest request;
        request.common = common();
        request.file = ipc;
        request.force = true;
        exitCode = runTestbench(request, here);
        arguments = request.arguments();
    } else {
        RegenerateRequest request;
        request.common = common();
        request.file = ipc;
        request.force = true;
        if (!set.isEmpty())
            request.changes = ScriptedChanges::fromSets({set});
        exitCode = runRegenerate(request, here);
        arguments = request.arguments();
    }
    QCOMPARE(here.finishedCount, 1);
    QCOMPARE(here.report.exitCode, exitCode);
    QCOMPARE(exitCode, set.startsWith(QLatin1String("NO_SUCH")) ? 2 : 0);

    const IpgenRun run = runIpgen(arguments, dir.path());
    QVERIFY2(!run.crashed, describe(run));
    const OperationReport child =
        OperationReport::fromJson(document(run), run.exitCode, run.err.toLocal8Bit());
    QCOMPARE(child.exitCode, exitCode);
    QCOMPARE(QJsonDocument(here.report.toJson()).toJson(), QJsonDocument(child.toJson()).toJson());
    // What the observer heard as it came is what the report holds.
    QCOMPARE(here.messages.size(), here.report.messages.size());
}

QTEST_MAIN(tst_Operations)
#include "tst_operations.moc"
