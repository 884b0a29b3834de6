// The bench that ipgen testbench writes, run against modules written by hand
// here (not taken from the generator's text): a correct implementation of the
// rSDP RAM passes; one fault at a time (a write or read on the wrong clock or
// edge, a last word that cannot be written or reads 0, a lost initialization
// word, port words in reversed order) fails with the phase named, in Icarus
// Verilog, GHDL (VHDL-2008 and VHDL-93) and, for a fault of each class, in
// Verilator (built as tst_benchfaults_verilator, labelled flows: mostly
// Verilator's own compile).
#include "ipgenprocess.h"
#include "testfiles.h"
#include "toolrun.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// One configuration: the instance and its hand-written module.
struct Config {
    // Serves as instance, module and file name alike; the bench's top module is this name with
    // "_tb" added.
    const char* name;
    // Port A writes and port B reads. Depth times width must be equal on both sides, because the
    // module keeps one memory of narrow words for both.
    int depthA, widthA, depthB, widthB;
    // With pipeline the output is o, a second register that follows r; otherwise it is r itself.
    // With async, resetb clears both without waiting for a clock.
    bool pipeline, async;
    bool init; // an initialization file of port A: word k is (37 k + 11) mod 2^widthA
};

// Shared by the module text and init.mi, so that both hold the same words. The exponent stops at
// 16, which keeps the shift within int: widthA 8 gives 256, widthA 32 gives 65536.
int initModulus(const Config& c);

// What replaces a mark of the hand-written module; empty: the correct text.
struct Fault {
    // One mark per fault, without the @ signs. It must be a mark that handWritten() has a default
    // for, or the fault has no effect.
    const char* mark;    // "WCLK", "WEDGE", "RCLK", "REDGE", "WGUARD", "RVAL", "SKIP"
    // The replacement may itself hold marks such as @DA@; handWritten() fills those in afterwards.
    const char* verilog;
    const char* vhdl;
};

// The empty mark equals none of the names, so each default stays in place.
const Fault kCorrect{"", "", ""};

// The Verilog module. Marks: @WEDGE@ @WCLK@ (write clock edge), @REDGE@ @RCLK@
// (read register edge), @WGUARD@ (an extra write condition), @RVAL@ (narrow
// word i of the word read), @SKIP@ (an initialization word left out).
const char kVerilog[] = R"(// verilator lint_off WIDTH
module @NAME@ (
    input [@WA@-1:0] din, input [@AWA@-1:0] ada, input clka, cea, reseta, oce,
    output [@WB@-1:0] dout, input [@AWB@-1:0] adb, input clkb, ceb, resetb);
    localparam N = @N@, ND = @ND@, PA = @WA@ / N, PB = @WB@ / N;
    reg [N-1:0] m [0:ND-1];
    reg [@WB@-1:0] r, o;
    integer k, i, j;
    initial begin
        r = 0;
        o = 0;
        for (k = 0; k < ND; k = k + 1)
            m[k] = 0;
        if (@INIT@)
            for (k = 0; k < ND / PA; k = k + 1)
                if (k != @SKIP@)
                    for (j = 0; j < PA; j = j + 1)
                        m[k*PA + j] = ((37*k + 11) % @MOD@) >> (j*N);
    end
    always @(@WEDGE@ @WCLK@)
        if (cea && ada < @DA@ @WGUARD@)
            for (i = 0; i < PA; i = i + 1)
                m[ada*PA + i] <= din[i*N +: N];
    generate if (@ASYNC@) begin : a
        always @(@REDGE@ @RCLK@ or posedge resetb)
            if (resetb) begin
                r <= 0;
                o <= 0;
            end else begin
                if (oce) o <= r;
                if (ceb) for (i = 0; i < PB; i = i + 1) r[i*N +: N] <= @RVAL@;
            end
    end else begin : s
        always @(@REDGE@ @RCLK@)
            if (resetb) begin
                r <= 0;
                o <= 0;
            end else begin
                if (oce) o <= r;
                if (ceb) for (i = 0; i < PB; i = i + 1) r[i*N +: N] <= @RVAL@;
            end
    end endgenerate
    assign dout = @PIPE@ ? o : r;
endmodule
)";

