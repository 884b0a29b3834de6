// ipgen verify over a table of shapes, up to the largest memory that the
// largest device of the catalogue holds (MX160: 160 blocks of 16 Kbit), and
// over netlists of Yosys's iCE40 flow up to the same capacity: each instance
// is generated (and synthesised), then proven; one line per shape with the result, the
// proof's time and the peak memory of the tools it ran. Fails when a shape is
// not proven.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

struct Shape {
    const char* name;
    qint64 depthA, widthA, depthB, widthB;
    bool pipeline;
    bool async;
    bool init; // an initialization file of port A words, every tenth word set
};

const Shape kShapes[] = {
    {"b_1k_x8_to_x32", 1024, 8, 256, 32, true, false, true},
    {"b_4k_x16", 4096, 16, 4096, 16, false, true, false},
    {"b_16k_x32", 16384, 32, 16384, 32, true, false, true},
    {"b_64k_x8_to_x32", 65536, 8, 16384, 32, true, true, false},
    {"b_32k_x64_to_x16", 32768, 64, 131072, 16, false, false, true},
    // Port A wider than port B, one-bit words, a depth that is not a power of two.
    {"b_64_x32_to_x4", 64, 32, 512, 4, true, false, true},
    {"b_32_x32_to_x1", 32, 32, 1024, 1, false, true, false},
    {"b_64_x32_to_x1", 64, 32, 2048, 1, true, false, false},
    {"b_2k_x1_to_x32", 2048, 1, 64, 32, false, true, true},
    {"b_1000_x8_to_x32", 1000, 8, 250, 32, true, true, true},
    {"b_20k_x32_to_x8", 20480, 32, 81920, 8, true, false, true},
    // The largest device's whole capacity: 2,621,440 bits.
    {"b_80k_x32", 81920, 32, 81920, 32, true, false, true},
    {"b_80k_x32_bypass", 81920, 32, 81920, 32, false, true, false},
};

// Netlists of Yosys's iCE40 flow (synth_ice40, block RAMs of 4 Kbit), proven
// with --module and the flow's cell models: one cell, four, sixteen, 32 (the
// block RAM of the largest iCE40 devices), and with IPGEN_BENCH_LARGEST=1 the
// largest device's whole capacity (2,621,440 bits: 640 cells), which takes
// far longer than the others.
const Shape kNetlists[] = {
    {"n_1_cell", 512, 8, 512, 8, false, false, false},
    {"n_4_cells", 2048, 8, 512, 32, true, true, false},
    {"n_16_cells", 4096, 16, 4096, 16, false, false, false},
    {"n_32_cells", 8192, 16, 8192, 16, false, true, false},
};
const Shape kLargestNetlist = {"n_640_cells", 81920, 32, 81920, 32, false, true, false};
const char kIce40Cells[] = "/usr/share/yosys/ice40/cells_sim.v";

