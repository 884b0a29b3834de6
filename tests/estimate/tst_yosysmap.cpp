// Cross-check of IPCore::calSdp's block count against an independent mapper:
// Yosys's memory_libmap, given a library file written from the device
// catalogue and a behavioural model of each configuration, must map the
// memory onto exactly rsdpCount blocks.

#include "sdpverilog.h"
#include "yosysmemlib.h"

#include "devicecatalogue.h"
#include "ipcore/ipcorefunctions.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

struct MapCase {
    const char* name;
    const char* device;
    int depthA, widthA, depthB, widthB;
    bool pipeline;
    bool overCapacity; // the tiling needs more blocks than the device has
};

// Width ratios from 1/32 to 32 both ways on both families, widths 1 and odd
// widths, depths that are not powers of two, deep and wide cascades, and a
// configuration just over a device's capacity on each family. Yosys, like the
// estimator, gives all blocks of a memory one port configuration, and it
// searches the same port pairs and lanes; with a block cost far above its
// logic scores it reaches the same minimum in every case here.
const MapCase kCases[] = {
    {"M start values 2x1", "MX10", 2, 1, 2, 1, false, false},
    {"M 512x16", "MX10", 512, 16, 512, 16, false, false},
    {"M 1/4 1024x8 to 256x32 pipeline", "MX10", 1024, 8, 256, 32, true, false},
    {"M 1/32 64x1 to 2x32", "MX10", 64, 1, 2, 32, false, false},
    {"M 32 2x32 to 64x1", "MX10", 2, 32, 64, 1, false, false},
    {"M 1/32 16384x1 to 512x32", "MX10", 16384, 1, 512, 32, false, false},
    {"M 32 512x32 to 16384x1", "MX10", 512, 32, 16384, 1, false, false},
    {"M 1/2 odd 4x3 to 2x6", "MX10", 4, 3, 2, 6, false, false},
    {"M 2 odd 1536x24 to 3072x12", "MX40", 1536, 24, 3072, 12, false, false},
    {"M odd 1000x5", "MX10", 1000, 5, 1000, 5, true, false},
    {"M 16 odd 100x48 to 1600x3", "MX10", 100, 48, 1600, 3, false, false},
    {"M 1/8 odd 8000x3 to 1000x24", "MX10", 8000, 3, 1000, 24, false, false},
    {"M 3072x20", "MX10", 3072, 20, 3072, 20, false, false},
    {"M 65536x8 deep", "MX40", 65536, 8, 65536, 8, true, false},
    {"M 1048576x1 deep", "MX160", 1048576, 1, 1048576, 1, false, false},
    {"M 40000x36 deep and wide", "MX160", 40000, 36, 40000, 36, false, false},
    {"M 100000x1 to 50000x2", "MX10", 100000, 1, 50000, 2, false, false},
    {"M 32 1024x32 to 32768x1", "MX10", 1024, 32, 32768, 1, false, false},
    {"M 32 2048x32 to 65536x1", "MX10", 2048, 32, 65536, 1, true, false},
    {"M 256x320 fills MX10", "MX10", 256, 320, 256, 320, false, false},
    {"M 256x352 just over MX10", "MX10", 256, 352, 256, 352, false, true},
    {"S start values 2x1 pipeline", "SX24", 2, 1, 2, 1, true, false},
    {"S 1024x9 parity", "SX24", 1024, 9, 1024, 9, false, false},
    {"S 1000x8", "SX24", 1000, 8, 1000, 8, false, false},
    {"S 512x18", "SX24", 512, 18, 512, 18, false, false},
    {"S 256x36 read port stops at 18", "SX24", 256, 36, 256, 36, false, false},
    {"S 2 256x36 to 512x18", "SX24", 256, 36, 512, 18, false, false},
    {"S 1/2 512x18 to 256x36", "SX24", 512, 18, 256, 36, false, false},
    {"S 1/32 64x1 to 2x32", "SX24", 64, 1, 2, 32, false, false},
    {"S 32 2x32 to 64x1", "SX24", 2, 32, 64, 1, false, false},
    {"S 1/4 1024x8 to 256x32", "SX24", 1024, 8, 256, 32, true, false},
    {"S 1/8 odd 800x5 to 100x40", "SX24", 800, 5, 100, 40, false, false},
    {"S 1/16 odd 32x7 to 2x112", "SX24", 32, 7, 2, 112, false, false},
    {"S 3000x12 pipeline", "SX24", 3000, 12, 3000, 12, true, false},
    {"S 16 4096x16 to 65536x1", "SX24", 4096, 16, 65536, 1, true, false},
    {"S 1/2 100000x1 to 50000x2", "SX24", 100000, 1, 50000, 2, false, false},
    {"S 1/32 65536x1 to 2048x32", "SX24", 65536, 1, 2048, 32, false, false},
    {"S 2 16384x36 to 32768x18", "SX120", 16384, 36, 32768, 18, false, false},
    {"S 65536x9 deep", "SX120", 65536, 9, 65536, 9, false, false},
    {"S 25600x9 just over SX24", "SX24", 25600, 9, 25600, 9, false, true},
};

