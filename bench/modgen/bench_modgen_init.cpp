// The module generator with an initialization file that gives every word,
// against the least the same job must do: read the .mi file and write the
// bytes of the module, its data file and the template, each through a
// QSaveFile. Two sizes, 16384 x 32 and 2^20 x 32:
//
//   16384 x 32  KvModGenProxy::startModGen on a mod file for the MX160, the
//               generator exactly as a core calls it;
//   2^20 x 32   no catalogue device holds it, so the generator's steps as
//               KvModGenProxy runs them (read the mod file, estimate, read the
//               .mi file with the host's reader, build the module, write the
//               three files with the host's writer, the data file in pieces
//               as it is formatted), on a Meridian device with blocks enough.
//
// Every run's output is checked against the SHA-256 of the bytes the
// generator wrote when these cases were set up (kCases); a different output
// fails the benchmark. Also prints the peak memory of one run beyond what
// the process held before it, against the size of the output. The benchmark
// fails above either target: the time ratio (kTargetRatio) or the memory
// ratio (kTargetMemory).

#include "benchtiming.h"
#include "blockmodels.h"

#include "atomicwrite.h"
#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"
#include "modgen/initfilereading.h"

#include "estimate/estimate.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"
#include "modgen/verilogwriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr double kTargetRatio = 1.5;
constexpr double kTargetMemory = 2.0;

struct Case {
    const char* label;
    int depth;
    bool throughProxy;
    int runs;
    const char* moduleSha256;   // of "inst.v" as the generator writes it
    const char* templateSha256; // of "inst_tmp.v"
    const char* dataSha256;     // of "inst.v.memh", the power-up content the module reads
};

const Case kCases[] = {
    {"16384 x 32, KvModGenProxy", 16384, true, 31,
     "316794f4a5939f99ae44695f08d813e018ec3c7d73f522fd77b194ee7a053190",
     "27b2e9937758441bc1133b1a4257b163694e1a4d13bc1179feb60398a245e82f",
     "9f11a98411bb9f6ee1dd962dc117425c98d8b0271ef6c49f394cd4e6a4d81d26"},
    {"2^20 x 32, generator steps", 1 << 20, false, 11,
     "b0ac5eb43b4bbc0725f5137f796ebaa79ec4c132bc2d5c7125db78d3b7b60b34",
     "06bce7f452935c45f9ac31570a543e18b792e075a0b5889e6935bab9f5460dcf",
     "efc8705fef7f4eff883745ac3091a14c31a936addd65fc97632b89312e4b4964"},
};

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "bench_modgen_init: %s\n", qPrintable(what));
    std::exit(1);
}

QByteArray initFile(int depth)
{
    std::mt19937 words{std::uint32_t(depth)};
    QByteArray text = "#format=hex\n#depth=" + QByteArray::number(depth) + "\n#width=32\n";
    text.reserve(text.size() + 9 * depth);
    for (int i = 0; i < depth; ++i)
        text += QByteArray::number(quint32(words()), 16).rightJustified(8, '0') + '\n';
    return text;
}

QByteArray modFileText(int depth, const QString& dir)
{
    const QByteArray d = QByteArray::number(depth);
    return "#RSDP-MOD 1.0 device=MX160-FG484-C7 family=Meridian name=MX160\n"
           "-mod_name inst\n-file_name inst\n-path " + dir.toUtf8() + "/\n-type RAM_SDP\n"
           "-file_type verilog\n-depth_0 " + d + "\n-depth_1 " + d + "\n-width_0 32\n"
           "-width_1 32\n-read_mode pipeline\n-reset_mode sync\n-init_file inst.mi\n"
           "-init_match port_A\n-revision true\n";
}

QByteArray read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return f.readAll();
}

void write(const QString& path, const QByteArray& content)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The generator's steps as KvModGenProxy runs them, on a device that holds
// any of these memories.
void generateOnLargeDevice(const QString& modPath)
{
    rsdp::DeviceFamily meridian;
    meridian.name = "Meridian";
    meridian.block = TestModels::meridian();
    const rsdp::Device device{"MX160-FG484-C7", "MX160", "Meridian", 1 << 16};

    const QByteArray modText = read(modPath);
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(modText.constData(), std::size_t(modText.size())),
        modPath.toStdString());
    if (!reading.errors.empty())
        fail(QString::fromStdString(reading.errors.front()));
    const rsdp::ModFile& mod = reading.modFile;
    const rsdp::Estimate estimate = rsdp::estimateOnDevice(device, meridian, mod.memory);
    if (!estimate.ok)
        fail(QString::fromStdString(estimate.error));
    const QString dir = QString::fromStdString(mod.path);
    // Read as the generator reads it, streamed from the file.
    rsdp::MiContent content;
    if (!Host::readInitFile(QString::fromStdString(mod.initFile), dir, mod.memory, mod.initMatch,
                            modPath + QLatin1String(": "), content))
        fail(QStringLiteral("cannot read the .mi file"));
    const rsdp::ModuleModel model =
        rsdp::buildModuleModel(mod, estimate, std::move(content.words), content.format);
    const rsdp::ModuleFiles files = rsdp::writeModuleFiles(model, mod.language, mod.fileName);
    // Written as the generator writes them: the texts without a copy, the
    // data file piece by piece as it is formatted.
    const auto view = [](const std::string& text) {
        return QByteArray::fromRawData(text.data(), int(text.size()));
    };
    const QString problem = Host::writeFilesAtomically(
        {{dir + QString::fromStdString(files.moduleFileName), view(files.moduleText)},
         {dir + QString::fromStdString(files.templateFileName), view(files.templateText)},
         {dir + QString::fromStdString(files.dataFileName), {},
          [&model](const Host::PieceWriter& write) {
              return rsdp::writeVerilogInitData(model, write);
          }}});
    if (!problem.isEmpty())
        fail(problem);
}

