// Many instances at once. Makes 200 instances of mixed shapes (widths 1 to
// 32, width ratios 1 to 8, both read and reset modes, a fifth in VHDL, a
// quarter with an initialization file) in one project, then in one run times
// `ipgen regenerate --project P --all --force` with --jobs 1 (one after
// another) against --jobs 8, and prints the speed-up: at least 5 is expected
// on an idle machine with 8 cores or more; on a busy or smaller one it is
// printed, not failed. After each way the project must list all 200 modules
// and every instance must have succeeded. Last, examples/Makefile builds the
// directory once and is run again without a change: that run must regenerate
// nothing and take well under a second (it fails at one second).
#include "benchtiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kInstances = 200;
constexpr int kJobs = 8;

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    double us = 0;
};

Run run(const QString& program, const QStringList& args, const QString& dir,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(env);
    const auto start = Bench::Clock::now();
    p.start(program, args);
    p.waitForFinished(-1);
    Run r;
    r.us = Bench::microsecondsSince(start);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The create command of instance i, writing its initialization file first
// when it has one.
QStringList createArgs(int i, const QString& dir)
{
    const int widthA = 1 << (i % 6);
    const int ratio = 1 << (i % 4);
    const int depthA = 1 << (6 + i % 5);
    const QString name = QStringLiteral("r%1").arg(i);
    QStringList args{"create", "--dir", "ip/" + name, "--name", name,
                     "--device", "MX40-CS256-C6", "--project", "design.ipproj",
                     "--set", QStringLiteral("DEPTH_A=%1").arg(depthA),
                     "--set", QStringLiteral("WIDTH_A=%1").arg(widthA),
                     "--set", QStringLiteral("DEPTH_B=%1").arg(depthA / ratio),
                     "--set", QStringLiteral("WIDTH_B=%1").arg(widthA * ratio),
                     "--set", QStringLiteral("READ=%1").arg(i % 2),
                     "--set", QStringLiteral("RESET_MODE=%1").arg(i % 3 ? "true" : "false"),
                     "--set", QStringLiteral("LANG=%1").arg(i % 5 == 0 ? 1 : 0)};
    if (i % 4 == 0) {
        QByteArray words;
        for (int w = 0; w < depthA; ++w)
            words += QByteArray::number((w * 2654435761u) & ((1u << widthA) - 1), 2) + '\n';
        QDir().mkpath(dir + "/ip/" + name);
        writeText(dir + "/ip/" + name + "/" + name + ".mi", words);
        args << "--set" << "MEM_FILE=" + name + ".mi" << "--set" << "DIMENSION_MATCH=65";
    }
    return args;
}

// Runs every argument list, `parallel` at a time; false after a message
// when one failed.
bool runMany(const QList<QStringList>& lists, const QString& dir, int parallel)
{
    for (int first = 0; first < lists.size(); first += parallel) {
        std::vector<std::unique_ptr<QProcess>> batch;
        for (int i = first; i < std::min<int>(first + parallel, lists.size()); ++i) {
            batch.emplace_back(new QProcess);
            batch.back()->setWorkingDirectory(dir);
            batch.back()->start(QStringLiteral(IPGEN_EXE), lists.at(i));
        }
        for (auto& p : batch) {
            p->waitForFinished(-1);
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                std::fprintf(stderr, "ipgen %s failed:\n%s",
                             qPrintable(p->arguments().join(' ')),
                             p->readAllStandardError().constData());
                return false;
            }
        }
    }
    return true;
}

int listedModules(const QString& project)
{
    QFile f(project);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return QJsonDocument::fromJson(f.readAll()).object().value("files").toArray().size();
}

// The whole project regenerated with `jobs` processes at a time; false after
// a message when an instance failed or the project lost an entry.
bool regenerateAll(const QString& dir, int jobs, double& us)
{
    const Run r = run(QStringLiteral(IPGEN_EXE),
                      {"regenerate", "--project", "design.ipproj", "--all", "--force", "--jobs",
                       QString::number(jobs), "--json"},
                      dir);
    us = r.us;
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    const int entries = doc.value("instances").toArray().size();
    const int listed = listedModules(dir + "/design.ipproj");
    if (r.exitCode != 0 || entries != kInstances || listed != kInstances) {
        std::fprintf(stderr, "--jobs %d: exit %d, %d instances reported, %d listed\n%s", jobs,
                     r.exitCode, entries, listed, r.err.constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = temp.path();
    if (!writeText(dir + "/design.ipproj", "{\"files\": []}\n"))
        return 1;
    QList<QStringList> creates;
    for (int i = 0; i < kInstances; ++i)
        creates << createArgs(i, dir);
    if (!runMany(creates, dir, kJobs))
        return 1;
    if (listedModules(dir + "/design.ipproj") != kInstances) {
        std::fprintf(stderr, "the project lists %d of %d modules after creating them\n",
                     listedModules(dir + "/design.ipproj"), kInstances);
        return 1;
    }
    std::printf("%d instances (%d with an initialization file), %d processor cores\n",
                kInstances, (kInstances + 3) / 4, QThread::idealThreadCount());

    // One after another and in parallel, alternated, three times each.
    std::vector<double> one, eight;
    for (int round = 0; round < 3; ++round) {
        double us = 0;
        if (!regenerateAll(dir, 1, us))
            return 1;
        one.push_back(us);
        if (!regenerateAll(dir, kJobs, us))
            return 1;
        eight.push_back(us);
    }
    const double sequential = Bench::median(one), parallel = Bench::median(eight);
    std::printf("regenerate --all --jobs 1        %10.1f ms\n", sequential / 1000);
    std::printf("regenerate --all --jobs %d        %10.1f ms   speed-up %.2f (at least 5 "
                "expected on an idle machine with %d cores; not failed)\n",
                kJobs, parallel / 1000, sequential / parallel, kJobs);
    std::printf("the project lists all %d modules after each run\n", kInstances);

    // The example Makefile over the same directory: one full build, then
    // one without a change.
    if (QStringLiteral(MAKE_EXE).isEmpty() || QStringLiteral(MAKE_EXE).endsWith("-NOTFOUND")) {
        std::printf("no GNU make: the no-change rebuild is not measured\n");
        return 0;
    }
    QFile::copy(QStringLiteral(EXAMPLE_MAKEFILE), dir + "/Makefile");
    const QStringList makeArgs{"-j8", "IP_DIR=ip", "IPGEN=" IPGEN_EXE};
    const Run full = run(QStringLiteral(MAKE_EXE), makeArgs, dir);
    if (full.exitCode != 0 || full.out.count("regenerate ") != kInstances) {
        std::fprintf(stderr, "make -j8: exit %d\n%s%s", full.exitCode, full.out.constData(),
                     full.err.constData());
        return 1;
    }
    std::vector<double> nothing;
    for (int i = 0; i < 5; ++i) {
        const Run again = run(QStringLiteral(MAKE_EXE), makeArgs, dir);
        if (again.exitCode != 0 || !again.out.contains("Nothing to be done")
            || again.out.contains("regenerate ")) {
            std::fprintf(stderr, "make -j8 without a change did something:\n%s%s",
                         again.out.constData(), again.err.constData());
            return 1;
        }
        nothing.push_back(again.us);
    }
    const double noChange = Bench::median(nothing);
    std::printf("make -j8, all %d instances         %10.1f ms\n", kInstances, full.us / 1000);
    std::printf("make -j8, no change               %10.1f ms   < 1000 ms %s\n",
                noChange / 1000, noChange < 1e6 ? "PASS" : "FAIL");
    return noChange < 1e6 ? 0 : 1;
}
