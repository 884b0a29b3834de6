/*
 * Takes one module through GHDL under two standards in turn and reads the simulated dout back from
 * the log. The analysis leaves its library in a work directory that the elaboration and the run of
 * the same standard then use, so the order within a standard is fixed. The usages returned match
 * the step names by index, which lets the caller walk both lists with one counter.
 */
#include "ghdlsteps.h"

#include <QDir>

namespace HdlBench {

namespace {

// The first rising edge reads address 0, and adb advances while the clock is low, so the tenth
// edge reads address 9, whose word the reference then shows on dout. cea and rst stay '0', so
// nothing is written or reset. The value is reported in decimal, and the final wait leaves no
// further events, which ends the simulation.
QByteArray testbenchVhdl(const QString& top, int aw)
{
    return QStringLiteral(
               "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n"
               "entity tb is\nend entity;\n\n"
               "architecture sim of tb is\n"
               "    signal clk, cea, rst : std_logic := '0';\n"
               "    signal ceb, oce : std_logic := '1';\n"
               "    signal din, dout : std_logic_vector(15 downto 0) := (others => '0');\n"
               "    signal ada, adb : std_logic_vector(%1 downto 0) := (others => '0');\n"
               "begin\n"
               "    dut : entity work.%2 port map (din => din, ada => ada, clka => clk, "
               "cea => cea, reseta => rst, oce => oce, dout => dout, adb => adb, clkb => clk, "
               "ceb => ceb, resetb => rst);\n"
               "    process\n    begin\n"
               "        for i in 0 to 9 loop\n"
               "            clk <= '1';\n            wait for 1 ns;\n"
               "            clk <= '0';\n            adb <= std_logic_vector(unsigned(adb) + 1);\n"
               "            wait for 1 ns;\n"
               "        end loop;\n"
               "        report \"dout \" & integer'image(to_integer(unsigned(dout)));\n"
               "        wait;\n"
               "    end process;\nend architecture;\n")
        .arg(aw - 1)
        .arg(top)
        .toUtf8();
}

} // namespace

// The nesting must follow the push_back order in runVhdl: index 0 is "GHDL 93c analysis" and index
// 5 "GHDL 08 10 cycles". A step added to one needs its counterpart in the other.
QStringList vhdlSteps()
{
    QStringList steps;
    for (const char* std : {"93c", "08"})
        for (const char* step : {"analysis", "elaboration", "10 cycles"})
            steps << QStringLiteral("GHDL %1 %2").arg(QLatin1String(std), QLatin1String(step));
    return steps;
}

// dout must point to a string; its earlier content does not matter, as the 93c pass overwrites it
// before the comparison.
std::vector<Usage> runVhdl(const Design& d, int aw, QString* dout)
{
    writeText(QDir(d.dir).filePath(QStringLiteral("tb.vhd")), testbenchVhdl(d.top, aw));
    const QString log = QDir(d.dir).filePath(QStringLiteral("tool.log"));
    std::vector<Usage> out;
    for (const QString& std : {QStringLiteral("93c"), QStringLiteral("08")}) {
        // A directory for each standard, work93c and work08, keeps the two libraries apart.
        const QString work = QStringLiteral("work") + std;
        QDir(d.dir).mkpath(work);
        const QStringList common = {QStringLiteral("--std=") + std,
                                    QStringLiteral("--workdir=") + work};
        // The module comes before tb.vhd because the test bench instantiates entity work.<top>,
        // which must already be in the library.
        out.push_back(runTool(d.dir,
                              QStringList{QStringLiteral(GHDL_EXE), QStringLiteral("-a")} + common
                                  + QStringList{d.file, QStringLiteral("tb.vhd")},
                              log));
        out.push_back(runTool(d.dir,
                              QStringList{QStringLiteral(GHDL_EXE), QStringLiteral("-e")} + common
                                  + QStringList{QStringLiteral("tb")},
                              log));
        out.push_back(runTool(d.dir,
                              QStringList{QStringLiteral(GHDL_EXE), QStringLiteral("-r")} + common
                                  + QStringList{QStringLiteral("tb")},
                              log));
        // Both standards share one log and doutOf takes the last value, so it has to be read
        // before the next pass runs.
        const QString value = doutOf(log);
        // Only the second pass has something to compare with. An empty 93c value skips the check,
        // while an empty 08 value after a non-empty one counts as a difference.
        if (std == QLatin1String("08") && value != *dout && !dout->isEmpty())
            fail(QStringLiteral("%1: dout %2 under 93c, %3 under 08").arg(d.top, *dout, value));
        *dout = value;
    }
    return out;
}

} // namespace HdlBench
