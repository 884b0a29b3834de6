// Generation time at depth 2 and at depth 2^20, without an initialization
// file, in one run. The generator's work must not grow with the depth: the
// module describes its storage with constants and loops, so only the digits
// of a few numbers change. Prints the times and their ratio, and fails when
// the deep configuration takes more than kMaxRatio times as long.
//
// Two measurements: the engine alone (mod-file text to module texts in
// memory) and KvModGenProxy end to end (mod file on disk to both files
// written). Each is the median of many runs, taken in alternation. The
// output is checked: the engine's texts against the SHA-256 of what it wrote
// when these cases were set up (kExpected), and the files the proxy wrote
// against the engine's texts; a difference fails the benchmark.

#include "blockmodels.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include "estimate/estimate.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kMaxRatio = 1.5;
constexpr int kEngineRuns = 400;
constexpr int kProxyRuns = 60;

// SHA-256 of module text, a zero byte and template text, by language and depth.
struct Expected {
    const char* language;
    std::int64_t depth;
    const char* sha256;
};
const Expected kExpected[] = {
    {"verilog", 2, "b71109d03416813e2314db2a3c99b681260a1d66a71cc69ede1b546c447d6715"},
    {"verilog", std::int64_t(1) << 20,
     "3ba93395877330e1715a1d9244b2b00b2804af5dc85d50e0580f68c192bcb025"},
    {"vhdl", 2, "b01cc85d027dc4210ff2b2086058afbf04e5757de976ffe2e8c6c253fd323655"},
    {"vhdl", std::int64_t(1) << 20,
     "45b8b8bdef125416b982b88c6bdb7899dad10310fbebbb5f270fc1e2ed0a7c58"},
};

struct Case {
    const char* label;
    std::int64_t depth;
    const char* language;
};

std::string modText(const Case& c, const std::string& dir)
{
    const std::string depth = std::to_string(c.depth);
    return "#RSDP-MOD 1.0 device=MX160-FG484-C7 family=Meridian name=MX160\n"
           "-mod_name bench_ram\n-file_name bench_ram\n-path " + dir + "\n-type RAM_SDP\n"
           "-file_type " + c.language + "\n-depth_0 " + depth + "\n-depth_1 " + depth +
           "\n-width_0 1\n-width_1 1\n-read_mode pipeline\n-reset_mode async\n-revision true\n";
}

// The engine's steps as KvModGenProxy runs them, without the file system.
rsdp::ModuleFiles generateInMemory(const std::string& text, const rsdp::Device& device,
                                   const rsdp::DeviceFamily& family)
{
    const rsdp::ModFileReading reading = rsdp::readModFile(text, "bench.mod");
    if (!reading.errors.empty()) {
        std::fprintf(stderr, "%s\n", reading.errors.front().c_str());
        std::exit(2);
    }
    const rsdp::Estimate estimate =
        rsdp::estimateOnDevice(device, family, reading.modFile.memory);
    const rsdp::ModuleModel model = rsdp::buildModuleModel(reading.modFile, estimate, {});
    return rsdp::writeModuleFiles(model, reading.modFile.language, reading.modFile.fileName);
}

QByteArray digest(const QByteArray& module, const QByteArray& moduleTemplate)
{
    return QCryptographicHash::hash(module + '\0' + moduleTemplate, QCryptographicHash::Sha256)
        .toHex();
}

