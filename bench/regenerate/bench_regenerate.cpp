// Benchmark 4: `ipgen regenerate --force` on a 16384 x 32 instance whose
// initialization file gives every word, against the least a Qt Widgets
// process must do for the same result (bench_regenerate_minimal, beside this
// file): start on the same platform, read the same configuration and .mi
// files, and write the same bytes of configuration, mod file, module, data
// file and template, one sync per file. Both are whole processes, started and waited
// for the same way, taken in alternation; fails when ipgen takes more than
// kMaxRatio times as long, or when either one's files differ from what the
// first regeneration wrote.

#include "benchtiming.h"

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

constexpr int kRuns = 21;
constexpr double kMaxRatio = 2.0;

const char kInstance[] =
    "[General]\nfile=inst\nmodule=inst\ntarget_device=MX160-FG484-C7\ntype=RAM_SDP\n"
    "version=3.0\n\n[Config]\nDEPTH_A=16384\nDEPTH_B=16384\nDIMENSION_MATCH=65\nLANG=0\n"
    "MEM_FILE=inst.mi\nREAD=1\nRESET_MODE=true\nWIDTH_A=32\nWIDTH_B=32\n";

// What a run writes, by suffix of the instance's name.
const char* const kOutputs[] = {".ipc", ".mod", ".v", ".v.memh", "_tmp.v"};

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

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "bench_regenerate: %s\n", qPrintable(what));
    std::exit(1);
}

// Runs one process to its end; its wall time in microseconds.
double runProcess(const QString& program, const QStringList& arguments)
{
    QProcess p;
    const Bench::Clock::time_point start = Bench::Clock::now();
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0)
        fail(QStringLiteral("%1 failed:\n%2").arg(QFileInfo(program).fileName(),
                                                  QString::fromLocal8Bit(p.readAllStandardError())));
    return Bench::microsecondsSince(start);
}

// The files a run wrote into dir, in kOutputs order.
QList<QByteArray> outputs(const QString& dir)
{
    QList<QByteArray> files;
    for (const char* suffix : kOutputs)
        files << read(dir + QLatin1String("/inst") + QLatin1String(suffix));
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary directory"));
    const QString instanceDir = dir.filePath(QStringLiteral("instance"));
    const QString minimalDir = dir.filePath(QStringLiteral("minimal"));
    QDir().mkpath(instanceDir);
    QDir().mkpath(minimalDir);
    const QString ipc = instanceDir + QLatin1String("/inst.ipc");
    const QString mi = instanceDir + QLatin1String("/inst.mi");
    if (!write(ipc, kInstance) || !write(mi, initFile()))
        fail(QStringLiteral("cannot write the instance"));

    // The first regeneration writes the files that every later run, and each
    // run of the minimal process, must write again byte for byte.
    QList<QByteArray> reference;
    const auto regenerate = [&] {
        const double us = runProcess(QStringLiteral(IPGEN_EXE),
                                     {QStringLiteral("regenerate"), QStringLiteral("--force"), ipc});
        if (!reference.isEmpty() && outputs(instanceDir) != reference)
            fail(QStringLiteral("ipgen regenerate wrote different bytes in a later run"));
        return us;
    };
    const auto minimal = [&] {
        const double us = runProcess(QStringLiteral(MINIMAL_PROCESS_EXE),
                                     {instanceDir, QStringLiteral("inst"), minimalDir});
        if (outputs(minimalDir) != reference)
            fail(QStringLiteral("the minimal process did not write the same bytes"));
        return us;
    };

    regenerate();
    reference = outputs(instanceDir);
    for (const QByteArray& file : reference) {
        if (file.isEmpty())
            fail(QStringLiteral("the first regeneration left a file empty or unwritten"));
    }

    std::printf("4. regeneration of 16384 x 32, .mi of %lld bytes, module of %lld bytes\n",
                qint64(QFileInfo(mi).size()), qint64(reference.at(2).size()));
    const auto [regenerateUs, minimalUs] = Bench::alternate(regenerate, minimal, kRuns);
    return Bench::printRatio("   ipgen regenerate (process)", regenerateUs, minimalUs,
                             "minimal Qt process, same I/O", kMaxRatio)
               ? 0
               : 1;
}