// The same memory as kVerilog under the same marks: words of N bits, PA of them for each write and
// PB for each read, the lowest in the low bits. Signal assignment gives o the value r had before
// the edge, so the pipeline output comes a clock later. The test a < DA drops writes past the
// depth: with depth 48 the 6-bit address still reaches 63. power_up supplies the memory's initial
// value.
const char kVhdl[] = R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity @NAME@ is
    port (
        din : in std_logic_vector(@WA@ - 1 downto 0);
        ada : in std_logic_vector(@AWA@ - 1 downto 0);
        clka, cea, reseta, oce : in std_logic;
        dout : out std_logic_vector(@WB@ - 1 downto 0);
        adb : in std_logic_vector(@AWB@ - 1 downto 0);
        clkb, ceb, resetb : in std_logic);
end entity;

architecture hand of @NAME@ is
    constant N : natural := @N@;
    constant ND : natural := @ND@;
    constant PA : natural := @WA@ / N;
    constant PB : natural := @WB@ / N;
    type mem_t is array (0 to ND - 1) of std_logic_vector(N - 1 downto 0);
    function power_up return mem_t is
        variable m : mem_t := (others => (others => '0'));
        variable w : unsigned(@WA@ - 1 downto 0);
    begin
        if @INIT@ then
            for k in 0 to ND / PA - 1 loop
                if k /= @SKIP@ then
                    w := to_unsigned((37 * k + 11) mod @MOD@, @WA@);
                    for j in 0 to PA - 1 loop
                        m(k * PA + j) := std_logic_vector(w((j + 1) * N - 1 downto j * N));
                    end loop;
                end if;
            end loop;
        end if;
        return m;
    end function;
    signal mem : mem_t := power_up;
    signal r, o : std_logic_vector(@WB@ - 1 downto 0) := (others => '0');
begin
    write_port : process (@WCLK@)
        variable a : natural;
    begin
        if @WEDGE@(@WCLK@) then
            a := to_integer(unsigned(ada));
            if cea = '1' and a < @DA@ @WGUARD@ then
                for i in 0 to PA - 1 loop
                    mem(a * PA + i) <= din((i + 1) * N - 1 downto i * N);
                end loop;
            end if;
        end if;
    end process;

    read_port : process (@RCLK@, resetb)
        variable b : natural;
    begin
        if @ASYNC@ and resetb = '1' then
            r <= (others => '0');
            o <= (others => '0');
        elsif @REDGE@(@RCLK@) then
            b := to_integer(unsigned(adb));
            if resetb = '1' then
                r <= (others => '0');
                o <= (others => '0');
            else
                if oce = '1' then
                    o <= r;
                end if;
                if ceb = '1' then
                    for i in 0 to PB - 1 loop
                        r((i + 1) * N - 1 downto i * N) <= @RVAL@;
                    end loop;
                end if;
            end if;
        end if;
    end process;

    dout <= o when @PIPE@ else r;
end architecture;
)";

// Initialization word k is (37 k + 11) modulo this.
int initModulus(const Config& c) { return 1 << qMin(c.widthA, 16); }

// The smallest n, at least 1, with 2^n >= depth: 64 gives 6, and so does 48, since 32 is too
// small. Starting at 1 keeps an address port from having no bits.
int bitsFor(int depth)
{
    int n = 1;
    while ((1 << n) < depth)
        ++n;
    return n;
}

