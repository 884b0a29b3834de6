// The file list, FuseSoC core and datasheet written with every instance,
// checked with the tools that read them.

#include "capi2keys.h"
#include "ipgenprocess.h"
#include "toolrun.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const char kDevice[] = "MX40-CS256-C6";

bool found(const char* program) { return program[0] != '\0' && QFileInfo(program).isExecutable(); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(text), qint64(text.size()));
}

QByteArray describeTool(const ToolRun& run) { return run.all.toLocal8Bit(); }

// Makes instance `name` in dir with ipgen create; an initialization file
// "init.mi" is written first when the options name it.
IpgenRun create(const QString& dir, const QString& name, const QString& language,
                const QStringList& sets)
{
    QStringList args = {"create", "--dir", dir, "--device", kDevice, "--name", name,
                        "--language", language};
    for (const QString& set : sets)
        args << "--set" << set;
    return runIpgen(args, dir);
}

// The smallest n >= 1 with 2^n >= depth.
int addressBits(int depth)
{
    int bits = 1;
    while ((1 << bits) < depth)
        ++bits;
    return bits;
}

int option(const QStringList& sets, const QString& key, int fallback)
{
    for (const QString& set : sets)
        if (set.startsWith(key + QLatin1Char('=')))
            return set.mid(key.size() + 1).toInt();
    return fallback;
}

// The rows of the datasheet's hidden sample table, each a map of its data attributes.
QVector<QMap<QString, QString>> timingSamples(const QString& html)
{
    QVector<QMap<QString, QString>> rows;
    const int table = html.indexOf(QLatin1String("<table id=\"timing-samples\" hidden>"));
    const int end = html.indexOf(QLatin1String("</table>"), table);
    if (table < 0 || end < 0)
        return rows;
    const QString body = html.mid(table, end - table);
    static const QRegularExpression row(QStringLiteral("<tr (data-[^>]*)>"));
    static const QRegularExpression attribute(QStringLiteral("data-([a-z]+)=\"([^\"]*)\""));
    for (auto r = row.globalMatch(body); r.hasNext();) {
        QMap<QString, QString> values;
        const QString attributes = r.next().captured(1);
        for (auto a = attribute.globalMatch(attributes); a.hasNext();) {
            const auto m = a.next();
            values[m.captured(1)] = m.captured(2);
        }
        rows << values;
    }
    return rows;
}

QString withoutLeadingZeros(QString hex)
{
    hex = hex.toLower();
    while (hex.size() > 1 && hex.startsWith(QLatin1Char('0')))
        hex.remove(0, 1);
    return hex;
}

// A core file as JSON, read by PyYAML's safe loader.
QJsonObject coreAsJson(const QString& path, QByteArray* why)
{
    const ToolRun run = runTool(
        QStringLiteral(PYTHON3_EXE),
        {"-c", "import json, sys, yaml\n"
               "print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8'))))",
         path},
        QFileInfo(path).absolutePath());
    *why = describeTool(run);
    if (run.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// The name of a file entry of a fileset (a string, or a map of one name to
// its attributes), with its attributes.
QString fileEntryName(const QJsonValue& entry, QJsonObject* attributes)
{
    if (entry.isString())
        return entry.toString();
    const QJsonObject object = entry.toObject();
    if (object.size() != 1)
        return QString();
    *attributes = object.begin().value().toObject();
    return object.begin().key();
}

} // namespace

class TestFlowFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileListAndCore_data();
    void fileListAndCore();
    void diagramMatchesIcarus_data();
    void diagramMatchesIcarus();
    void datasheetRendersInChromium();
    void fileNameNoListCanHold();
};

void TestFlowFiles::fileListAndCore_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("sets");
    QTest::newRow("verilog, pipeline, mixed widths, init file")
        << "verilog"
        << QStringList{"DEPTH_A=64", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=32", "READ=1",
                       "MEM_FILE=init.mi"};
    QTest::newRow("verilog, bypass, async reset")
        << "verilog" << QStringList{"DEPTH_A=32", "WIDTH_A=4", "DEPTH_B=32", "WIDTH_B=4",
                                    "RESET_MODE=false"};
    QTest::newRow("vhdl, init file")
        << "vhdl" << QStringList{"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=8",
                                 "MEM_FILE=init.mi"};
}

