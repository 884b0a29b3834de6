// The writers of the flow files on their own: which names a file list can
// hold, a core file whose every text survives YAML, the page's escaping, and a
// timing diagram whose stimulus keeps clear of what the module leaves undefined.

#include "flow/corefile.h"
#include "flow/filelist.h"
#include "flow/htmltext.h"
#include "flow/timingdiagram.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Calls the flow writers directly and judges what they return, without the rest of the program
// around them. A slot whose name ends in _data fills a table, and Qt Test runs the slot of the
// same name once for each row. The core file is judged by an outside YAML parser, the HTML text by
// an exact string, and the timing diagram by walking its steps. The slots share no members, so
// each can run alone or in any order.
class TestFlowWriters : public QObject
{
    Q_OBJECT

private slots:
    void fileListNames_data();
    void fileListNames();
    void coreFileKeepsEveryText();
    void htmlTextEscapes();
    void diagramKeepsClearOfUndefined_data();
    void diagramKeepsClearOfUndefined();
};

void TestFlowWriters::fileListNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("plain") << QByteArray("ram_1k.v") << true;
    QTest::newRow("dots and dashes") << QByteArray("ram-1k.2.vhd") << true;
    // The two bytes are one UTF-8 letter. The second hex escape ends only because "i" is no hex
    // digit; a letter from a to f there would be taken into it.
    QTest::newRow("non-ASCII") << QByteArray("sp\xc3\xa9icher.v") << true;
    QTest::newRow("blank") << QByteArray("my ram.v") << false;
    QTest::newRow("tab") << QByteArray("my\tram.v") << false;
    QTest::newRow("leading dash") << QByteArray("-ram.v") << false;
    QTest::newRow("leading plus") << QByteArray("+incdir+x.v") << false;
    QTest::newRow("hash") << QByteArray("ram#1.v") << false;
    QTest::newRow("dollar") << QByteArray("$(HOME).v") << false;
    QTest::newRow("quote") << QByteArray("ram\".v") << false;
    QTest::newRow("backslash") << QByteArray("ram\\1.v") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestFlowWriters::fileListNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, fits);
    const std::string problem = rsdp::fileListNameProblem(name.toStdString());
    // An empty problem text means the name is accepted.
    QCOMPARE(problem.empty(), fits);
    // The empty name is left out because a search for an empty string succeeds in any text and
    // would prove nothing.
    if (!fits && !name.isEmpty())
        QVERIFY2(problem.find(name.toStdString()) != std::string::npos, problem.c_str());
}