// Builds the module in two passes: first the marks a fault may change, then the numbers and
// switches of the configuration.
QByteArray handWritten(const Config& c, bool verilog, const Fault& fault)
{
    // The memory is kept in words of the narrower port, and the deeper port gives their number.
    // For 64 x 8 written and 16 x 32 read, N is 8, ND is 64, PA is 1 and PB is 4, so read address
    // 15 takes words 60 to 63.
    const int narrow = qMin(c.widthA, c.widthB);
    // The correct text of each mark. SKIP is -1 because the loop over the words starts at 0 and so
    // never meets it.
    const QList<QPair<const char*, QByteArray>> defaults = {
        {"WCLK", "clka"},
        {"WEDGE", verilog ? "posedge" : "rising_edge"},
        {"RCLK", "clkb"},
        {"REDGE", verilog ? "posedge" : "rising_edge"},
        {"WGUARD", ""},
        {"RVAL", verilog ? "m[adb*PB + i]" : "mem(b * PB + i)"},
        {"SKIP", "-1"},
    };
    QByteArray text = verilog ? kVerilog : kVhdl;
    // This must come before the replacements below: the faults of the last word bring @DA@ or @DB@
    // into the text, and a later pass has to find them.
    for (const auto& [mark, value] : defaults) {
        const bool faulty = QByteArray(fault.mark) == mark;
        text.replace(QByteArray("@") + mark + "@",
                     faulty ? QByteArray(verilog ? fault.verilog : fault.vhdl) : value);
    }
    // Verilog takes the switches as 1 and 0, VHDL as the boolean literals.
    const auto yes = [verilog](bool b) -> QByteArray {
        return verilog ? (b ? "1" : "0") : (b ? "true" : "false");
    };
    text.replace("@NAME@", c.name);
    text.replace("@MOD@", QByteArray::number(initModulus(c)));
    text.replace("@WA@", QByteArray::number(c.widthA));
    text.replace("@WB@", QByteArray::number(c.widthB));
    text.replace("@AWA@", QByteArray::number(bitsFor(c.depthA)));
    text.replace("@AWB@", QByteArray::number(bitsFor(c.depthB)));
    text.replace("@DA@", QByteArray::number(c.depthA));
    text.replace("@DB@", QByteArray::number(c.depthB));
    text.replace("@N@", QByteArray::number(narrow));
    text.replace("@ND@", QByteArray::number(qMax(c.depthA, c.depthB)));
    text.replace("@INIT@", yes(c.init));
    text.replace("@ASYNC@", yes(c.async));
    text.replace("@PIPE@", yes(c.pipeline));
    return text;
}


// GHDL counts twice, once per language standard, so that one VHDL row checks both.
enum class Sim { Icarus, Ghdl08, Ghdl93, Verilator };

bool available(Sim sim)
{
    const auto exe = [](const char* path) {
        // A path where nothing is installed is simply not executable, which makes the row skip
        // instead of fail.
        return QFileInfo(QString::fromLocal8Bit(path)).isExecutable();
    };
    switch (sim) {
    case Sim::Icarus: return exe(IVERILOG_EXE) && exe(VVP_EXE);
    case Sim::Verilator: return exe(VERILATOR_EXE);
    default: return exe(GHDL_EXE);
    }
}

// The commands that docs/testbench.md gives, in dir.
ToolRun simulate(Sim sim, const QString& name, const QString& dir)
{
    // The compile steps come first and the simulation last; simulate() relies on this to tell a
    // failed compile from a failed run.
    QList<QPair<QString, QStringList>> steps;
    const QString top = name + "_tb";
    switch (sim) {
    case Sim::Icarus:
        // With -n, vvp ends at a $stop instead of waiting for commands, which would hang the test.
        steps = {{IVERILOG_EXE, {"-g2005", "-s", top, "-o", top + ".vvp", name + ".v", top + ".v"}},
                 {VVP_EXE, {"-n", top + ".vvp"}}};
        break;
    case Sim::Verilator:
        // Verilator puts the program it builds into obj_dir, so the second step starts it from
        // there by its path.
        steps = {{VERILATOR_EXE, {"--binary", "--timing", "-o", top, name + ".v", top + ".v"}},
                 {QDir(dir).filePath("obj_dir/" + top), {}}};
        break;
    default: {
        const QString std = sim == Sim::Ghdl08 ? "--std=08" : "--std=93";
        // The module is analysed before the bench that uses it. Elaboration and run are one step,
        // so an elaboration error comes back as GHDL's own exit status and not as -2.
        steps = {{GHDL_EXE, {"-a", std, name + ".vhd", top + ".vhd"}},
                 {GHDL_EXE, {"--elab-run", std, top}}};
    }
    }
    ToolRun run;
    // Stops at the first failing step. Only a step before the last one is turned into -2; the
    // status of the simulation itself is returned untouched, since a faulty module is meant to
    // fail there.
    for (int i = 0; i < steps.size(); ++i) {
        run = runTool(steps[i].first, steps[i].second, dir);
        if (run.exitCode != 0 && i + 1 < steps.size()) {
            run.all = steps[i].first + ": " + run.all;
            run.exitCode = -2; // a compile step failed
            return run;
        }
    }
    return run;
}