// The file list builds the module and its bench, the core file holds only what
// CAPI2 documents and names every file that travels with the module, and
// all three files come out the same from a second regenerate.
void TestFlowFiles::fileListAndCore()
{
    QFETCH(QString, language);
    QFETCH(QStringList, sets);
    const bool verilog = language == QLatin1String("verilog");
    if (!found(PYTHON3_EXE) || (verilog ? !found(IVERILOG_EXE) || !found(VERILATOR_EXE)
                                        : !found(GHDL_EXE)))
        QSKIP("python3, or the language's simulators, are not installed");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/ip");
    QVERIFY(QDir().mkpath(dir));
    writeText(dir + "/init.mi", "#format=hex\n12\n34\n56\n");
    const QString name = QStringLiteral("sdpram");
    const QString base = dir + QLatin1Char('/') + name;

    IpgenRun run = create(dir, name, language, sets);
    QVERIFY2(run.exitCode == 0, describe(run));
    const QStringList wrote = run.linesStartingWith(QStringLiteral("wrote: "));
    for (const char* ending : {".f", ".core", ".html"})
        QVERIFY2(wrote.contains(base + QLatin1String(ending)), describe(run));
    run = runIpgen({"testbench", base + ".ipc"}, dir);
    QVERIFY2(run.exitCode == 0, describe(run));
    // The core names the bench once it is there.
    run = runIpgen({"regenerate", base + ".ipc", "--force"}, dir);
    QVERIFY2(run.exitCode == 0, describe(run));
    QMap<QString, QByteArray> first;
    for (const char* ending : {".f", ".core", ".html"})
        first[QLatin1String(ending)] = readAll(base + QLatin1String(ending));
    run = runIpgen({"regenerate", base + ".ipc", "--force"}, dir);
    QVERIFY2(run.exitCode == 0, describe(run));
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(readAll(base + it.key()) == it.value(), qPrintable(it.key()));

    // The file list: the module's sources, relative to the instance directory.
    const QString module = name + (verilog ? ".v" : ".vhd");
    const QString bench = name + (verilog ? "_tb.v" : "_tb.vhd");
    const QString top = name + "_tb";
    QCOMPARE(QString::fromUtf8(first[".f"]).split('\n', Qt::SkipEmptyParts),
             QStringList{module});
    if (verilog) {
        ToolRun tool = runTool(IVERILOG_EXE,
                               {"-g2005", "-s", top, "-o", "tb.vvp", "-c", name + ".f", bench},
                               dir);
        QVERIFY2(tool.exitCode == 0, describeTool(tool));
        tool = runTool(VVP_EXE, {"-n", "tb.vvp"}, dir);
        QVERIFY2(tool.exitCode == 0 && tool.out.contains("\nPASS"), describeTool(tool));
        tool = runTool(VERILATOR_EXE,
                       {"--lint-only", "--timing", "-Wno-fatal", "--top-module", top, "-f",
                        name + ".f", bench},
                       dir);
        QVERIFY2(tool.exitCode == 0, describeTool(tool));
        // -F takes the list's names relative to the list, from anywhere.
        tool = runTool(VERILATOR_EXE, {"--lint-only", "-Wall", "-F", "ip/" + name + ".f"},
                       tmp.path());
        QVERIFY2(tool.exitCode == 0, describeTool(tool));
    } else {
        ToolRun tool = runTool(GHDL_EXE, {"-a", "--std=08", "@" + name + ".f"}, dir);
        QVERIFY2(tool.exitCode == 0, describeTool(tool));
        tool = runTool(GHDL_EXE, {"-a", "--std=08", bench}, dir);
        QVERIFY2(tool.exitCode == 0, describeTool(tool));
        tool = runTool(GHDL_EXE, {"--elab-run", "--std=08", top}, dir);
        QVERIFY2(tool.exitCode == 0 && tool.out.contains("PASS"), describeTool(tool));
    }

    // The core file: CAPI2's header line, then YAML with its keys alone.
    QVERIFY(first[".core"].startsWith("CAPI=2:\n"));
    QByteArray why;
    QJsonObject core = coreAsJson(base + ".core", &why);
    QVERIFY2(!core.isEmpty(), why);
    // YAML reads the header line as a key of no value.
    QVERIFY(core.contains("CAPI=2") && core.value("CAPI=2").isNull());
    core.remove("CAPI=2");
    for (const QString& key : core.keys())
        QVERIFY2(capi2CoreKeys().contains(key), qPrintable(key));
    const QStringList vlnv = core.value("name").toString().split(':');
    QCOMPARE(vlnv.size(), 4);
    QCOMPARE(vlnv.at(2), name);
    QVERIFY(!vlnv.at(3).isEmpty());
    const QJsonObject filesets = core.value("filesets").toObject();
    QMap<QString, QStringList> filesOf;
    QStringList userFiles;
    for (auto set = filesets.begin(); set != filesets.end(); ++set) {
        const QJsonObject fileset = set.value().toObject();
        for (const QString& key : fileset.keys())
            QVERIFY2(capi2FilesetKeys().contains(key), qPrintable(key));
        const QString defaultType = fileset.value("file_type").toString();
        QVERIFY2(defaultType.isEmpty() || capi2FileTypes().contains(defaultType),
                 qPrintable(defaultType));
        for (const QJsonValue entry : fileset.value("files").toArray()) {
            QJsonObject attributes;
            const QString file = fileEntryName(entry, &attributes);
            QVERIFY2(!file.isEmpty(), qPrintable(set.key()));
            for (const QString& key : attributes.keys())
                QVERIFY2(capi2FileAttributes().contains(key), qPrintable(key));
            const QString type = attributes.value("file_type").toString(defaultType);
            QVERIFY2(capi2FileTypes().contains(type), qPrintable(file + ": " + type));
            QVERIFY2(QFileInfo(dir + '/' + file).isFile(), qPrintable(file));
            if (type == QLatin1String("user"))
                userFiles << file;
            else
                QCOMPARE(type, QString(verilog ? "verilogSource" : "vhdlSource"));
            filesOf[set.key()] << file;
        }
    }
    // The module's sources in the file list's order, with the data file
    // that travels with a Verilog module that has one.
    QCOMPARE(filesOf.value("rtl").mid(0, 1), QStringList{module});
    const bool hasData = verilog && sets.contains("MEM_FILE=init.mi");
    QCOMPARE(userFiles, hasData ? QStringList{module + ".memh"} : QStringList());
    QCOMPARE(filesOf.value("tb"), QStringList{bench});
    const QJsonObject targets = core.value("targets").toObject();
    for (auto target = targets.begin(); target != targets.end(); ++target) {
        const QJsonObject body = target.value().toObject();
        for (const QString& key : body.keys())
            QVERIFY2(capi2TargetKeys().contains(key), qPrintable(key));
        for (const QJsonValue set : body.value("filesets").toArray())
            QVERIFY2(filesets.contains(set.toString()), qPrintable(set.toString()));
    }
    QCOMPARE(targets.value("default").toObject().value("filesets").toArray(),
             QJsonArray({"rtl"}));
    QCOMPARE(targets.value("default").toObject().value("toplevel").toString(), name);
    const QJsonObject sim = targets.value("sim").toObject();
    QCOMPARE(sim.value("filesets").toArray(), QJsonArray({"rtl", "tb"}));
    QCOMPARE(sim.value("toplevel").toString(), top);
    QCOMPARE(sim.value("default_tool").toString(), QString(verilog ? "icarus" : "ghdl"));

    // The datasheet's digests are those of the files beside it.
    const QString html = QString::fromUtf8(first[".html"]);
    static const QRegularExpression fileRow(QStringLiteral(
        "<tr><td class=\"mono\">([^<]+)</td><td>[^<]*</td><td class=\"n\">(\\d+)</td>"
        "<td class=\"mono\">([0-9a-f]{64})</td></tr>"));
    QStringList listed;
    for (auto m = fileRow.globalMatch(html); m.hasNext();) {
        const auto row = m.next();
        const QByteArray bytes = readAll(dir + '/' + row.captured(1));
        QCOMPARE(row.captured(2).toLongLong(), qint64(bytes.size()));
        QCOMPARE(row.captured(3),
                 QString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        listed << row.captured(1);
    }
    QStringList expected = {module, name + (verilog ? "_tmp.v" : "_tmp.vhd")};
    if (hasData)
        expected << module + ".memh";
    expected << name + ".f" << name + ".core";
    QCOMPARE(listed, expected);
}

void TestFlowFiles::diagramMatchesIcarus_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::newRow("bypass, sync") << QStringList{"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16",
                                                 "WIDTH_B=8"};
    QTest::newRow("pipeline, async") << QStringList{"DEPTH_A=16", "WIDTH_A=8", "DEPTH_B=16",
                                                    "WIDTH_B=8", "READ=1", "RESET_MODE=false"};
    QTest::newRow("wide write port, pipeline")
        << QStringList{"DEPTH_A=8", "WIDTH_A=32", "DEPTH_B=32", "WIDTH_B=8", "READ=1"};
    QTest::newRow("wide read port, init file, async")
        << QStringList{"DEPTH_A=64", "WIDTH_A=8", "DEPTH_B=16", "WIDTH_B=32",
                       "RESET_MODE=false", "MEM_FILE=init.mi"};
    QTest::newRow("one bit") << QStringList{};
    QTest::newRow("72 bits, init file, pipeline")
        << QStringList{"DEPTH_A=4", "WIDTH_A=72", "DEPTH_B=4", "WIDTH_B=72", "READ=1",
                       "MEM_FILE=init.mi"};
}