// Names and a description with every character YAML gives a meaning to come
// back from PyYAML as they were written.
void TestFlowWriters::coreFileKeepsEveryText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    rsdp::CoreFileModel model;
    model.moduleName = "ram$1";
    model.description = "a \"quoted\" description: with # and \\ and a\nline break";
    // Unquoted, the colon and blank would turn this name into a YAML key with a value.
    model.sources = {"a b: c#d.v"};
    model.dataFiles = {"a b: c#d.v.memh"};
    model.benchFile = "'bench' [1].v";
    model.benchTop = "ram$1_tb";
    const std::string text = rsdp::writeCoreFile(model);
    // Searching backwards from position 0 makes this a "starts with" test. The line is itself
    // YAML, a key without a value, so the parser below can read the file whole.
    QVERIFY(text.rfind("CAPI=2:\n", 0) == 0);
    QFile file(dir.filePath("x.core"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    // Closing flushes the buffered text before the other process opens the file.
    file.close();
    QProcess python;
    python.start(QStringLiteral(PYTHON3_EXE),
                 {"-c",
                  "import json, sys, yaml\n"
                  "print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8'))))",
                  file.fileName()});
    // Only a Python that cannot be started skips the test; one without PyYAML exits with an error
    // and fails below.
    if (!python.waitForStarted())
        QSKIP("python3 is not installed");
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject core = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The core's name carries "_" for the "$" of the module name, while the toplevel entries
    // checked below keep "ram$1".
    QCOMPARE(core.value("name").toString(), QString("rsdp:ip:ram_1:" RSDP_VERSION));
    QCOMPARE(core.value("description").toString(), QString::fromStdString(model.description));
    const QJsonArray rtl = core.value("filesets").toObject().value("rtl").toObject()
                               .value("files").toArray();
    QCOMPARE(rtl.size(), 2);
    QCOMPARE(rtl.at(0).toString(), QString::fromStdString(model.sources[0]));
    // A data file is a mapping keyed by its name, not a plain string; comparing the whole key list
    // also rules out a second key.
    QCOMPARE(rtl.at(1).toObject().keys(), QStringList{QString::fromStdString(model.dataFiles[0])});
    QCOMPARE(core.value("filesets").toObject().value("tb").toObject().value("files").toArray()
                 .at(0).toString(),
             QString::fromStdString(model.benchFile));
    const QJsonObject targets = core.value("targets").toObject();
    QCOMPARE(targets.value("default").toObject().value("toplevel").toString(), QString("ram$1"));
    QCOMPARE(targets.value("sim").toObject().value("toplevel").toString(), QString("ram$1_tb"));
}

void TestFlowWriters::htmlTextEscapes()
{
    // Control bytes come out as visible text with upper-case hex digits, while the line break
    // passes through unchanged.
    QCOMPARE(rsdp::htmlText("<a href='x'>\"&\"</a>\x01\x7f\n"),
             std::string("&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;\\x01\\x7F\n"));
}

void TestFlowWriters::diagramKeepsClearOfUndefined_data()
{
    // Both ports of a row must span the same number of bits, as in 4 x 200 = 8 x 100.
    QTest::addColumn<qint64>("depthA");
    QTest::addColumn<qint64>("widthA");
    QTest::addColumn<qint64>("depthB");
    QTest::addColumn<qint64>("widthB");
    QTest::newRow("smallest") << qint64(2) << qint64(1) << qint64(2) << qint64(1);
    QTest::newRow("write port 32 times wider")
        << qint64(2) << qint64(32) << qint64(64) << qint64(1);
    QTest::newRow("read port 32 times wider")
        << qint64(64) << qint64(1) << qint64(2) << qint64(32);
    QTest::newRow("wide words") << qint64(4) << qint64(200) << qint64(8) << qint64(100);
}

// No read at or beyond port B's depth, and no clkb edge that reads a word
// which the same clka edge writes; both ports are exercised.
void TestFlowWriters::diagramKeepsClearOfUndefined()
{
    QFETCH(qint64, depthA);
    QFETCH(qint64, widthA);
    QFETCH(qint64, depthB);
    QFETCH(qint64, widthB);
    for (const bool pipeline : {false, true}) {
        rsdp::TimingShape shape;
        shape.memory = {depthA, widthA, depthB, widthB, pipeline};
        const rsdp::TimingDiagram diagram = rsdp::buildTimingDiagram(shape);
        const qint64 narrow = std::min(widthA, widthB);
        int writes = 0, reads = 0;
        for (const rsdp::TimingStep& s : diagram.steps) {
            // The address ranges hold at every step, even one without a clock edge or with the
            // port disabled.
            QVERIFY(qint64(s.adb) < depthB);
            QVERIFY(qint64(s.ada) < depthA);
            if (!s.clock)
                continue;
            writes += s.cea;
            // A read edge under reset does not count as a read, though the overlap check below
            // still covers it.
            reads += s.ceb && !s.resetb;
            if (!s.cea || !s.ceb)
                continue;
            // The storage words (of the narrower width) each port reaches.
            const qint64 ratioA = widthA / narrow, ratioB = widthB / narrow;
            // Each port covers a half-open range of narrow words, and the two must not overlap.
            // With A 2 x 32 and B 64 x 1, the ratios are 32 and 1: writing address 1 covers words
            // 32 to 63, so reading 31 passes (31 + 1 <= 32) and reading 32 fails.
            const qint64 written = qint64(s.ada) * ratioA, read = qint64(s.adb) * ratioB;
            QVERIFY2(written + ratioA <= read || read + ratioB <= written,
                     qPrintable(QString("time %1").arg(s.time)));
        }
        // Without these minimum counts, a diagram that never enables a port would pass the loop
        // above.
        QVERIFY(writes >= 2);
        QVERIFY(reads >= 2);
        QCOMPARE(diagram.latency, pipeline ? 2 : 1);
        // With a memory of zeros at power-up, a word written comes back.
        QVERIFY(std::any_of(diagram.steps.begin(), diagram.steps.end(),
                            [](const rsdp::TimingStep& s) { return s.dout != "0"; }));
    }
}

QTEST_GUILESS_MAIN(TestFlowWriters)
#include "tst_flowwriters.moc"