constexpr int kCaseCount = int(sizeof(kCases) / sizeof(kCases[0]));

QString moduleName(int index) { return QStringLiteral("sdp%1").arg(index); }

rsdp::SdpConfig configOf(const MapCase& c)
{
    rsdp::SdpConfig s;
    s.depthA = c.depthA;
    s.widthA = c.widthA;
    s.depthB = c.depthB;
    s.widthB = c.widthB;
    s.pipeline = c.pipeline;
    return s;
}

// Per module of Yosys's `stat` report: the count of each cell type, and the
// memories left unmapped under the key "memories".
QHash<QString, QHash<QString, int>> parseStat(const QString& report)
{
    static const QRegularExpression moduleLine(QStringLiteral("^=== (\\S+) ===$"));
    static const QRegularExpression memoriesLine(
        QStringLiteral("^\\s+Number of memories:\\s+(\\d+)$"));
    static const QRegularExpression cellLine(QStringLiteral("^\\s+(\\$\\S+)\\s+(\\d+)$"));
    QHash<QString, QHash<QString, int>> result;
    QString current;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = moduleLine.match(line);
        if (m.hasMatch()) {
            current = m.captured(1);
            result[current];
        } else if (current.isEmpty()) {
            continue;
        } else if ((m = memoriesLine.match(line)).hasMatch()) {
            result[current][QStringLiteral("memories")] = m.captured(1).toInt();
        } else if ((m = cellLine.match(line)).hasMatch()) {
            result[current][m.captured(1)] = m.captured(2).toInt();
        }
    }
    return result;
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class tst_YosysMap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void libraryRefusesWhatYosysCannotRead();
    void mapsOntoEstimatedBlocks_data();
    void mapsOntoEstimatedBlocks();

private:
    const rsdp::DeviceFamily* familyOf(const char* device) const;

    QTemporaryDir m_dir;
    // Mapped block cells per case index; -1 when a memory stayed unmapped.
    QHash<int, int> m_mapped;
};

const rsdp::DeviceFamily* tst_YosysMap::familyOf(const char* device) const
{
    const Host::DeviceCatalogue& cat = Host::deviceCatalogue();
    const rsdp::Device* d = cat.findDevice(QString::fromLatin1(device));
    return d ? cat.findFamily(QString::fromStdString(d->family)) : nullptr;
}

