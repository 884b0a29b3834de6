/*
 * Measures how long a module takes to get through Yosys's front end, with GHDL and an awk script
 * placed before it for VHDL. Each stage writes a file that the next one reads, and the costs
 * collect in one Usage. A stage stopped at its limit ends the chain early.
 */
#include "synthesis.h"

#include <QDir>

#include <algorithm>

namespace HdlBench {

// The limit holds for each process, so the three VHDL stages may take up to 360 s together.
// ghdlPart is left untouched for Verilog.
Usage synthesise(const Design& d, bool verilog, Usage* ghdlPart)
{
    const QString log = QDir(d.dir).filePath(QStringLiteral("synthesis.log"));
    HdlBench::RunOptions bounded;
    bounded.timeLimit = kSynthesisLimit;
    QString netlist = d.file;
    Usage total;
    if (!verilog) {
        netlist = d.top + QStringLiteral("_synth.v");
        HdlBench::RunOptions toFile = bounded;
        toFile.stdoutFile = netlist;
        total = runTool(d.dir,
                        {QStringLiteral(GHDL_EXE), QStringLiteral("--synth"),
                         QStringLiteral("--std=08"), QStringLiteral("--out=verilog"), d.file,
                         QStringLiteral("-e"), d.top},
                        log, toFile);
        // Copied before the check below, so the caller also learns that GHDL was the stage that
        // was stopped.
        if (ghdlPart)
            *ghdlPart = total;
        if (!total.finished)
            return total;
        // GHDL writes the power-up content as one statement per word, which
        // Yosys reads in quadratic time; module.md's awk script moves it
        // into a $readmemb file first, as users are told to.
        const QString moved = d.top + QStringLiteral("_readmem.v");
        HdlBench::RunOptions toMoved = bounded;
        toMoved.stdoutFile = moved;
        const Usage a = runTool(d.dir,
                                {QStringLiteral(AWK_EXE), QStringLiteral("-v"),
                                 QStringLiteral("data=%1.memb").arg(d.top), QStringLiteral("-f"),
                                 QStringLiteral(READMEM_SCRIPT), netlist},
                                log, toMoved);
        // The stages run one after another, so times add up but peaks do not: 3 s at 200 MB
        // followed by 1 s at 50 MB make 4 s at 200 MB.
        total.seconds += a.seconds;
        total.megabytes = std::max(total.megabytes, a.megabytes);
        if (!a.finished) {
            total.finished = false;
            return total;
        }
        netlist = moved;
    }
    const Usage y = runTool(
        d.dir,
        {QStringLiteral(YOSYS_EXE), QStringLiteral("-q"), QStringLiteral("-p"),
         QStringLiteral("read_verilog -DSYNTHESIS %1; proc; memory -nomap; stat").arg(netlist)},
        log, bounded);
    total.seconds += y.seconds;
    total.megabytes = std::max(total.megabytes, y.megabytes);
    // Earlier stages that were stopped have already returned, so Yosys alone decides here.
    total.finished = y.finished;
    return total;
}

// A stopped step shows the limit instead of its figures, as "stopped at  120 s".
QString usageText(const Usage& u)
{
    return u.finished ? QStringLiteral("%1 s %2 MB").arg(u.seconds, 7, 'f', 2).arg(u.megabytes, 5, 'f', 0)
                      : QStringLiteral("stopped at %1 s").arg(kSynthesisLimit, 4);
}

} // namespace HdlBench