// Resident memory in kB from /proc/self/status ("VmRSS", "VmHWM"); -1 when
// the system does not say.
qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key) && line.size() > int(qstrlen(key)) && line.at(qstrlen(key)) == ':')
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak of resident memory while `run` runs, beyond what was resident
// before, in bytes; -1 when the system cannot reset its peak mark. Memory
// that earlier runs freed is handed back first, so that the run cannot
// reuse it unseen.
qint64 peakGrowth(const std::function<void()>& run)
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        return -1;
    clearRefs.close();
    const qint64 before = statusKb("VmRSS");
    run();
    const qint64 peak = statusKb("VmHWM");
    return before < 0 || peak < 0 ? -1 : (peak - before) * 1024;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Host::setMessageSink([](Host::Severity severity, const QString& text) {
        if (severity == Host::Severity::Error)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary directory"));
    const QString dir = tmp.path();
    const QString modPath = dir + QLatin1String("/inst.mod");
    const QString miPath = dir + QLatin1String("/inst.mi");
    const QString modulePath = dir + QLatin1String("/inst.v");
    const QString templatePath = dir + QLatin1String("/inst_tmp.v");
    const QString dataPath = dir + QLatin1String("/inst.v.memh");
    const QString copyPath = dir + QLatin1String("/copy.v");
    const QString copyTemplatePath = dir + QLatin1String("/copy_tmp.v");
    const QString copyDataPath = dir + QLatin1String("/copy.v.memh");

    bool outputsKnown = true;
    bool memoryMet = true;
    bool timeMet = true;
    std::printf("Module generation with a full initialization file (median of runs)\n");
    for (const Case& c : kCases) {
        write(miPath, initFile(c.depth));
        write(modPath, modFileText(c.depth, dir));
        const auto generate = [&] {
            if (!c.throughProxy) {
                generateOnLargeDevice(modPath);
            } else if (KvModGenProxy().startModGen(modPath, IPCore::Verilog, false) != 0) {
                fail(QStringLiteral("%1: the generator failed").arg(QLatin1String(c.label)));
            }
        };
        QByteArray module, moduleTemplate, data;
        const auto known = [&] { return *c.moduleSha256 && *c.templateSha256 && *c.dataSha256; };
        const auto check = [&] {
            module = read(modulePath);
            moduleTemplate = read(templatePath);
            data = read(dataPath);
            if (!known())
                return;
            if (sha256(module) != c.moduleSha256 || sha256(moduleTemplate) != c.templateSha256
                || sha256(data) != c.dataSha256)
                fail(QStringLiteral("%1: the generator wrote different bytes (SHA-256 %2, %3 and "
                                    "%4)")
                         .arg(QLatin1String(c.label), QString::fromLatin1(sha256(module)),
                              QString::fromLatin1(sha256(moduleTemplate)),
                              QString::fromLatin1(sha256(data))));
        };
        const auto timedGenerate = [&] {
            const Bench::Clock::time_point start = Bench::Clock::now();
            generate();
            const double us = Bench::microsecondsSince(start);
            check();
            return us;
        };
        const auto baseline = [&] {
            const Bench::Clock::time_point start = Bench::Clock::now();
            if (read(miPath).isEmpty())
                fail(QStringLiteral("the .mi file is empty"));
            write(copyPath, module);
            write(copyTemplatePath, moduleTemplate);
            write(copyDataPath, data);
            return Bench::microsecondsSince(start);
        };

        generate(); // the first run also loads the device catalogue
        check();
        const qint64 peak = peakGrowth(generate);
        check();
        if (!known()) {
            outputsKnown = false;
            std::printf("  %s: no reference output; this run wrote SHA-256 %s, %s and %s\n",
                        c.label, sha256(module).constData(), sha256(moduleTemplate).constData(),
                        sha256(data).constData());
        }
        const auto [generatorUs, baselineUs] = Bench::alternate(timedGenerate, baseline, c.runs);
        const qint64 output = module.size() + moduleTemplate.size() + data.size();
        if (!Bench::printRatio(qPrintable(QStringLiteral("  %1").arg(QLatin1String(c.label))),
                               generatorUs, baselineUs, "read .mi, write the bytes", kTargetRatio))
            timeMet = false;
        const bool memoryWithin = peak >= 0 && double(peak) <= kTargetMemory * double(output);
        if (peak >= 0)
            std::printf("  %-32s peak memory %.1f MB for %.1f MB of output: ratio %.2f <= %.2f "
                        "%s\n",
                        "", peak / 1e6, output / 1e6, double(peak) / double(output),
                        kTargetMemory, memoryWithin ? "PASS" : "FAIL");
        else
            std::printf("  %-32s peak memory not measured: the system cannot reset its peak "
                        "mark\n", "");
        if (peak >= 0 && !memoryWithin)
            memoryMet = false;
        std::fflush(stdout);
    }
    return outputsKnown && memoryMet && timeMet ? 0 : 1;
}