// Group 1 is the phase, which bench() compares. The expected value allows hex digits only, while
// the value got may hold x or z, as may the inputs. The anchors require that the line holds
// nothing else.
const QRegularExpression kFailLine(QStringLiteral(
    "^FAIL: phase ([a-z/ -]+) \\(([^)]*)\\), clka cycle \\d+, clkb cycle \\d+, "
    "(at|before|after) [^,]+, address (\\d+|-), expected [0-9a-f]+, got [0-9a-fxz]+; "
    "inputs din [0-9a-fxz]+ ada \\d+ cea [01xz] reseta [01xz] adb \\d+ ceb [01xz] "
    "oce [01xz] resetb [01xz]$"));

// Four bytes per read word, which the reversed-words fault needs: with one word per read,
// reversing would change nothing. It is also the configuration with an asynchronous reset.
const Config kWideRead{"hf_r4", 64, 8, 16, 32, true, true, false};
// Depth 48 is no power of two, so the last address, 47, is not the last one the 6 address bits can
// express.
const Config kOdd{"hf_odd", 48, 8, 48, 8, false, false, false};
// The opposite ratio: one write fills four of the narrow words, so losing write address 15 loses
// words 60 to 63.
const Config kWideWrite{"hf_w4", 16, 32, 64, 8, true, false, false};
// The only one with an initialization file, and deep enough to contain word 5000, which the
// lost-word fault leaves out.
const Config kDeep{"hf_deep", 16384, 8, 16384, 8, false, false, true};

} // namespace

// Needed for the structs to be stored in the test table and fetched again by QFETCH.
Q_DECLARE_METATYPE(Config)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Sim)

class tst_BenchFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }
    void bench_data();
    void bench();

private:
    QString prepared(const Config& config, bool verilog);
    QTemporaryDir m_tmp;
    // Numbers the directories, so each row works in one of its own and finds no files of an
    // earlier row.
    int m_dirs = 0;
};

// A directory with the instance generated, its bench written, and the module
// then replaced by nothing yet; empty on failure.
QString tst_BenchFaults::prepared(const Config& c, bool verilog)
{
    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("case%1").arg(++m_dirs));
    QDir().mkpath(dir);
    // The settings mirror Config: LANG 0 is Verilog and 1 is VHDL, READ 1 selects the pipeline,
    // and RESET_MODE is true for the synchronous reset. [Config] comes last so that the memory
    // keys can be appended to it below.
    QByteArray ipc = QByteArray("[General]\nfile=") + c.name + "\nmodule=" + c.name
                     + "\ntarget_device=MX40-CS256-C6\ntype=RAM_SDP\nversion=3.0\n\n[Config]\n"
                     + "DEPTH_A=" + QByteArray::number(c.depthA) + "\nDEPTH_B="
                     + QByteArray::number(c.depthB) + "\nLANG=" + (verilog ? "0" : "1")
                     + "\nREAD=" + (c.pipeline ? "1" : "0") + "\nRESET_MODE="
                     + (c.async ? "false" : "true") + "\nWIDTH_A=" + QByteArray::number(c.widthA)
                     + "\nWIDTH_B=" + QByteArray::number(c.widthB) + "\n";
    if (c.init) {
        QByteArray mi = "#format=hex\n";
        // One hex word per line, by the same formula as the hand-written module. With widthA 8,
        // word 7 is (259 + 11) mod 256 = 14, written as "e".
        for (int k = 0; k < c.depthA; ++k)
            mi += QByteArray::number((37 * k + 11) % initModulus(c), 16) + "\n";
        if (!writeFile(QDir(dir).filePath("init.mi"), mi))
            return QString();
        ipc += "MEM_FILE=init.mi\nDIMENSION_MATCH=65\n";
    }
    const QString ipcPath = QDir(dir).filePath(QLatin1String(c.name) + ".ipc");
    if (!writeFile(ipcPath, ipc))
        return QString();
    // Both commands run before either status is looked at, so a failure prints the output of both.
    // bench() afterwards writes the hand-written module under the instance's name.
    const IpgenRun gen = runIpgen({"regenerate", ipcPath, "--force"});
    const IpgenRun bench = runIpgen({"testbench", ipcPath});
    if (gen.exitCode != 0 || bench.exitCode != 0) {
        qWarning("%s\n%s", describe(gen).constData(), describe(bench).constData());
        return QString();
    }
    return dir;
}