// The datasheet's diagram is drawn from the documented behaviour; Icarus,
// driven by the diagram's own inputs at the diagram's times, shows the same
// dout after every change.
void TestFlowFiles::diagramMatchesIcarus()
{
    QFETCH(QStringList, sets);
    if (!found(IVERILOG_EXE) || !found(VVP_EXE))
        QSKIP("Icarus Verilog is not installed");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path();
    writeText(dir + "/init.mi",
              "#format=hex\n@1\n"
              "a1b2c3d4e5f60718293a4b5c6d7e8f90\n"
              "0f1e2d3c4b5a69788796a5b4c3d2e1f0\n");
    // The words must fit the port they are for: cut to the width, or dropped.
    const int widthA = option(sets, "WIDTH_A", 1);
    if (sets.contains("MEM_FILE=init.mi")) {
        const int digits = (widthA + 3) / 4;
        QByteArray text = "#format=hex\n@1\n";
        for (const char* word : {"a1b2c3d4e5f60718293", "0f1e2d3c4b5a6978879"})
            text += QByteArray(word).left(digits - (widthA % 4 ? 1 : 0)) + "\n";
        writeText(dir + "/init.mi", text);
    }
    const IpgenRun run = create(dir, "dut", "verilog", sets);
    QVERIFY2(run.exitCode == 0, describe(run));
    const QVector<QMap<QString, QString>> samples =
        timingSamples(QString::fromUtf8(readAll(dir + "/dut.html")));
    QVERIFY(samples.size() > 10);

    const int depthA = option(sets, "DEPTH_A", 2), depthB = option(sets, "DEPTH_B", 2);
    const int widthB = option(sets, "WIDTH_B", 1);
    QString bench = QStringLiteral(
                        "`timescale 1ns/1ns\nmodule diagram_tb;\n"
                        "reg clka = 0, clkb = 0, cea = 0, reseta = 0, ceb = 0, oce = 0, "
                        "resetb = 0;\nreg [%1:0] ada = 0;\nreg [%2:0] din = 0;\n"
                        "reg [%3:0] adb = 0;\nwire [%4:0] dout;\n"
                        "dut u(.din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta), "
                        ".oce(oce), .dout(dout), .adb(adb), .clkb(clkb), .ceb(ceb), "
                        ".resetb(resetb));\ninitial begin\n")
                        .arg(addressBits(depthA) - 1)
                        .arg(widthA - 1)
                        .arg(addressBits(depthB) - 1)
                        .arg(widthB - 1);
    int now = 0;
    for (const auto& s : samples) {
        const int time = s.value("time").toInt();
        QVERIFY(time >= now);
        bench += QStringLiteral("#%1 ").arg(time - now);
        // Inputs first, then the clocks: an edge takes the inputs set with it.
        bench += QStringLiteral("cea = %1; ada = %2; din = %3'h%4; reseta = %5; ceb = %6; "
                                "adb = %7; oce = %8; resetb = %9;")
                     .arg(s.value("cea"), s.value("ada"))
                     .arg(widthA)
                     .arg(s.value("din"), s.value("reseta"), s.value("ceb"), s.value("adb"),
                          s.value("oce"), s.value("resetb"));
        bench += QStringLiteral(" clka = %1; clkb = %1;\n#1 $display(\"%2 %h\", dout);\n")
                     .arg(s.value("clka"))
                     .arg(time);
        now = time + 1;
    }
    bench += "$finish;\nend\nendmodule\n";
    writeText(dir + "/diagram_tb.v", bench.toUtf8());
    ToolRun tool = runTool(IVERILOG_EXE,
                           {"-g2005", "-s", "diagram_tb", "-o", "d.vvp", "dut.v", "diagram_tb.v"},
                           dir);
    QVERIFY2(tool.exitCode == 0, describeTool(tool));
    tool = runTool(VVP_EXE, {"-n", "d.vvp"}, dir);
    QVERIFY2(tool.exitCode == 0, describeTool(tool));
    QStringList printed;
    for (const QString& line : tool.out.split('\n')) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2 && !line.startsWith("VCD"))
            printed << parts[0] + ' ' + withoutLeadingZeros(parts[1]);
    }
    QStringList drawn;
    for (const auto& s : samples)
        drawn << s.value("time") + ' ' + withoutLeadingZeros(s.value("dout"));
    QCOMPARE(printed, drawn);
    // The stimulus shows what it is meant to: a word read back, and a reset.
    QVERIFY(std::any_of(samples.begin(), samples.end(),
                        [](const QMap<QString, QString>& s) { return s.value("dout") != "0"; })
            || widthA == 1);

    // The page's text says when dout shows a word, counted in clkb edges
    // after the edge that reads it; the samples (Icarus's, as compared above)
    // show it then: the first read of a written word at rising edge r, and
    // dout leaving its power-up zero right after rising edge r + that count.
    const QString html = QString::fromUtf8(readAll(dir + "/dut.html"));
    static const QRegularExpression stated(
        QStringLiteral("dout shows (?:the|a) word (?:right after (that edge|that next edge)\\b"
                       "|(\\d+) clkb edges? after the edge that reads it)"));
    const QRegularExpressionMatch said = stated.match(html);
    QVERIFY2(said.hasMatch(), qPrintable(html.left(4000)));
    const int statedEdges = said.captured(2).isEmpty()
                                ? (said.captured(1) == QLatin1String("that edge") ? 0 : 1)
                                : said.captured(2).toInt();
    int edge = 0, readEdge = -1, shownEdge = -1;
    for (const auto& s : samples) {
        if (s.value("clka") != QLatin1String("1"))
            continue;
        if (readEdge < 0 && s.value("ceb") == QLatin1String("1")
            && s.value("resetb") == QLatin1String("0"))
            readEdge = edge;
        if (readEdge >= 0 && shownEdge < 0 && s.value("dout") != QLatin1String("0"))
            shownEdge = edge;
        ++edge;
    }
    QVERIFY(readEdge >= 0 && shownEdge >= 0);
    QCOMPARE(shownEdge - readEdge, statedEdges);
    // As the read modes are documented: bypass shows it at the reading edge,
    // pipeline one edge later.
    QCOMPARE(statedEdges, sets.contains("READ=1") ? 1 : 0);
}

