// Cross-check of IPCore::calSdp against an independent mapper: Yosys's
// memory_libmap, given a library file written from the device catalogue.
//
// 1. A behavioural model of each configuration must map onto exactly
//    rsdpCount blocks.
// 2. The module the generator writes for the same configuration (alternately
//    with sync and async reset, some with a full initialization file) must map
//    onto rsdpCount blocks too, and the fabric logic around the blocks must stay
//    within the estimate: flip-flops within DFF; the logic other than 2-input
//    multiplexer cells, mapped by `abc -lut 4`, within LUT; and multiplexer
//    cells within MUX plus the LUTs that this leaves unused.
// 3. The VHDL module of the same configuration, through GHDL's synthesis
//    (ghdl --synth --out=verilog), must do the same. GHDL writes a memory's
//    power-up content as one statement per word, which Yosys 0.23 reads in
//    time that grows with the square of the depth (2^14 words: two minutes);
//    the VHDL modules with an initialization file are checked up to
//    kVhdlInitWords storage words, and are the Verilog-only cases beyond.
//
// One assumption: in pipeline mode on a family whose block has its own output
// register, the estimate places the output register in the block. Yosys 0.23's
// library format has no such register, so Yosys leaves it in the fabric; those
// widthB flip-flops are not counted against DFF.

#include "sdpverilog.h"
#include "yosysmemlib.h"
#include "yosysstat.h"

#include "devicecatalogue.h"
#include "ipcore/ipcorefunctions.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"
#include "modgen/verilogwriter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct MapCase {
    const char* name;
    const char* device;
    int depthA, widthA, depthB, widthB;
    bool pipeline;
    bool overCapacity; // the tiling needs more blocks than the device has
    bool init = false; // the generated module gets a full initialization file
};