void tst_BenchFaults::bench_data()
{
    QTest::addColumn<Config>("config");
    QTest::addColumn<bool>("verilog");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("phase"); // empty: passes; "*": any phase
    QTest::addColumn<bool>("verilator");

    // Each fault gives the Verilog text first and the VHDL text second.
    const Fault writeFalling{"WEDGE", "negedge", "falling_edge"};
    const Fault writeOnClkb{"WCLK", "clkb", "clkb"};
    const Fault readOnClka{"RCLK", "clka", "clka"};
    const Fault readFalling{"REDGE", "negedge", "falling_edge"};
    // Joined to the existing write condition, so only the top address is lost: 47 for depth 48, 15
    // for depth 16.
    const Fault lastNotWritable{"WGUARD", "&& ada != @DA@ - 1", "and a /= @DA@ - 1"};
    // Clears the entire last word on port B. VHDL cannot mix a boolean into a vector, so bool_bit,
    // which bench() adds to the module, turns it into '1' or '0' to mask the word with.
    const Fault lastReadsZero{"RVAL", "(adb == @DB@ - 1 ? {N{1'b0}} : m[adb*PB + i])",
                              "mem(b * PB + i) and (N - 1 downto 0 => bool_bit(b /= @DB@ - 1))"};
    // Word 5000 should be (37 * 5000 + 11) mod 256 = 179; left out, it stays 0, so the difference
    // can be seen.
    const Fault lostWord{"SKIP", "5000", "5000"};
    // Takes the narrow words from the top down: with PB = 4, the low byte at address 0 comes from
    // word 3 instead of word 0.
    const Fault reversed{"RVAL", "m[adb*PB + PB - 1 - i]", "mem(b * PB + PB - 1 - i)"};
    // The clock and edge faults accept any phase, while the faults of single words and of word
    // order must be caught in the phase named.
    const struct {
        const char* name;
        Config config;
        Fault fault;
        const char* phase;
        bool verilator;
    } rows[] = {
        {"correct, wide read", kWideRead, kCorrect, "", true},
        {"correct, odd depth", kOdd, kCorrect, "", false},
        {"correct, wide write", kWideWrite, kCorrect, "", false},
        {"correct, deep with init", kDeep, kCorrect, "", true},
        {"write on the falling edge of clka", kWideRead, writeFalling, "*", true},
        {"write on clkb", kOdd, writeOnClkb, "*", true},
        {"read register on clka", kWideWrite, readOnClka, "*", true},
        {"read on the falling edge of clkb", kWideRead, readFalling, "*", true},
        {"last word not writable, odd depth", kOdd, lastNotWritable, "write-all/read-all", true},
        {"last word not writable, wide write", kWideWrite, lastNotWritable, "write-all/read-all",
         false},
        {"last word reads 0, wide read", kWideRead, lastReadsZero, "write-all/read-all", true},
        {"last word reads 0, odd depth", kOdd, lastReadsZero, "write-all/read-all", false},
        {"initialization word lost", kDeep, lostWord, "power-up", true},
        {"port B words reversed", kWideRead, reversed, "write-all/read-all", true},
    };
    // Each entry becomes a Verilog and a VHDL row. The VHDL row has verilator set to false,
    // because Verilator does not read VHDL.
    for (const auto& row : rows) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Verilog").arg(row.name)))
            << row.config << true << row.fault << QString::fromLatin1(row.phase)
            << row.verilator;
        QTest::newRow(qPrintable(QStringLiteral("%1, VHDL").arg(row.name)))
            << row.config << false << row.fault << QString::fromLatin1(row.phase) << false;
    }
}

