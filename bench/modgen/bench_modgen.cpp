// Generation time at depth 2 and at depth 2^20, without an initialization
// file, in one run. The generator's work must not grow with the depth: the
// module describes its storage with constants and loops, so only the digits
// of a few numbers change. Prints the times and their ratio, and fails when
// the deep configuration takes more than kMaxRatio times as long.
//
// Two measurements: the engine alone (mod-file text to module texts in
// memory) and KvModGenProxy end to end (mod file on disk to both files
// written). Each is the median of many runs, taken in alternation.

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include "estimate/estimate.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"

#include <QCoreApplication>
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
std::size_t generateInMemory(const std::string& text, const rsdp::Device& device,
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
    const rsdp::ModuleFiles files =
        rsdp::writeModuleFiles(model, reading.modFile.language, reading.modFile.fileName);
    return files.moduleText.size() + files.templateText.size();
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
    meridian.block.addressBits = 14;
    meridian.block.widths = {1, 2, 4, 8, 16, 32};
    meridian.block.writeWidths = meridian.block.widths;
    meridian.block.readWidths = meridian.block.widths;
    meridian.block.outputRegister = true;
    const rsdp::Device mx160{"MX160-FG484-C7", "MX160", "Meridian", 160};

    bool ok = true;
    std::printf("Module generation without an initialization file (median of runs)\n");
    for (const char* language : {"verilog", "vhdl"}) {
        const Case shallow{"depth 2", 2, language};
        const Case deep{"depth 2^20", std::int64_t(1) << 20, language};
        const std::string shallowText = modText(shallow, outDir);
        const std::string deepText = modText(deep, outDir);
        const std::size_t shallowSize = generateInMemory(shallowText, mx160, meridian);
        const std::size_t deepSize = generateInMemory(deepText, mx160, meridian);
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
    return ok ? 0 : 1;
}
