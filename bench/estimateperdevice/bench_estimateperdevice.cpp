// `ipgen estimate` per device after start-up.
//
// 1. In-process, the work the command does for each device once the plug-in
//    is loaded and the catalogue read: the core's supportsDevice() and, for a
//    supported device, the core's estimate, IPCore::calSdp(), with the same
//    arguments the command passes (the device name as a std::string, the four
//    sizes, pipeline, the reserved 0, false, false), and the error message as
//    a QString when it does not fit. Timed per round over every device of the
//    catalogue, for configurations that fit, that do not fit and that no
//    device supports; the median round divided by the number of devices is
//    the figure, and above 1 ms per device the benchmark fails. The first
//    round after loading is printed too: caches cold, as in a command that
//    estimates each device once.
// 2. For scale, the whole command, `ipgen estimate --device ID` against
//    `ipgen estimate --all-devices`, alternated: start-up, and the difference
//    per further device. The catalogue holds a handful of devices, so that
//    difference lies within the noise of a process start; it is printed as
//    information, not checked.

#include "benchtiming.h"

#include "dev/devicearg.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kMaxPerDeviceUs = 1000.0;
constexpr int kRounds = 2000;
constexpr int kCommandRuns = 15;
const char kCoreId[] = "RAM_SDP";

struct Configuration {
    const char* name;
    int depthA, widthA, depthB, widthB;
    bool pipeline;
};

const Configuration kConfigurations[] = {
    {"1024 x 32, bypass", 1024, 32, 1024, 32, false},
    {"16384 x 8 to 4096 x 32, pipeline", 16384, 8, 4096, 32, true},
    {"2^20 x 1 to 2^15 x 32, pipeline", 1 << 20, 1, 1 << 15, 32, true},
    {"2^26 x 64, fits no device", 1 << 26, 64, 1 << 26, 64, false},
    {"uneven ports, refused", 1000, 8, 1000, 16, false},
};

// The command's work for one device; the number of devices that fit, so
// that the compiler keeps every call.
int estimateAll(IPCore::BaseIPCore* core, const QList<DEV::DeviceArg>& devices,
                const Configuration& c, QString& lastMessage)
{
    int fitting = 0;
    for (const DEV::DeviceArg& d : devices) {
        QString message;
        if (!core->supportsDevice(d)) {
            message = QStringLiteral("%1 does not support this device").arg(core->name());
        } else {
            const IPCore::numRecord usage =
                IPCore::calSdp(d.device().toStdString(), c.depthA, c.widthA, c.depthB,
                               c.widthB, c.pipeline, 0, false, false);
            if (usage.hasError)
                message = QString::fromStdString(usage.message);
        }
        if (message.isEmpty())
            ++fitting;
        else
            lastMessage = message;
    }
    return fitting;
}

struct CommandRun {
    double us = 0;
    int exitCode = -1;
    int lines = 0;
};

CommandRun runCommand(const QStringList& args)
{
    QProcess process;
    const Bench::Clock::time_point start = Bench::Clock::now();
    process.start(QStringLiteral(IPGEN_EXE), args);
    CommandRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.us = Bench::microsecondsSince(start);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = process.readAllStandardOutput().count('\n');
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Host::PluginLoader loader;
    loader.loadDirectory(QStringLiteral(RSDP_PLUGIN_DIR));
    IPCore::BaseIPCore* core = nullptr;
    for (IPCore::BaseIPCore* c : loader.cores())
        if (c->id() == QLatin1String(kCoreId))
            core = c;
    const QList<DEV::DeviceArg> devices = DEV::DeviceLibrary::devices();
    if (!core || devices.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n",
                     !core ? "the rSDP core is not in " RSDP_PLUGIN_DIR
                           : "the device catalogue is empty");
        return 1;
    }

    std::printf("estimate per device, in-process, %d devices, median of %d rounds:\n",
                int(devices.size()), kRounds);
    bool ok = true;
    for (const Configuration& c : kConfigurations) {
        QString message;
        Bench::Clock::time_point start = Bench::Clock::now();
        const int fitting = estimateAll(core, devices, c, message);
        const double firstUs = Bench::microsecondsSince(start) / devices.size();
        std::vector<double> rounds;
        rounds.reserve(kRounds);
        for (int i = 0; i < kRounds; ++i) {
            start = Bench::Clock::now();
            if (estimateAll(core, devices, c, message) != fitting) {
                std::fprintf(stderr, "FAIL: %s: the estimate changed between rounds\n", c.name);
                return 1;
            }
            rounds.push_back(Bench::microsecondsSince(start) / devices.size());
        }
        const double perDevice = Bench::median(rounds);
        const bool within = perDevice <= kMaxPerDeviceUs;
        ok = ok && within;
        std::printf("  %-34s %8.2f us  (first round %8.2f us; fits %d of %d)  <= %.0f us %s\n",
                    c.name, perDevice, firstUs, fitting, int(devices.size()), kMaxPerDeviceUs,
                    within ? "PASS" : "FAIL");
    }

    // The whole command, for scale.
    const QString one = devices.first().id();
    const QStringList sizes = {"--set", "DEPTH_A=16384", "--set", "WIDTH_A=8",
                               "--set", "DEPTH_B=4096",  "--set", "WIDTH_B=32",
                               "--set", "READ=1"};
    const QStringList oneArgs = QStringList{"estimate", "--device", one} + sizes;
    const QStringList allArgs = QStringList{"estimate", "--all-devices"} + sizes;
    bool ran = true;
    const auto timed = [&ran](const QStringList& args, int lines) {
        return [&ran, args, lines] {
            const CommandRun run = runCommand(args);
            if (run.exitCode != 0 || run.lines != lines) {
                std::fprintf(stderr, "ipgen %s: exit %d, %d lines (expected 0 and %d)\n",
                             qPrintable(args.join(' ')), run.exitCode, run.lines, lines);
                ran = false;
            }
            return run.us;
        };
    };
    const std::pair<double, double> medians = Bench::alternate(
        timed(allArgs, int(devices.size())), timed(oneArgs, 1), kCommandRuns);
    if (!ran) {
        std::fprintf(stderr, "FAIL: the command did not run as expected\n");
        return 1;
    }
    std::printf("ipgen estimate, median of %d runs each (information):\n", kCommandRuns);
    std::printf("  --device %-25s %10.1f us   (start-up and one device)\n", qPrintable(one),
                medians.second);
    std::printf("  --all-devices (%d) %18.1f us   difference per further device %8.1f us\n",
                int(devices.size()), medians.first,
                (medians.first - medians.second) / (devices.size() - 1));
    std::printf("%s\n", ok ? "PASS" : "FAIL: above 1 ms per device");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