// Lets ipgen write the bench, puts the hand-written module in place of the generated one, and
// simulates the two together. A correct module must end in PASS and a faulty one in a well-formed
// FAIL line.
void tst_BenchFaults::bench()
{
    QFETCH(Config, config);
    QFETCH(bool, verilog);
    QFETCH(Fault, fault);
    QFETCH(QString, phase);
    QFETCH(bool, verilator);
#ifdef VERILATOR_ROWS
    // Verilator alone, on the rows that name it.
    if (!verilator)
        QSKIP("Icarus Verilog and GHDL run this row in tst_benchfaults");
    const QList<Sim> sims{Sim::Verilator};
#else
    Q_UNUSED(verilator);
    const QList<Sim> sims =
        verilog ? QList<Sim>{Sim::Icarus} : QList<Sim>{Sim::Ghdl08, Sim::Ghdl93};
#endif
    // One missing simulator skips the whole row, so a row that passes was run in all of its
    // simulators.
    for (Sim sim : sims)
        if (!available(sim))
            QSKIP("a simulator of the row is not installed (Icarus Verilog, GHDL or Verilator)");
    const QString dir = prepared(config, verilog);
    QVERIFY(!dir.isEmpty());
    QByteArray module = handWritten(config, verilog, fault);
    module.replace("@DA@", QByteArray::number(config.depthA));
    module.replace("@DB@", QByteArray::number(config.depthB));
    // The function goes in front of the memory type, within the architecture's declarations and
    // ahead of its use in the read process. The correct modules get it too.
    if (!verilog)
        module.replace("    type mem_t", "    function bool_bit(b : boolean) return std_logic is\n"
                                     "    begin\n        if b then\n            return '1';\n"
                                     "        end if;\n        return '0';\n    end function;\n"
                                     "    type mem_t");
    const QString name = QLatin1String(config.name);
    QVERIFY(writeFile(QDir(dir).filePath(name + (verilog ? ".v" : ".vhd")), module));

    for (Sim sim : sims) {
        const ToolRun run = simulate(sim, name, dir);
        const QByteArray what = QStringLiteral("simulator %1, exit %2\n%3")
                                    .arg(int(sim)).arg(run.exitCode).arg(run.all).toLocal8Bit();
        // A module or bench that does not compile must not count as a fault found.
        QVERIFY2(run.exitCode != -2, what);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (phase.isEmpty()) {
            // Verilator adds a line of its own after PASS.
            const int pass = lines.indexOf(QStringLiteral("PASS"));
            // PASS must be the last line or the one before it. When it is absent the index is -1
            // and pass >= 1 fails, which also makes lines[pass - 1] valid below.
            QVERIFY2(run.exitCode == 0 && pass >= 1 && pass >= lines.size() - 2, what);
            QVERIFY2(lines[pass - 1].startsWith(QLatin1String("coverage: clka ")), what);
            QVERIFY2(!run.out.contains(QLatin1String("FAIL")), what);
#ifdef VERILATOR_ROWS
            // The same stimulus as in Icarus Verilog: the same coverage.
            if (available(Sim::Icarus)) {
                const ToolRun icarus = simulate(Sim::Icarus, name, dir);
                QVERIFY2(icarus.out.split('\n').contains(lines[pass - 1]),
                         what + icarus.all.toLocal8Bit());
            }
#endif
            // The checks after this point are for faulty modules only.
            continue;
        }
        // Verilator ends a failed run by aborting ($fatal), the others with status 1.
        QVERIFY2(sim == Sim::Verilator ? run.exitCode != 0 : run.exitCode > 0, what);
        // Needed before first(), which must not be called on an empty list.
        QVERIFY2(!lines.isEmpty(), what);
        // The report has to be the very first line of output, with no coverage line or other text
        // ahead of it.
        const QRegularExpressionMatch match = kFailLine.match(lines.first());
        QVERIFY2(match.hasMatch(), what);
        if (phase != QLatin1String("*"))
            QVERIFY2(match.captured(1) == phase, what);
        // A run that has reported a failure must not go on to claim success as well.
        QVERIFY2(!run.out.contains(QLatin1String("PASS")), what);
    }
}

QTEST_GUILESS_MAIN(tst_BenchFaults)
#include "tst_benchfaults.moc"
