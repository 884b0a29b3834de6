// Benchmark 1: loading the rSDP plug-in up to the host's list of cores (the
// library, its verification text, the package, createCores with the
// catalogue file, the core's texts), against a minimal plug-in that exports
// the same entry points and reads the same catalogue file the same way. A
// library loads once per process, so every sample is a fresh process that
// times its own load: `bench_pluginload --once LIB`. That process links the
// libraries that ipgen links, in ipgen's order (CMakeLists.txt), since the
// dynamic linker looks a plug-in's symbols up through them in that order.

#include "benchtiming.h"

#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRuns = 100;
// The rSDP plug-in against the minimal one; above it the benchmark fails.
constexpr double kMaxRatio = 1.2;

// In the child: loads one library, lists its cores, prints the microseconds.
int loadOnce(const QString& library)
{
    Host::setMessageSink([](Host::Severity, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const Bench::Clock::time_point start = Bench::Clock::now();
    Host::PluginLoader loader;
    if (!loader.loadLibrary(library))
        return 1;
    QStringList listed;
    for (IPCore::BaseIPCore* core : loader.cores())
        listed << core->id() + QLatin1Char(' ') + core->name() + QLatin1Char(' ')
                      + core->version() + QLatin1Char(' ') + core->category().join(QLatin1Char('/'));
    const double us = Bench::microsecondsSince(start);
    if (listed.isEmpty())
        return 1;
    std::printf("%.3f\n", us);
    return 0;
}

// In the parent: one sample from a child process.
double sample(const QString& library)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), library});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "loading %s failed:\n%s\n", qPrintable(library),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Medians of `runs` samples of each library, taken in pairs whose order
// swaps from one pair to the next, so that neither library is always the
// one sampled right after the other; one sample of each first to warm up.
std::pair<double, double> pairedMedians(const QString& real, const QString& minimal, int runs)
{
    sample(real);
    sample(minimal);
    std::vector<double> realUs, minimalUs;
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            realUs.push_back(sample(real));
            minimalUs.push_back(sample(minimal));
        } else {
            minimalUs.push_back(sample(minimal));
            realUs.push_back(sample(real));
        }
    }
    return {Bench::median(realUs), Bench::median(minimalUs)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--once"))
        return loadOnce(args.at(2));

    const QString real = QStringLiteral(RSDP_PLUGIN_FILE);
    const QString minimal = QStringLiteral(MINIMAL_PLUGIN_FILE);
    const auto [realUs, minimalUs] = pairedMedians(real, minimal, kRuns);
    return Bench::printRatio("1. plug-in load to core list", realUs, minimalUs,
                             "minimal plug-in, same catalogue", kMaxRatio)
               ? 0
               : 1;
}