bool write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;
    int failures = 0;
    std::printf("%-20s %-10s %10s %12s  %s\n", "shape", "result", "seconds", "peak MiB", "method");
    std::fflush(stdout); // before the children inherit the buffer
    // IPGEN_BENCH_NETLISTS=1: the netlist rows only; =0: the generated
    // modules only.
    const int netlists = qEnvironmentVariableIsSet("IPGEN_BENCH_NETLISTS")
                             ? qEnvironmentVariableIntValue("IPGEN_BENCH_NETLISTS") : -1;
    std::vector<std::pair<const Shape*, bool>> rows;
    if (netlists != 1)
        for (const Shape& s : kShapes)
            rows.emplace_back(&s, false);
    if (netlists != 0 && QFile::exists(QLatin1String(kIce40Cells)))
    {
        for (const Shape& s : kNetlists)
            rows.emplace_back(&s, true);
        if (qEnvironmentVariableIntValue("IPGEN_BENCH_LARGEST") == 1)
            rows.emplace_back(&kLargestNetlist, true);
    }
    for (const auto& row : rows) {
        const Shape& s = *row.first;
        const bool netlist = row.second;
        const QString dir = tmp.filePath(QLatin1String(s.name));
        QDir().mkpath(dir);
        QByteArray ipc = "[General]\nfile=" + QByteArray(s.name) + "\nmodule=" + s.name
                         + "\ntarget_device=MX160-FG484-C7\ntype=RAM_SDP\nversion=3.0\n\n"
                           "[Config]\nLANG=0\n";
        ipc += "DEPTH_A=" + QByteArray::number(s.depthA) + "\nWIDTH_A="
               + QByteArray::number(s.widthA) + "\nDEPTH_B=" + QByteArray::number(s.depthB)
               + "\nWIDTH_B=" + QByteArray::number(s.widthB) + "\nREAD="
               + (s.pipeline ? "1" : "0") + "\nRESET_MODE=" + (s.async ? "false" : "true")
               + "\n";
        if (s.init) {
            QByteArray mi = "#format=hex\n";
            for (qint64 a = 0; a < s.depthA; a += 10)
                mi += "@" + QByteArray::number(a, 16) + "\n"
                      + QByteArray::number((a % 251 + 1) & ((qint64(1) << qMin<qint64>(s.widthA, 8)) - 1), 16)
                      + "\n";
            write(dir + "/init.mi", mi);
            ipc += "MEM_FILE=init.mi\nDIMENSION_MATCH=65\n";
        }
        write(dir + "/" + s.name + ".ipc", ipc);
        QProcess gen;
        gen.start(QStringLiteral(IPGEN_EXE), {QStringLiteral("regenerate"),
                                              dir + "/" + s.name + ".ipc", "--force"});
        gen.waitForFinished(600000);
        if (gen.exitCode() != 0) {
            std::printf("%-20s generation failed: %s\n", s.name,
                        gen.readAllStandardError().constData());
            ++failures;
            continue;
        }
        if (netlist) {
            QProcess synth;
            synth.setWorkingDirectory(dir);
            synth.start(QStringLiteral("yosys"),
                        {QStringLiteral("-q"), QStringLiteral("-p"),
                         QStringLiteral("read_verilog -DSYNTHESIS %1.v; synth_ice40 -top %1; "
                                        "write_verilog -noattr netlist.v").arg(QLatin1String(s.name))});
            synth.waitForFinished(600000);
            if (synth.exitCode() != 0) {
                std::printf("%-20s synthesis failed: %s\n", s.name,
                            synth.readAllStandardError().constData());
                ++failures;
                continue;
            }
        }
        // The proof in a child of its own, so that its peak memory is its own.
        QElapsedTimer timer;
        timer.start();
        const QByteArray ipgen(IPGEN_EXE);
        const QByteArray file = (dir + "/" + s.name + ".ipc").toLocal8Bit();
        const QByteArray report = (dir + "/verify.json").toLocal8Bit();
        const QByteArray module = (dir + "/netlist.v").toLocal8Bit();
        const pid_t pid = fork();
        if (pid == 0) {
            freopen(report.constData(), "w", stdout);
            if (netlist)
                execl(ipgen.constData(), ipgen.constData(), "verify", file.constData(), "--json",
                      "--timeout", "3000", "--module", module.constData(), "--lib", kIce40Cells,
                      static_cast<char*>(nullptr));
            else
                execl(ipgen.constData(), ipgen.constData(), "verify", file.constData(), "--json",
                      "--timeout", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        const double seconds = timer.elapsed() / 1000.0;
        const bool proven = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        QFile json(QString::fromLocal8Bit(report));
        const QJsonObject result = json.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(json.readAll()).object()
                                       : QJsonObject();
        const QString how = proven ? result.value(QStringLiteral("method")).toString()
                                   : result.value(QStringLiteral("reason")).toString();
        std::printf("%-20s %-10s %10.1f %12.0f  %s\n", s.name, proven ? "PROVEN" : "FAILED",
                    seconds, usage.ru_maxrss / 1024.0, qPrintable(how));
        std::fflush(stdout);
        if (!proven)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