void tst_YosysMap::initTestCase()
{
#ifndef YOSYS_EXE
    QFAIL("yosys was not found when the build was configured");
#else
    const Host::DeviceCatalogue& cat = Host::deviceCatalogue();
    QVERIFY2(cat.error.isEmpty(), qPrintable(cat.error));
    QVERIFY(m_dir.isValid());

    // Every family with blocks is cross-checked.
    for (const rsdp::DeviceFamily& f : cat.families) {
        bool covered = false;
        for (const MapCase& c : kCases)
            covered = covered || familyOf(c.device) == &f;
        QVERIFY2(covered || !f.block.hasBlocks(), f.name.c_str());
    }

    // One Yosys run per family, all its configurations as modules of one file.
    struct Run {
        const rsdp::DeviceFamily* family;
        QString dir;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Run> runs;
    for (const rsdp::DeviceFamily& f : cat.families) {
        QString verilog;
        for (int i = 0; i < kCaseCount; ++i)
            if (familyOf(kCases[i].device) == &f)
                verilog += SdpVerilog::module(moduleName(i), configOf(kCases[i]));
        if (verilog.isEmpty())
            continue;
        QString why;
        const QString lib = YosysMemlib::libraryFor(f, why);
        QVERIFY2(!lib.isEmpty(), qPrintable(why));
        const QString dir = m_dir.filePath(QString::fromStdString(f.name));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(writeFile(dir + "/models.v", verilog));
        QVERIFY(writeFile(dir + "/rsdp_lib.txt", lib));
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(dir);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(YOSYS_EXE),
                 {"-q", "-l", "yosys.log", "-p",
                  "read_verilog models.v; hierarchy; proc; opt; memory -nomap; "
                  "memory_libmap -lib rsdp_lib.txt; opt; tee -q -o stat.txt stat"});
        runs.push_back({&f, dir, std::move(p)});
    }
    for (Run& r : runs) {
        QVERIFY2(r.process->waitForFinished(240000), "yosys did not finish in time");
        QVERIFY2(r.process->exitStatus() == QProcess::NormalExit && r.process->exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(r.process->readAll())));
        QFile stat(r.dir + "/stat.txt");
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const auto modules = parseStat(QString::fromUtf8(stat.readAll()));
        const QString cell = YosysMemlib::cellName(*r.family);
        for (int i = 0; i < kCaseCount; ++i) {
            if (familyOf(kCases[i].device) != r.family)
                continue;
            QVERIFY2(modules.contains(moduleName(i)), kCases[i].name);
            const QHash<QString, int>& m = modules[moduleName(i)];
            m_mapped[i] = m.value(QStringLiteral("memories"), -1) != 0 ? -1 : m.value(cell);
        }
    }
#endif
}

void tst_YosysMap::libraryRefusesWhatYosysCannotRead()
{
    QString why;
    const rsdp::DeviceFamily ember{"Ember", rsdp::BlockModel()};
    QVERIFY(YosysMemlib::libraryFor(ember, why).isEmpty());
    QCOMPARE(why, QString("family Ember has no rSDP blocks"));

    rsdp::DeviceFamily gaps{"Gaps", rsdp::BlockModel()};
    gaps.block.addressBits = 13;
    gaps.block.widths = {1, 2, 4, 9, 18, 36};
    gaps.block.writeWidths = gaps.block.widths;
    gaps.block.readWidths = {1, 4, 9};
    why.clear();
    QVERIFY(YosysMemlib::libraryFor(gaps, why).isEmpty());
    QVERIFY(why.contains("contiguous"));

    gaps.block.readWidths = {4, 9, 18};
    why.clear();
    const QString lib = YosysMemlib::libraryFor(gaps, why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(lib.contains("ram block $__RSDP_GAPS_ {"));
    QVERIFY(lib.contains("abits 13;"));
    QVERIFY(lib.contains("widths 1 2 4 9 18 36 per_port;"));
    QVERIFY(lib.contains("width 4 9 18;"));
}

void tst_YosysMap::mapsOntoEstimatedBlocks_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < kCaseCount; ++i)
        QTest::newRow(kCases[i].name) << i;
}

void tst_YosysMap::mapsOntoEstimatedBlocks()
{
    QFETCH(int, index);
    const MapCase& c = kCases[index];
    const IPCore::numRecord r = IPCore::calSdp(c.device, c.depthA, c.widthA, c.depthB, c.widthB,
                                               c.pipeline, 0, false, false);
    QCOMPARE(r.hasError != 0, c.overCapacity);
    QVERIFY(r.rsdpCount > 0);
    QVERIFY2(m_mapped.contains(index), "no Yosys result");
    const int mapped = m_mapped.value(index);
    QVERIFY2(mapped > 0, "Yosys left the memory unmapped");
    QCOMPARE(mapped, r.rsdpCount);
}

QTEST_GUILESS_MAIN(tst_YosysMap)
#include "tst_yosysmap.moc"
