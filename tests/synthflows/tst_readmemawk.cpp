// The awk script that module.md gives VHDL users between ghdl --synth and
// Yosys (bench/hdlscale/ghdl-readmem.awk): for every configuration of the
// flow table with an initialization file, Yosys reads the same memory, with
// the same initial content, from the script's output as from GHDL's own.

#include "flowconfigs.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Flows::Config;

class tst_ReadmemAwk : public QObject
{
    Q_OBJECT
private slots:
    void sameMemory_data();
    void sameMemory();
};

void tst_ReadmemAwk::sameMemory_data()
{
    QTest::addColumn<int>("index");
    int i = 0;
    for (const Config& c : Flows::kFlowConfigs) {
        if (c.init)
            QTest::newRow(c.name) << i;
        ++i;
    }
}

// The $mem_v2 cell's parameters (INIT among them) in a write_rtlil dump.
QStringList memoryParameters(const QString& rtlil)
{
    QStringList out;
    bool inMemory = false;
    for (const QString& line : rtlil.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("cell ")))
            inMemory = line.contains(QLatin1String("$mem_v2"));
        else if (inMemory && line.trimmed().startsWith(QLatin1String("parameter ")))
            out << line.trimmed();
    }
    return out;
}

void tst_ReadmemAwk::sameMemory()
{
    QFETCH(int, index);
    const Config& c = Flows::kFlowConfigs[index];
    const QString yosys = QStandardPaths::findExecutable(QStringLiteral("yosys"));
    const QString ghdl = QStandardPaths::findExecutable(QStringLiteral("ghdl"));
    const QString awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    if (yosys.isEmpty() || ghdl.isEmpty() || awk.isEmpty())
        QSKIP("yosys, ghdl or awk is not installed (tools/setup.sh installs them)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const QString file = Flows::writeModule(c, true, QStringLiteral("initram"), dir.path(), error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const Flows::Run s = Flows::runBounded(dir.path(), ghdl,
                                           {"--synth", "--std=08", "--out=verilog", file, "-e",
                                            "initram"},
                                           300, 4000, QStringLiteral("ghdl.v"));
    QVERIFY2(s.ok(), qPrintable(s.output.right(3000)));
    const Flows::Run a = Flows::runBounded(dir.path(), awk,
                                           {"-v", "data=initram.memb", "-f", READMEM_SCRIPT,
                                            "ghdl.v"},
                                           60, 2000, QStringLiteral("moved.v"));
    QVERIFY2(a.ok(), qPrintable(a.output.right(3000)));
    const QString moved = Flows::readText(dir.filePath(QStringLiteral("moved.v")));
    // The script moved the power-up block: no word statement is left.
    QVERIFY2(moved.contains(QLatin1String("$readmemb(\"initram.memb\"")), qPrintable(moved.left(3000)));
    QVERIFY(!moved.contains(QRegularExpression(QStringLiteral("\\n    \\w+\\[\\d+\\] = "))));
    QStringList parameters[2];
    int i = 0;
    for (const char* input : {"ghdl.v", "moved.v"}) {
        const QString out = QStringLiteral("%1.il").arg(i);
        const Flows::Run y = Flows::runBounded(
            dir.path(), yosys,
            {"-q", "-p",
             QStringLiteral("read_verilog %1; proc; memory -nomap; write_rtlil %2")
                 .arg(QLatin1String(input), out)},
            300, 4000);
        QVERIFY2(y.ok(), qPrintable(y.output.right(3000)));
        parameters[i++] = memoryParameters(Flows::readText(dir.filePath(out)));
    }
    QVERIFY2(parameters[0].filter(QStringLiteral("\\INIT ")).size() == 1,
             qPrintable(parameters[0].join(QLatin1Char('\n')).left(2000)));
    // An initial content with no unknown bits, and the same from both inputs.
    QVERIFY(!parameters[0].filter(QStringLiteral("\\INIT ")).first().contains(QLatin1Char('x')));
    QCOMPARE(parameters[1], parameters[0]);
}

QTEST_GUILESS_MAIN(tst_ReadmemAwk)
#include "tst_readmemawk.moc"