// Width ratios from 1/32 to 32 both ways on both families, widths 1 and odd
// widths, depths that are not powers of two, deep and wide cascades, and a
// configuration just over a device's capacity on each family. Yosys, like the
// estimator, gives all blocks of a memory one port configuration, and it
// searches the same port pairs and lanes; with a block cost far above its
// logic scores it reaches the same minimum in every case here.
const MapCase kCases[] = {
    {"M start values 2x1", "MX10", 2, 1, 2, 1, false, false},
    {"M 512x16", "MX10", 512, 16, 512, 16, false, false, true},
    {"M 1/4 1024x8 to 256x32 pipeline", "MX10", 1024, 8, 256, 32, true, false},
    {"M 1/32 64x1 to 2x32", "MX10", 64, 1, 2, 32, false, false},
    {"M 32 2x32 to 64x1", "MX10", 2, 32, 64, 1, false, false},
    {"M 1/32 16384x1 to 512x32", "MX10", 16384, 1, 512, 32, false, false},
    {"M 32 512x32 to 16384x1", "MX10", 512, 32, 16384, 1, false, false},
    {"M 1/2 odd 4x3 to 2x6", "MX10", 4, 3, 2, 6, false, false},
    {"M 2 odd 1536x24 to 3072x12", "MX40", 1536, 24, 3072, 12, false, false},
    {"M odd 1000x5", "MX10", 1000, 5, 1000, 5, true, false, true},
    {"M 16 odd 100x48 to 1600x3", "MX10", 100, 48, 1600, 3, false, false},
    {"M 1/8 odd 8000x3 to 1000x24", "MX10", 8000, 3, 1000, 24, false, false},
    {"M 3072x20", "MX10", 3072, 20, 3072, 20, false, false, true},
    {"M 16384x32 deep with init", "MX160", 16384, 32, 16384, 32, true, false, true},
    {"M 65536x8 deep", "MX40", 65536, 8, 65536, 8, true, false},
    {"M 1048576x1 deep", "MX160", 1048576, 1, 1048576, 1, false, false},
    {"M 40000x36 deep and wide", "MX160", 40000, 36, 40000, 36, false, false},
    {"M 100000x1 to 50000x2", "MX10", 100000, 1, 50000, 2, false, false},
    {"M 32 1024x32 to 32768x1", "MX10", 1024, 32, 32768, 1, false, false},
    {"M 32 2048x32 to 65536x1", "MX10", 2048, 32, 65536, 1, true, false},
    {"M 256x320 fills MX10", "MX10", 256, 320, 256, 320, false, false},
    {"M 256x352 just over MX10", "MX10", 256, 352, 256, 352, false, true},
    {"M 512x5120 fills MX160", "MX160", 512, 5120, 512, 5120, false, false},
    {"S start values 2x1 pipeline", "SX24", 2, 1, 2, 1, true, false},
    {"S 1024x9 parity", "SX24", 1024, 9, 1024, 9, false, false},
    {"S 1000x8", "SX24", 1000, 8, 1000, 8, false, false, true},
    {"S 512x18", "SX24", 512, 18, 512, 18, false, false},
    {"S 256x36 read port stops at 18", "SX24", 256, 36, 256, 36, false, false},
    {"S 2 256x36 to 512x18", "SX24", 256, 36, 512, 18, false, false},
    {"S 1/2 512x18 to 256x36", "SX24", 512, 18, 256, 36, false, false},
    {"S 1/32 64x1 to 2x32", "SX24", 64, 1, 2, 32, false, false},
    {"S 32 2x32 to 64x1", "SX24", 2, 32, 64, 1, false, false},
    {"S 1/4 1024x8 to 256x32", "SX24", 1024, 8, 256, 32, true, false},
    {"S 1/8 odd 800x5 to 100x40", "SX24", 800, 5, 100, 40, false, false, true},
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
QString generatedName(int index) { return QStringLiteral("gen%1").arg(index); }
QString vhdlName(int index) { return QStringLiteral("genvhd%1").arg(index); }

constexpr int kVhdlInitWords = 4096;

// Whether the VHDL module of `c` is synthesised too (see 3. above).
bool vhdlChecked(const MapCase& c)
{
    const std::int64_t storageWords = std::max(c.depthA, c.depthB);
    return !c.init || storageWords <= kVhdlInitWords;
}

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

// The files the generator writes for case `index`: odd cases with async
// reset, cases marked `init` with a random word at every port A address
// (in the data file that the module reads).
// The generated files of case `index`, and the text of its data file (empty
// when it has none).
struct GeneratedModule {
    rsdp::ModuleFiles files;
    std::string dataText;
};

GeneratedModule generatedModule(int index, const rsdp::DeviceFamily& family, bool vhdl = false)
{
    const MapCase& c = kCases[index];
    rsdp::ModFile mod;
    mod.deviceId = mod.deviceName = c.device;
    mod.family = family.name;
    mod.moduleName = mod.fileName = (vhdl ? vhdlName(index) : generatedName(index)).toStdString();
    mod.language = vhdl ? rsdp::HdlLanguage::Vhdl : rsdp::HdlLanguage::Verilog;
    mod.path = "./";
    mod.memory = configOf(c);
    mod.resetMode = index % 2 == 1 ? rsdp::ResetMode::Async : rsdp::ResetMode::Sync;
    rsdp::PackedWords words(c.widthA);
    if (c.init) {
        mod.initFile = mod.fileName + ".mi";
        mod.initMatch = rsdp::InitMatch::PortA;
        std::mt19937_64 random{std::uint64_t(index)};
        for (int a = 0; a < c.depthA; ++a) {
            std::uint64_t* limbs = words.append(std::uint64_t(a));
            for (int b = 0; b < c.widthA; ++b)
                if ((random() & 1) != 0)
                    limbs[b / 64] |= std::uint64_t(1) << (b % 64);
        }
    }
    const rsdp::ModuleModel model =
        rsdp::buildModuleModel(mod, rsdp::Estimate(), std::move(words));
    GeneratedModule out{rsdp::writeModuleFiles(model, mod.language, mod.fileName),
                        {}};
    if (!out.files.dataFileName.empty())
        out.dataText = rsdp::writeVerilogInitData(model);
    return out;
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
    void generatedModuleWithinEstimate_data();
    void generatedModuleWithinEstimate();
    void generatedVhdlModuleWithinEstimate_data();
    void generatedVhdlModuleWithinEstimate();

private:
    const rsdp::DeviceFamily* familyOf(const char* device) const;

    // What Yosys made of one generated module.
    struct Synthesis {
        int blocks = 0;
        int memories = 0;  // memories left unmapped
        int muxes = 0;     // 2-input multiplexer cells
        int flipFlops = 0;
        int luts = 0;      // 4-input LUTs of the remaining logic
        int otherCells = 0; // any cell of none of these kinds
    };

    QTemporaryDir m_dir;
    // Mapped block cells per case index; -1 when a memory stayed unmapped.
    QHash<int, int> m_mapped;
    QHash<int, Synthesis> m_generated;
    QHash<int, Synthesis> m_generatedVhdl;
    // Checks one module's synthesis against the estimate of case `index`.
    void checkWithinEstimate(int index, const Synthesis& s);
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
    // Per family two Yosys runs, side by side: the behavioural models of all
    // its configurations as modules of one file, and the generated modules.
    enum class Kind { Models, Verilog, Vhdl };
    struct Run {
        const rsdp::DeviceFamily* family;
        QString dir;
        Kind kind;
        std::unique_ptr<QProcess> process;
    };
    const QString ghdl = QStandardPaths::findExecutable(QStringLiteral("ghdl"));
    std::vector<Run> runs;
    for (const rsdp::DeviceFamily& f : cat.families) {
        QString models, generated, generatedVhdl;
        const QString dir = m_dir.filePath(QString::fromStdString(f.name));
        QVERIFY(QDir().mkpath(dir));
        for (int i = 0; i < kCaseCount; ++i) {
            if (familyOf(kCases[i].device) == &f) {
                models += SdpVerilog::module(moduleName(i), configOf(kCases[i]));
                const GeneratedModule module = generatedModule(i, f);
                const rsdp::ModuleFiles& files = module.files;
                generated += QString::fromStdString(files.moduleText);
                QCOMPARE(files.dataFileName.empty(), !kCases[i].init);
                if (kCases[i].init) {
                    QVERIFY(writeFile(dir + '/' + QString::fromStdString(files.dataFileName),
                                      QString::fromStdString(module.dataText)));
                }
                if (ghdl.isEmpty() || !vhdlChecked(kCases[i]))
                    continue;
                // GHDL's synthesis of the VHDL module, bounded in memory and time.
                const GeneratedModule vhdl = generatedModule(i, f, true);
                const QString vhdlFile = QString::fromStdString(vhdl.files.moduleFileName);
                QVERIFY(writeFile(dir + '/' + vhdlFile,
                                  QString::fromStdString(vhdl.files.moduleText)));
                QProcess p;
                p.setWorkingDirectory(dir);
                p.setStandardOutputFile(dir + '/' + vhdlName(i) + "_synth.v");
                p.start(QStringLiteral("/bin/sh"),
                        {"-c", "ulimit -v 4000000 && exec timeout 300 \"$@\"", "sh", ghdl,
                         "--synth", "--std=08", "--out=verilog", vhdlFile, "-e", vhdlName(i)});
                QVERIFY(p.waitForFinished(-1));
                QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                         qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
                QFile netlist(dir + '/' + vhdlName(i) + "_synth.v");
                QVERIFY(netlist.open(QIODevice::ReadOnly));
                generatedVhdl += QString::fromUtf8(netlist.readAll());
            }
        }
        if (models.isEmpty())
            continue;
        QString why;
        const QString lib = YosysMemlib::libraryFor(f, why);
        QVERIFY2(!lib.isEmpty(), qPrintable(why));
        QVERIFY(writeFile(dir + "/models.v", models));
        QVERIFY(writeFile(dir + "/generated.v", generated));
        QVERIFY(writeFile(dir + "/generated_vhdl.v", generatedVhdl));
        QVERIFY(writeFile(dir + "/rsdp_lib.txt", lib));
        for (Kind kind : {Kind::Models, Kind::Verilog, Kind::Vhdl}) {
            if (kind == Kind::Vhdl && generatedVhdl.isEmpty())
                continue;
            const QString tag = kind == Kind::Vhdl ? QStringLiteral("_vhdl") : QString();
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(dir);
            p->setProcessChannelMode(QProcess::MergedChannels);
            // The VHDL module's ram_style attribute does not survive GHDL's
            // synthesis; it is given back to the memories, as the module's
            // documentation says.
            const QString script =
                kind != Kind::Models
                    ? QStringLiteral(
                          "read_verilog generated%1.v; %2hierarchy; proc; opt; memory -nomap; "
                          "memory_libmap -lib rsdp_lib.txt; opt; techmap; opt -full; "
                          "tee -q -o fabric%1.txt stat; abc -lut 4 t:$_MUX_ %n; opt_clean; "
                          "tee -q -o luts%1.txt stat")
                          .arg(tag, kind == Kind::Vhdl
                                        ? QStringLiteral("setattr -set ram_style \"block\" m:*; ")
                                        : QString())
                    : QStringLiteral("read_verilog models.v; hierarchy; proc; opt; memory -nomap; "
                                     "memory_libmap -lib rsdp_lib.txt; opt; "
                                     "tee -q -o stat.txt stat");
            const QString log = kind == Kind::Models ? QStringLiteral("models.log")
                                                     : QStringLiteral("generated%1.log").arg(tag);
            p->start(QStringLiteral("/bin/sh"),
                     {"-c", "ulimit -v 8000000 && exec timeout 600 \"$@\"", "sh",
                      QStringLiteral(YOSYS_EXE), "-q", "-l", log, "-p", script});
            runs.push_back({&f, dir, kind, std::move(p)});
        }
    }
    const auto readStat = [](const QString& path) {
        QFile stat(path);
        if (!stat.open(QIODevice::ReadOnly))
            return QHash<QString, QHash<QString, int>>();
        return parseYosysStat(QString::fromUtf8(stat.readAll()), QStringLiteral("\\$\\S+"));
    };
    for (Run& r : runs) {
        QVERIFY2(r.process->waitForFinished(-1), "yosys did not finish");
        QVERIFY2(r.process->exitStatus() == QProcess::NormalExit && r.process->exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(r.process->readAll())));
        const QString cell = YosysMemlib::cellName(*r.family);
        const QString tag = r.kind == Kind::Vhdl ? QStringLiteral("_vhdl") : QString();
        const auto modules = readStat(r.dir + (r.kind != Kind::Models ? "/fabric" + tag + ".txt"
                                                                        : "/stat.txt"));
        const auto mapped =
            r.kind != Kind::Models ? readStat(r.dir + "/luts" + tag + ".txt") : modules;
        for (int i = 0; i < kCaseCount; ++i) {
            if (familyOf(kCases[i].device) != r.family)
                continue;
            if (r.kind == Kind::Vhdl && !vhdlChecked(kCases[i]))
                continue;
            const QString name = r.kind == Kind::Models  ? moduleName(i)
                                 : r.kind == Kind::Vhdl ? vhdlName(i)
                                                         : generatedName(i);
            QVERIFY2(modules.contains(name) && mapped.contains(name), kCases[i].name);
            const QHash<QString, int>& m = modules[name];
            if (r.kind == Kind::Models) {
                m_mapped[i] = m.value(QStringLiteral("memories"), -1) != 0 ? -1 : m.value(cell);
                continue;
            }
            Synthesis& result = r.kind == Kind::Vhdl ? m_generatedVhdl[i] : m_generated[i];
            result.memories = m.value(QStringLiteral("memories"));
            for (auto it = m.begin(); it != m.end(); ++it) {
                const QString& type = it.key();
                if (type == cell)
                    result.blocks = it.value();
                else if (type == QLatin1String("$_MUX_"))
                    result.muxes = it.value();
                else if (type.startsWith(QLatin1String("$_DFF"))
                         || type.startsWith(QLatin1String("$_SDFF"))
                         || type.startsWith(QLatin1String("$_ALDFF")))
                    result.flipFlops += it.value();
            }
            const QHash<QString, int>& l = mapped[name];
            for (auto it = l.begin(); it != l.end(); ++it) {
                const QString& type = it.key();
                if (type == QLatin1String("$lut"))
                    result.luts = it.value();
                else if (type != cell && type != QLatin1String("$_MUX_")
                         && type != QLatin1String("memories")
                         && !type.startsWith(QLatin1String("$_DFF"))
                         && !type.startsWith(QLatin1String("$_SDFF"))
                         && !type.startsWith(QLatin1String("$_ALDFF")))
                    result.otherCells += it.value();
            }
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

void tst_YosysMap::generatedModuleWithinEstimate_data() { mapsOntoEstimatedBlocks_data(); }

void tst_YosysMap::generatedModuleWithinEstimate()
{
    QFETCH(int, index);
    QVERIFY2(m_generated.contains(index), "no Yosys result");
    checkWithinEstimate(index, m_generated.value(index));
}

void tst_YosysMap::generatedVhdlModuleWithinEstimate_data() { mapsOntoEstimatedBlocks_data(); }

void tst_YosysMap::generatedVhdlModuleWithinEstimate()
{
    QFETCH(int, index);
    if (QStandardPaths::findExecutable(QStringLiteral("ghdl")).isEmpty())
        QSKIP("ghdl is not installed (tools/setup.sh installs it)");
    if (!vhdlChecked(kCases[index]))
        QSKIP("GHDL writes this memory's power-up content in a form that Yosys reads in time "
              "that grows with the square of the depth");
    QVERIFY2(m_generatedVhdl.contains(index), "no Yosys result");
    checkWithinEstimate(index, m_generatedVhdl.value(index));
}

void tst_YosysMap::checkWithinEstimate(int index, const Synthesis& s)
{
    const MapCase& c = kCases[index];
    const IPCore::numRecord r = IPCore::calSdp(c.device, c.depthA, c.widthA, c.depthB, c.widthB,
                                               c.pipeline, 0, false, false);
    QCOMPARE(s.memories, 0);
    QCOMPARE(s.blocks, r.rsdpCount);
    // The block's own output register, which the library cannot describe.
    const rsdp::DeviceFamily* family = familyOf(c.device);
    QVERIFY(family);
    const int outputRegister = c.pipeline && family->block.outputRegister ? c.widthB : 0;
    const QString counts = QStringLiteral("Yosys: %1 MUX, %2 DFF, %3 LUT; estimate: %4 MUX, "
                                          "%5 DFF (+%6 output register), %7 LUT")
                               .arg(s.muxes).arg(s.flipFlops).arg(s.luts)
                               .arg(r.muxCount).arg(r.dffCount).arg(outputRegister)
                               .arg(r.lutCount);
    // Yosys builds a write enable now and then from a 2-input multiplexer cell
    // where the estimate counts a LUT: such a cell takes the place of a LUT.
    QVERIFY2(s.luts <= r.lutCount, qPrintable(counts));
    QVERIFY2(s.muxes + s.luts <= r.muxCount + r.lutCount, qPrintable(counts));
    QVERIFY2(s.flipFlops <= r.dffCount + outputRegister, qPrintable(counts));
    QCOMPARE(s.otherCells, 0);
}

QTEST_GUILESS_MAIN(tst_YosysMap)
#include "tst_yosysmap.moc"
