// Benchmark 6: the generated module of a large memory in each downstream
// tool, against a minimal hand-written module of the same RAM.
//
// For 2^12, 2^15 and 2^17 words of 16 bits (2^17 x 16 fills 128 of the 160
// blocks of MX160), ipgen regenerate writes the module in Verilog and VHDL,
// once with a full .mi and once without one. The Verilog tools run in a
// directory beside the generated module's and name it by a relative path, so
// that the module with a .mi must find its data file from elsewhere (the
// value read back is compared with the reference's). The reference module holds the
// same RAM in the fewest lines: Verilog initialised by $readmemh, VHDL by a
// function that reads a file with textio at elaboration. Each tool step runs
// as its own process; its time and peak memory (wait4's ru_maxrss, which
// covers the processes it waited for) are printed, with the ratio generated /
// reference. At 2^17 words every ratio must stay within 2; the program ends
// with exit code 1, naming the steps, when one does not.
//
// Steps: Yosys `read_verilog; proc; memory -nomap; stat`; Icarus compile and
// a 10-cycle run; GHDL analysis, elaboration and a 10-cycle run under
// --std=93c and --std=08; Verilator --lint-only -Wall and a build with a
// 10-cycle harness (sim_main.cpp).
//
// Then the synthesis front end of both languages' modules at the same sizes:
// Yosys `read_verilog -DSYNTHESIS; proc; memory -nomap; stat` on the Verilog
// module, against `ghdl --synth --std=08 --out=verilog`, module.md's awk
// script ghdl-readmem.awk and the same Yosys script on its output for the
// VHDL module (time summed, peak memory the largest); at 2^17 words the VHDL module's must stay within 2 of the
// Verilog module's. Each synthesis step stops at kSynthesisLimit seconds,
// which counts as beyond.

#include "designs.h"
#include "ghdlsteps.h"
#include "hdltools.h"
#include "synthesis.h"
#include "verilogsteps.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace HdlBench;

