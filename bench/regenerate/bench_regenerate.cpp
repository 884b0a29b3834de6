// Benchmark 4: regeneration of a 16384 x 32 instance whose initialization
// file gives every word, against the least such a run must do: read the .mi
// file and write the module's bytes (module, template and data file, each
// through a save file as the generator writes them). Two measurements: the whole
// `ipgen regenerate` command (a process: start-up, plug-in, dialog, checks,
// configuration and mod file, generation), and the generator alone
// (KvModGenProxy::startModGen on the instance's mod file, in this process).

#include "benchtiming.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kCommandRuns = 15;
constexpr int kGeneratorRuns = 30;

const char kInstance[] =
    "[General]\nfile=inst\nmodule=inst\ntarget_device=MX160-FG484-C7\ntype=RAM_SDP\n"
    "version=3.0\n\n[Config]\nDEPTH_A=16384\nDEPTH_B=16384\nDIMENSION_MATCH=65\nLANG=0\n"
    "MEM_FILE=inst.mi\nREAD=1\nRESET_MODE=true\nWIDTH_A=32\nWIDTH_B=32\n";

QByteArray initFile()
{
    std::mt19937 words(16384);
    QByteArray text = "#format=hex\n#depth=16384\n#width=32\n";
    for (int i = 0; i < 16384; ++i)
        text += QByteArray::number(quint32(words()), 16).rightJustified(8, '0') + '\n';
    return text;
}

bool write(const QString& path, const QByteArray& content)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() && f.commit();
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fail(const char* what)
{
    std::fprintf(stderr, "bench_regenerate: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Host::setMessageSink([](Host::Severity severity, const QString& text) {
        if (severity == Host::Severity::Error)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir dir;
    const QString ipc = dir.filePath(QStringLiteral("inst.ipc"));
    const QString mi = dir.filePath(QStringLiteral("inst.mi"));
    const QString mod = dir.filePath(QStringLiteral("inst.mod"));
    if (!write(ipc, kInstance) || !write(mi, initFile()))
        fail("cannot write the instance");

    const auto command = [&] {
        QProcess p;
        const Bench::Clock::time_point start = Bench::Clock::now();
        p.start(QStringLiteral(IPGEN_EXE), {QStringLiteral("regenerate"), QStringLiteral("--force"), ipc});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            fail(qPrintable(QStringLiteral("ipgen regenerate failed:\n")
                            + QString::fromLocal8Bit(p.readAllStandardError())));
        return Bench::microsecondsSince(start);
    };
    command(); // writes the mod file that the generator runs on
    const QByteArray module = read(dir.filePath(QStringLiteral("inst.v")));
    const QByteArray moduleTemplate = read(dir.filePath(QStringLiteral("inst_tmp.v")));
    const QByteArray data = read(dir.filePath(QStringLiteral("inst.v.memh")));
    if (module.isEmpty() || moduleTemplate.isEmpty() || data.isEmpty() || !QFile::exists(mod))
        fail("the regeneration wrote no module");

    const auto generator = [&] {
        KvModGenProxy proxy;
        const Bench::Clock::time_point start = Bench::Clock::now();
        if (proxy.startModGen(mod, IPCore::Verilog, false) != KvModGenProxy::Success)
            fail("the generator failed");
        return Bench::microsecondsSince(start);
    };
    const QString baselineModule = dir.filePath(QStringLiteral("copy.v"));
    const QString baselineTemplate = dir.filePath(QStringLiteral("copy_tmp.v"));
    const QString baselineData = dir.filePath(QStringLiteral("copy.v.memh"));
    const auto baseline = [&] {
        const Bench::Clock::time_point start = Bench::Clock::now();
        if (read(mi).isEmpty() || !write(baselineModule, module)
            || !write(baselineTemplate, moduleTemplate) || !write(baselineData, data))
            fail("the baseline failed");
        return Bench::microsecondsSince(start);
    };

    std::printf("4. instance 16384 x 32, .mi of %lld bytes, module of %lld bytes, data file "
                "of %lld bytes\n",
                qint64(QFileInfo(mi).size()), qint64(module.size()), qint64(data.size()));
    const auto [commandUs, base1Us] = Bench::alternate(command, baseline, kCommandRuns);
    Bench::printRatio("   ipgen regenerate (process)", commandUs, base1Us, "read .mi, write bytes");
    const auto [generatorUs, base2Us] = Bench::alternate(generator, baseline, kGeneratorRuns);
    Bench::printRatio("   generator (KvModGenProxy)", generatorUs, base2Us, "read .mi, write bytes");
    return 0;
}