// The page is one self-contained document that a real browser lays out at
// 1024 pixels: nothing outside it is referenced, and the diagram is in its DOM.
void TestFlowFiles::datasheetRendersInChromium()
{
    if (!found(CHROMIUM_EXE) || !found(IDENTIFY_EXE))
        QSKIP("chromium or ImageMagick's identify is not installed");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const IpgenRun run =
        create(tmp.path(), "ram1k", "verilog",
               {"DEPTH_A=1024", "WIDTH_A=8", "DEPTH_B=256", "WIDTH_B=32", "READ=1"});
    QVERIFY2(run.exitCode == 0, describe(run));
    const QString page = tmp.path() + "/ram1k.html";
    const QString html = QString::fromUtf8(readAll(page));
    for (const char* outside : {"src=", "href=", "url(", "<script", "@import"})
        QVERIFY2(!html.contains(QLatin1String(outside)), outside);

    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    QStringList flags = {"--headless", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--user-data-dir=" + profile.path()};
    if (geteuid() == 0)
        flags << "--no-sandbox";
    const QString shot = tmp.path() + "/shot.png";
    ToolRun tool = runTool(CHROMIUM_EXE,
                           flags + QStringList{"--window-size=1024,1400", "--screenshot=" + shot,
                                               QUrl::fromLocalFile(page).toString()},
                           tmp.path());
    QVERIFY2(tool.exitCode == 0 && QFileInfo(shot).size() > 0, describeTool(tool));
    tool = runTool(IDENTIFY_EXE, {"-format", "%w", shot}, tmp.path());
    QCOMPARE(tool.out.trimmed(), QStringLiteral("1024"));
    tool = runTool(CHROMIUM_EXE,
                   flags + QStringList{"--dump-dom", QUrl::fromLocalFile(page).toString()},
                   tmp.path());
    QVERIFY2(tool.exitCode == 0, describeTool(tool));
    QVERIFY2(tool.out.contains("<svg") && tool.out.contains("id=\"timing\"")
                 && tool.out.contains("data-signal=\"dout\""),
             describeTool(tool));
}

// A file name with a blank cannot stand in a simulator's file list: the list
// is left out with a warning that says why, and the core file still names the
// module, read back by YAML as it is.
void TestFlowFiles::fileNameNoListCanHold()
{
    if (!found(PYTHON3_EXE))
        QSKIP("python3 is not installed");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    IpgenRun run = create(tmp.path(), "odd", "verilog", {});
    QVERIFY2(run.exitCode == 0, describe(run));
    // The instance renamed by hand to a file name with a blank.
    const QString ipc = tmp.filePath("o d.ipc");
    QByteArray text = readAll(tmp.filePath("odd.ipc"));
    QVERIFY(text.contains("file=odd\n"));
    writeText(ipc, text.replace("file=odd\n", "file=o d\n"));
    run = runIpgen({"regenerate", ipc, "--force"}, tmp.path());
    QVERIFY2(run.exitCode == 0, describe(run));
    const QString base = tmp.filePath("o d");
    QCOMPARE(run.linesStartingWith("wrote: "),
             (QStringList{ipc, base + ".mod", base + ".v", base + "_tmp.v", base + ".core",
                          base + ".html"}));
    QVERIFY(!QFileInfo::exists(base + ".f"));
    QVERIFY2(run.err.contains(QStringLiteral("warning: No file list %1.f was written: \"o d.v\" "
                                             "holds a blank").arg(base)),
             describe(run));
    QByteArray why;
    const QJsonObject core = coreAsJson(base + ".core", &why);
    QVERIFY2(!core.isEmpty(), why);
    QCOMPARE(core.value("filesets").toObject().value("rtl").toObject().value("files").toArray(),
             QJsonArray({"o d.v"}));
}

QTEST_GUILESS_MAIN(TestFlowFiles)
#include "tst_flowfiles.moc"