namespace {

const int kSizeBits[] = {12, 15, 17};
constexpr int kRatioSizeBits = 17;
constexpr double kLimit = 2.0;

QString dataOf(const QString& dout, bool verilog)
{
    bool ok = false;
    const unsigned value = dout.toUInt(&ok, verilog ? 16 : 10);
    return ok ? QString::number(value) : dout;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const char* tool : {YOSYS_EXE, IVERILOG_EXE, VVP_EXE, GHDL_EXE, VERILATOR_EXE, AWK_EXE}) {
        if (QString::fromLatin1(tool).isEmpty()) {
            std::printf("6. Large memories in the HDL tools: skipped, a tool is not installed\n");
            return 0;
        }
    }
    // The VHDL synthesis runs the awk script that module.md gives users.
    QFile script(QStringLiteral(READMEM_SCRIPT)), help(QStringLiteral(MODULE_HELP));
    if (!script.open(QIODevice::ReadOnly) || !help.open(QIODevice::ReadOnly)
        || !help.readAll().contains(script.readAll()))
        fail(QStringLiteral("%1 does not hold %2 as it is").arg(help.fileName(), script.fileName()));
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("no temporary directory"));

    std::printf("6. Large memories (x %d bits) in the HDL tools: generated module against a "
                "hand-written one\n", kWidth);
    std::printf("   %-24s %6s %17s %17s %17s %11s %11s\n", "step", "words",
                "generated, .mi", "reference", "generated, no .mi", "time ratio", "mem ratio");
    std::fflush(stdout);
    QStringList beyond;
    for (bool verilog : {true, false}) {
        const QStringList steps = verilog ? verilogSteps() : vhdlSteps();
        for (int bits : kSizeBits) {
            const Memory m = makeMemory(bits);
            QString doutGen, doutZero, doutRef;
            const auto runAll = [&](const Design& d, QString* dout) {
                return verilog ? runVerilog(d, bits, dout) : runVhdl(d, bits, dout);
            };
            const std::vector<Usage> gen = runAll(generate(root.path(), m, verilog, true),
                                                  &doutGen);
            const std::vector<Usage> zero = runAll(generate(root.path(), m, verilog, false),
                                                   &doutZero);
            const std::vector<Usage> ref = runAll(reference(root.path(), m, verilog), &doutRef);
            if (dataOf(doutGen, verilog) != dataOf(doutRef, verilog))
                fail(QStringLiteral("2^%1 words: the generated module reads %2, the reference %3")
                         .arg(bits).arg(doutGen, doutRef));
            if (dataOf(doutZero, verilog) != QLatin1String("0"))
                fail(QStringLiteral("2^%1 words without .mi: dout %2, not 0").arg(bits).arg(doutZero));
            for (int s = 0; s < steps.size(); ++s) {
                const std::size_t i = std::size_t(s);
                const double timeRatio = gen[i].seconds / std::max(ref[i].seconds, 1e-3);
                const double memRatio = gen[i].megabytes / std::max(ref[i].megabytes, 1e-3);
                const double zeroTime = zero[i].seconds / std::max(ref[i].seconds, 1e-3);
                const double zeroMem = zero[i].megabytes / std::max(ref[i].megabytes, 1e-3);
                std::printf("   %-24s %6d %7.2f s %5.0f MB %7.2f s %5.0f MB %7.2f s %5.0f MB"
                            "  %4.1f/%4.1f  %4.1f/%4.1f\n",
                            qPrintable(steps[s]), 1 << bits, gen[i].seconds,
                            gen[i].megabytes, ref[i].seconds, ref[i].megabytes, zero[i].seconds,
                            zero[i].megabytes, timeRatio, zeroTime, memRatio, zeroMem);
                if (bits == kRatioSizeBits) {
                    // Steps under 0.2 s are dominated by process start-up.
                    const bool slow = std::max(gen[i].seconds, zero[i].seconds) > 0.2;
                    if ((slow && std::max(timeRatio, zeroTime) > kLimit)
                        || std::max(memRatio, zeroMem) > kLimit)
                        beyond << steps[s];
                }
            }
            std::fflush(stdout);
        }
    }
    std::printf("   (ratios: with .mi / without .mi, each against the reference)\n");

    // The VHDL module's synthesis against the Verilog module's.
    std::printf("\n   %-24s %6s %17s %17s %11s %11s %17s\n", "synthesis front end", "words",
                "Verilog (Yosys)", "VHDL (GHDL+Yosys)", "time ratio", "mem ratio",
                "of it GHDL");
    for (bool init : {false, true}) {
        for (int bits : kSizeBits) {
            const Memory m = makeMemory(bits);
            const Usage v = synthesise(generate(root.path(), m, true, init), true);
            Usage g;
            const Usage h = synthesise(generate(root.path(), m, false, init), false, &g);
            const QString step = init ? QStringLiteral("with .mi") : QStringLiteral("without .mi");
            const double timeRatio = h.seconds / std::max(v.seconds, 1e-3);
            const double memRatio = h.megabytes / std::max(v.megabytes, 1e-3);
            std::printf("   %-24s %6d %17s %17s %11.1f %11.1f %17s\n", qPrintable(step), 1 << bits,
                        qPrintable(usageText(v)), qPrintable(usageText(h)),
                        h.finished ? timeRatio : 0.0, h.finished ? memRatio : 0.0,
                        qPrintable(usageText(g)));
            std::fflush(stdout);
            if (bits == kRatioSizeBits
                && (!v.finished || !h.finished
                    || (std::max(v.seconds, h.seconds) > 0.2 && timeRatio > kLimit)
                    || memRatio > kLimit))
                beyond << QStringLiteral("VHDL synthesis %1 (against the Verilog module's)").arg(step);
        }
    }
    if (!beyond.isEmpty()) {
        std::printf("6. at 2^%d words, beyond %.0fx the reference: %s\n", kRatioSizeBits, kLimit,
                    qPrintable(beyond.join(QLatin1String(", "))));
        if (beyond.contains(QStringLiteral("VHDL synthesis with .mi (against the Verilog module's)")))
            std::printf("   known limit (module.md, Synthesis): GHDL 2.0 writes the power-up "
                        "content a few characters per system call, in more time than the "
                        "Verilog module's whole synthesis\n");
        return 1;
    }
    std::printf("6. at 2^%d words every step stays within %.0fx the reference\n", kRatioSizeBits,
                kLimit);
    return 0;
}