QByteArray digest(const rsdp::ModuleFiles& files)
{
    return digest(QByteArray::fromStdString(files.moduleText),
                  QByteArray::fromStdString(files.templateText));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether `files` are what the generator is known to write for the case; a
// case without a known digest is printed with the digest it got.
bool knownOutput(const char* language, std::int64_t depth, const rsdp::ModuleFiles& files)
{
    const QByteArray got = digest(files);
    for (const Expected& e : kExpected) {
        if (e.depth == depth && std::string(e.language) == language) {
            if (*e.sha256 && got == e.sha256)
                return true;
            std::printf("  %s, depth %lld: output SHA-256 %s, expected %s\n", language,
                        static_cast<long long>(depth), got.constData(),
                        *e.sha256 ? e.sha256 : "(none recorded)");
            return false;
        }
    }
    return false;
}

double medianMicroseconds(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Runs `a` and `b` alternately `runs` times each; their median times.
std::pair<double, double> timeBoth(const std::function<void()>& a,
                                   const std::function<void()>& b, int runs)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> timesA, timesB;
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            const Clock::time_point start = Clock::now();
            (which == 0 ? a : b)();
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            (which == 0 ? timesA : timesB).push_back(us);
        }
    }
    return {medianMicroseconds(timesA), medianMicroseconds(timesB)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Host::setMessageSink([](Host::Severity severity, const QString& text) {
        if (severity != Host::Severity::Info)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const std::string outDir = dir.path().toStdString() + "/";

    rsdp::DeviceFamily meridian;
    meridian.name = "Meridian";
    meridian.block = TestModels::meridian();
    const rsdp::Device mx160{"MX160-FG484-C7", "MX160", "Meridian", 160};

    bool ok = true;
    bool outputsOk = true;
    std::printf("Module generation without an initialization file (median of runs)\n");
    for (const char* language : {"verilog", "vhdl"}) {
        const Case shallow{"depth 2", 2, language};
        const Case deep{"depth 2^20", std::int64_t(1) << 20, language};
        const std::string shallowText = modText(shallow, outDir);
        const std::string deepText = modText(deep, outDir);
        const rsdp::ModuleFiles shallowFiles = generateInMemory(shallowText, mx160, meridian);
        const rsdp::ModuleFiles deepFiles = generateInMemory(deepText, mx160, meridian);
        const std::size_t shallowSize =
            shallowFiles.moduleText.size() + shallowFiles.templateText.size();
        const std::size_t deepSize = deepFiles.moduleText.size() + deepFiles.templateText.size();
        const bool shallowKnown = knownOutput(language, shallow.depth, shallowFiles);
        const bool deepKnown = knownOutput(language, deep.depth, deepFiles);
        if (!shallowKnown || !deepKnown)
            outputsOk = false;
        const auto engine = timeBoth([&] { generateInMemory(shallowText, mx160, meridian); },
                                     [&] { generateInMemory(deepText, mx160, meridian); },
                                     kEngineRuns);

        const QString shallowMod = dir.filePath(QStringLiteral("shallow.mod"));
        const QString deepMod = dir.filePath(QStringLiteral("deep.mod"));
        for (const auto& [path, text] : {std::pair{shallowMod, shallowText}, {deepMod, deepText}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(text.c_str()) < 0)
                return 2;
        }
        // What the proxy wrote for the deep case, against the engine's texts.
        const auto proxyWroteEngineOutput = [&](const QString& mod, const rsdp::ModuleFiles& f) {
            if (KvModGenProxy().startModGen(mod, std::string(language) == "verilog"
                                                     ? IPCore::Verilog
                                                     : IPCore::VHDL,
                                            false) != 0)
                return false;
            const QString base = QString::fromStdString(outDir);
            return digest(readFile(base + QString::fromStdString(f.moduleFileName)),
                          readFile(base + QString::fromStdString(f.templateFileName)))
                   == digest(f);
        };
        const IPCore::FileType type =
            std::string(language) == "verilog" ? IPCore::Verilog : IPCore::VHDL;
        int failures = 0;
        const auto proxy = timeBoth(
            [&] { failures += KvModGenProxy().startModGen(shallowMod, type, false) != 0; },
            [&] { failures += KvModGenProxy().startModGen(deepMod, type, false) != 0; },
            kProxyRuns);
        if (failures > 0) {
            std::printf("%s: the proxy failed %d times\n", language, failures);
            return 2;
        }
        for (const auto& [mod, files] : {std::pair{shallowMod, shallowFiles}, {deepMod, deepFiles}}) {
            if (!proxyWroteEngineOutput(mod, files)) {
                std::printf("  %s: the proxy's files differ from the engine's texts\n", language);
                outputsOk = false;
            }
        }

        const double engineRatio = engine.second / engine.first;
        const double proxyRatio = proxy.second / proxy.first;
        std::printf("  %-7s engine: depth 2 %8.1f us, depth 2^20 %8.1f us, ratio %.2f"
                    "   (%zu and %zu bytes)\n",
                    language, engine.first, engine.second, engineRatio, shallowSize, deepSize);
        std::printf("  %-7s proxy:  depth 2 %8.1f us, depth 2^20 %8.1f us, ratio %.2f\n",
                    language, proxy.first, proxy.second, proxyRatio);
        ok = ok && engineRatio <= kMaxRatio && proxyRatio <= kMaxRatio;
    }
    std::printf("%s: depth 2^20 takes %s %.1f times as long as depth 2\n", ok ? "PASS" : "FAIL",
                ok ? "at most" : "more than", kMaxRatio);
    std::printf("%s: the output is %s\n", outputsOk ? "PASS" : "FAIL",
                outputsOk ? "the known one" : "not the known one");
    return ok && outputsOk ? 0 : 1;
}
