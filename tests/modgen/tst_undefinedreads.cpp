// The reads that the generated modules leave undefined, in every simulator:
// random two-clock stimulus with reads at the clka edges that write the same
// words (in one simulation step, and a step apart in either order), reads at
// or beyond port B's depth, writes beyond port A's, and resets. The Verilog
// modules run in Icarus and Verilator, the VHDL modules in GHDL under
// VHDL-2008 and VHDL-93, all of them in one simulation per tool, and each
// log is compared cycle by cycle with a model of its own here: unknown bits
// where a read is undefined, or without them the word before the write and
// zeros beyond the depth (always in Verilator, which has no unknown value),
// and one warning per undefined read, as UNDEFINED_READS chooses.

#include "hdlfixture.h"
#include "refmodel.h"
#include "simconfigs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>

using HdlFixture::describe;
using HdlFixture::run;

namespace {

using I = SimConfig::Init;

// Width ratios 1, 4 (port B wider) and 1/4, bypass and pipeline, sync and
// async reset, initialization files of either port, depths that are not
// powers of two and one that is.
const SimConfig kShapes[] = {
    {"ur_eq_byp_sync", 25, 8, 25, 8, false, false, I::PortA, true, false},
    {"ur_r4_pipe_async", 100, 5, 25, 20, true, true, I::PortB, false, true},
    {"ur_w4_byp_sync", 25, 20, 100, 5, false, false},
    {"ur_eq16_pipe_sync", 16, 8, 16, 8, true, false, I::PortA, false, false},
};

// `shape` is an index into kShapes, and `mode` goes unchanged into the generated benches as the
// module's parameter or generic. The position of an entry in kInstances is its number k, which
// becomes the names u<k>, d<k> and s<k>_ there.
struct Instance {
    int shape;
    const char* mode; // UNDEFINED_READS
    // The first letter is enough: of the four values only x_and_warning and x_only begin with x.
    bool unknown() const { return mode[0] == 'x'; }
    // True for x_and_warning and warning_only. Whether warnings are due does not depend on whether
    // unknown bits are.
    bool warnings() const { return QByteArray(mode).contains("warning"); }
};

// Every shape with warnings and unknown bits, and with neither; the other
// two choices on one shape each.
const Instance kInstances[] = {
    {0, "x_and_warning"}, {0, "none"},         {1, "x_and_warning"}, {1, "none"},
    {2, "x_and_warning"}, {2, "none"},         {3, "x_and_warning"}, {3, "none"},
    {0, "warning_only"},  {1, "x_only"},
};

// The length of every stimulus. parse() accepts a RESULT line only with this count, and the
// Verilog bench takes its end time from it, so the three stay in step through this constant.
constexpr int kCycles = 320;
// With 40 undefined reads an instance prints 8 single warnings, one note that further ones are
// counted, and then the counts 16 and 32.
constexpr int kUndefinedListed = 8; // warnings one by one, then counts at 16, 32, ...

// One cycle of stimulus, as the drivers read it.
struct Cycle {
    // Without its pulse a port does nothing in the model in that cycle, whatever its other inputs
    // are. The one exception is resetb of an async shape, which works without pulseB.
    bool pulseA = false, pulseB = false;
    // The model only asks whether this is zero: 1, 2 and 3 must all give the same result. It is
    // nonzero only in cycles where both clocks pulse.
    int order = 0; // 0: clka before clkb; 1, 2, 3: the same time (see the drivers)
    bool cea = false, ceb = false, oce = false, resetb = false;
    qint64 ada = 0, adb = 0;
    QByteArray din; // binary, most significant first
};

// An undefined read as the module reports it.
struct Event {
    // True for a read at or past port B's depth, false for one that overlaps a write at the same
    // time. Port A's address is kept in both cases, since the warning names it in both and the
    // test compares it.
    bool beyond;
    qint64 adb, ada;
};

// The low `width` bits of the value as text, as the vector files need them: binary(5, 4) gives
// "0101". Higher bits are dropped without notice, so the width must be large enough for the value.
QByteArray binary(qint64 value, int width)
{
    QByteArray out(width, '0');
    // Bit i counts from the least significant end and the text from the most significant, hence
    // the mirrored index.
    for (int i = 0; i < width; ++i)
        if ((value >> i) & 1)
            out[width - 1 - i] = '1';
    return out;
}

// The module as the user guide and its own comments describe it, bits
// '0', '1' or 'x', least significant first in memory.
class Model
{
public:
    // The memory is one flat string of bits sized from port A, and port B cuts its words out of
    // the same string. This needs depthB * widthB to be no more than depthA * widthA; in kShapes
    // the two are equal. Memory and both output registers start as zeros.
    Model(const SimConfig& c, const InitFile& init, bool unknown)
        : m_c(c), m_unknown(unknown), m_memory(int(c.depthA * c.widthA), '0'),
          m_read(int(c.widthB), '0'), m_out(int(c.widthB), '0')
    {
        // The words of an initialization file have the width of the port it is written for, so the
        // same address lands on other bits for the other port. In the shape with widths 5 and 20,
        // word 3 of a port B file fills bits 60 to 79, which are port A's words 12 to 15.
        const bool portA = c.init == I::PortA;
        const qint64 width = portA ? c.widthA : c.widthB;
        for (const auto& [address, value] : init.words)
            for (qint64 i = 0; i < width; ++i)
                m_memory[int(address * width + i)] = value[std::size_t(i)] ? '1' : '0';
    }

    // dout after the cycle, most significant first; an undefined read in `event`.
    QByteArray cycle(const Cycle& in, std::optional<Event>& event)
    {
        // Cleared first, so that a cycle without an undefined read leaves no event from an earlier
        // call.
        event.reset();
        // An async reset acts without a clkb pulse, so it is handled before and apart from the
        // pulse below.
        if (m_c.async && in.resetb)
            clear();
        const bool together = in.order != 0;
        // A write at or beyond port A's depth changes nothing and cannot collide with a read
        // either, because the same flag guards both.
        const bool writes = in.pulseA && in.cea && in.ada < m_c.depthA;
        // Reset wins over the clock enable: a read during reset neither loads a word nor counts as
        // undefined.
        const bool loads = in.pulseB && !in.resetb && in.ceb;
        // Apart, clka comes first and the read sees its word.
        if (writes && !together)
            write(in);
        if (in.pulseB) {
            // A sync reset takes effect only here, at a clkb edge. For an async shape the
            // registers are already zero and this changes nothing.
            if (in.resetb) {
                clear();
            } else {
                // The output register must take the old read word before read() replaces it. In
                // the other order a pipeline shape would show its word one clkb pulse too early.
                // This step depends on oce alone: with ceb low the output still takes the word
                // held in m_read.
                if (m_c.pipeline && in.oce)
                    m_out = m_read;
                // Only a write in the same step can make the read undefined. After a separate clka
                // edge the new word is already in memory and the read is an ordinary one.
                if (loads)
                    read(in, together && writes, event);
            }
        }
        // Writing after the read is what gives the read the word before the write, both where no
        // unknown bits are wanted and in the bits outside the overlap.
        if (writes && together)
            write(in);
        // In a pipeline shape an undefined word reaches dout only at a later clkb pulse with oce
        // high, or never if a reset or another read comes first. The event is still reported in
        // the cycle of the read itself.
        QByteArray dout = m_c.pipeline ? m_out : m_read;
        // The registers hold bit 0 first, the simulators print the most significant bit first.
        std::reverse(dout.begin(), dout.end());
        return dout;
    }

private:
    // Reset clears the two registers and leaves the memory as it is.
    void clear()
    {
        m_read.fill('0');
        m_out.fill('0');
    }

    // The caller must have checked ada against port A's depth, since there is no check here and
    // the index would run past the memory. With width 5 and ada 7, bits 35 to 39 are set, bit 35
    // from the last character of din.
    void write(const Cycle& in)
    {
        for (int i = 0; i < int(m_c.widthA); ++i)
            m_memory[int(in.ada * m_c.widthA) + i] = in.din[int(m_c.widthA) - 1 - i];
    }

    // The read sees the memory before a write at the same time.
    void read(const Cycle& in, bool collides, std::optional<Event>& event)
    {
        // Bit range of the word in the flat memory, with r1 just past its end. Working in bits
        // lets one overlap test serve every width ratio.
        const qint64 r0 = in.adb * m_c.widthB, r1 = r0 + m_c.widthB;
        // This comes before any access to the memory, which has no bits for such an address. It
        // also returns before the overlap test, so a read gives at most one event even when a
        // write happens in the same step.
        if (in.adb >= m_c.depthB) {
            m_read.fill(m_unknown ? 'x' : '0');
            event = Event{true, in.adb, in.ada};
            return;
        }
        // The whole old word is taken first; only the overlapping bits are then replaced.
        m_read = m_memory.mid(int(r0), int(m_c.widthB));
        // With widths 5 and 20, a write to ada 6 covers bits 30 to 34 and a read of adb 1 covers
        // 20 to 39, so only bits 10 to 14 of the read word become x. With widths 20 and 5, ada 3
        // covers 60 to 79 and adb 13 covers 65 to 69, so the whole read word does.
        const qint64 w0 = in.ada * m_c.widthA, w1 = w0 + m_c.widthA;
        if (collides && w0 < r1 && r0 < w1) {
            // The event is set whether or not unknown bits are wanted, so the expected warnings do
            // not depend on that choice.
            event = Event{false, in.adb, in.ada};
            if (m_unknown)
                for (qint64 bit = std::max(r0, w0); bit < std::min(r1, w1); ++bit)
                    m_read[int(bit - r0)] = 'x';
        }
    }

    SimConfig m_c;
    bool m_unknown;
    // m_read is the register loaded from memory. m_out is the second register, loaded from m_read
    // and shown only by pipeline shapes.
    QByteArray m_memory, m_read, m_out;
};

// Uniform from 0 to limit - 1. The distribution includes both of its bounds, so limit must be at
// least 1.
qint64 below(std::mt19937_64& random, qint64 limit)
{
    return std::uniform_int_distribution<qint64>(0, limit - 1)(random);
}

// True with probability p; the number drawn is at least 0 and less than 1.
bool chance(std::mt19937_64& random, double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p;
}

// The cycles follow from the generator's state and the order of the draws, so one more or one
// fewer draw changes everything after it. The standard leaves the distributions' algorithms open,
// so another standard library may give other cycles; initTestCase() checks that they still contain
// enough undefined reads.
std::vector<Cycle> stimulus(const SimConfig& c, std::mt19937_64& random)
{
    const int awa = addressBits(c.depthA), awb = addressBits(c.depthB);
    // Mostly a valid address, and in 8 % of the cases one the address bits can express but the
    // depth does not reach. For depth 25 and five bits the room is 7 and those are 25 to 31. For
    // depth 16 and four bits the room is 0, and the first condition keeps below() from being
    // called with it.
    const auto address = [&](qint64 depth, int bits) {
        const qint64 room = (qint64(1) << bits) - depth;
        return room > 0 && chance(random, 0.08) ? depth + below(random, room) : below(random, depth);
    };
    std::vector<Cycle> cycles;
    int resetLeft = 0;
    for (int n = 0; n < kCycles; ++n) {
        Cycle in;
        in.pulseA = chance(random, 0.85);
        in.pulseB = chance(random, 0.85);
        // Clocks can only share a time if both pulse. About 40 % of these cycles do, split evenly
        // between the orders 1, 2 and 3.
        if (in.pulseA && in.pulseB && chance(random, 0.4))
            in.order = 1 + int(below(random, 3));
        in.cea = chance(random, 0.7);
        in.ada = address(c.depthA, awa);
        for (qint64 i = 0; i < c.widthA; ++i)
            in.din += chance(random, 0.5) ? '1' : '0';
        in.ceb = chance(random, 0.8);
        // The override after this draw picks the port B word that holds the first bit of port A's
        // word. With widths 5 and 20, ada 7 gives 35 / 20 = 1; with 20 and 5, ada 3 gives 60 / 5 =
        // 12, the first of the four words written. Requiring ada below its depth keeps the result
        // below port B's.
        in.adb = address(c.depthB, awb);
        // Often the word being written, so that reads meet writes.
        if (in.order != 0 && chance(random, 0.4) && in.ada < c.depthA)
            in.adb = in.ada * c.widthA / c.widthB;
        in.oce = chance(random, 0.7);
        // A reset starts in 3 % of the cycles outside one and lasts one to three cycles, counted
        // whether clkb pulses or not. A sync shape may therefore miss a short one, which the model
        // follows.
        if (resetLeft == 0 && chance(random, 0.03))
            resetLeft = 1 + int(below(random, 3));
        // Set before the count goes down, so that a length of 2 gives exactly two cycles of reset.
        in.resetb = resetLeft > 0;
        if (resetLeft > 0)
            --resetLeft;
        cycles.push_back(in);
    }
    return cycles;
}

// One line per cycle for the drivers, in the order pulseA, pulseB, order, cea, ada, din, ceb, adb,
// oce, resetb. For the 16 by 8 shape a line could read "1 1 2 1 0011 10100101 1 0011 0 0". The
// order and the field widths are a contract with both HDL drivers; reseta has no field.
QByteArray vectorText(const SimConfig& c, const std::vector<Cycle>& cycles)
{
    // The address fields are as wide as the AWA and AWB that the benches pass to the drivers.
    const int awa = addressBits(c.depthA), awb = addressBits(c.depthB);
    QByteArray out;
    for (const Cycle& in : cycles) {
        out += QByteArray::number(in.pulseA) + ' ' + QByteArray::number(in.pulseB) + ' '
               + QByteArray::number(in.order) + ' ' + QByteArray::number(in.cea) + ' '
               + binary(in.ada, awa) + ' ' + in.din + ' ' + QByteArray::number(in.ceb) + ' '
               + binary(in.adb, awb) + ' ' + QByteArray::number(in.oce) + ' '
               + QByteArray::number(in.resetb) + '\n';
    }
    return out;
}

// What one simulator printed for one instance.
struct Log {
    QStringList dout;     // per cycle, lower case
    QList<Event> details; // the warnings of single undefined reads
    QList<int> counts;    // "N undefined reads so far"
    int notes = 0;        // "further undefined reads are counted"
    // Stays false when the RESULT line is missing or names another number of cycles, which
    // simulators() reports as not finished.
    bool done = false;
};

// Sorts the mixed output of all instances into one log each, keeping the order within an instance.
// A log is created at the first line that names its instance, and lines that match no pattern are
// ignored.
QMap<QString, Log> parse(const QString& output)
{
    QMap<QString, Log> logs;
    // U, Z and - are accepted although the model never gives them: such a line must reach the
    // comparison and fail there with its cycle, not vanish and shift the later ones. The printed
    // cycle number is not used; the position in the list counts.
    const QRegularExpression doutLine(QStringLiteral("^(u\\d+) (\\d+) ([01xXuUzZ-]+)$"));
    // Every warning names the instance itself, as each tool writes its path:
    // "tb_undefined.u0:" (Icarus), "TOP.tb_undefined.u0:" (Verilator),
    // ":tb_undefined:u0:" (GHDL), never a block or process inside it.
    const QString instance = QStringLiteral("(?:^|\\s)(?|(?:TOP\\.)?tb_undefined\\.(u\\d+):|:tb_undefined:(u\\d+):) ");
    // The (?| group in `instance` numbers its alternatives alike, so the instance name is capture
    // 1 whichever path style matched. The kind of read is then 2, port B's address 3 and port A's
    // 4.
    const QRegularExpression detail(
        instance + QStringLiteral("read (during write|beyond the depth) at time [^:]*: "
                                  "port B address (\\d+) .*port A address (\\d+)"));
    const QRegularExpression count(instance + QStringLiteral("(\\d+) undefined reads so far"));
    const QRegularExpression note(instance + QStringLiteral("further undefined reads"));
    const QRegularExpression done(QStringLiteral("^(u\\d+) RESULT cycles=%1$").arg(kCycles));
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m;
        if ((m = doutLine.match(line)).hasMatch()) {
            logs[m.captured(1)].dout << m.captured(3).toLower();
        } else if ((m = detail.match(line)).hasMatch()) {
            // The pattern allows just two kinds, so whatever is not "during write" is a read
            // beyond the depth.
            logs[m.captured(1)].details << Event{m.captured(2) != QLatin1String("during write"),
                                                 m.captured(3).toLongLong(),
                                                 m.captured(4).toLongLong()};
        } else if ((m = count.match(line)).hasMatch()) {
            logs[m.captured(1)].counts << m.captured(2).toInt();
        } else if ((m = note.match(line)).hasMatch()) {
            ++logs[m.captured(1)].notes;
        } else if ((m = done.match(line)).hasMatch()) {
            logs[m.captured(1)].done = true;
        }
    }
    return logs;
}

// Connects each port to the net of the same name with the instance's prefix, as in ".din(s0_din),
// .ada(s0_ada)". The module and its driver get the same list, and that alone joins them.
QString portList(const QString& p)
{
    QStringList map;
    for (const char* port :
         {"din", "ada", "clka", "cea", "reseta", "oce", "dout", "adb", "clkb", "ceb", "resetb"})
        map << QStringLiteral(".%1(%2%1)").arg(QLatin1String(port), p);
    return map.join(QLatin1String(", "));
}

} // namespace

// initTestCase() writes the modules and vectors and computes what to expect; the other tests read
// its results and add only their own benches and build files. Qt Test runs it first and skips the
// rest if it fails, so they need not check that its files and lists exist.
class TestUndefinedReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void simulators_data();
    void simulators();
    void unknownChoiceRefused_data();
    void unknownChoiceRefused();
    void ghdlSynthesisQuiet_data();
    void ghdlSynthesisQuiet();
    void noCommentReadsAsDirective();

private:
    // Absolute path in the temporary directory. The tools also run with that directory as their
    // working directory, so the bare file names in their arguments and in the benches mean the
    // same files.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString verilogTop() const;
    QString vhdlTop() const;
    QString simulate(const QString& tool, QString& output);

    // Deleted with everything in it when the test object goes.
    QTemporaryDir m_dir;
    std::vector<std::vector<Cycle>> m_stimulus;  // per shape
    // m_expected[0][k] and m_expected[1][k] belong to kInstances[k]. The two are equal for the
    // modes that ask for no unknown bits.
    std::vector<QStringList> m_expected[2];      // per instance: dout without, with unknown bits
    std::vector<QList<Event>> m_events;          // per instance
};

void TestUndefinedReads::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A missing tool fails the whole test at once, not just the rows that need it.
    for (const char* tool : {IVERILOG_EXE, VVP_EXE, GHDL_EXE, VERILATOR_EXE})
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(tool)).isExecutable(),
                 qPrintable(QStringLiteral("tool not found: %1").arg(tool)));
    const QString dir = m_dir.path() + QLatin1Char('/');
    std::vector<InitFile> inits;
    int seed = 340;
    // Every shape has its own generator, seeded by its place in kShapes from 340 on. Appending a
    // shape leaves the others' data alone; inserting one changes all that follow it.
    for (const SimConfig& c : kShapes) {
        std::mt19937_64 random(seed++);
        // The initialization file draws from the generator before the stimulus does, so the order
        // of these two calls is part of what makes the data repeatable.
        inits.push_back(makeInitFile(c, random));
        QString initArgument;
        if (c.init != I::None) {
            // The file object ends with this block, which flushes and closes it before the
            // generator is given its name.
            QFile mi(path(QLatin1String(c.name) + QLatin1String(".mi")));
            QVERIFY(mi.open(QIODevice::WriteOnly) && mi.write(inits.back().text) > 0);
            initArgument = mi.fileName();
        }
        for (bool verilog : {true, false}) {
            const QString failure = HdlFixture::generate(c, verilog, dir, initArgument);
            QVERIFY2(failure.isEmpty(), qPrintable(QLatin1String(c.name) + ": " + failure));
        }
        m_stimulus.push_back(stimulus(c, random));
        // The benches name this file without a directory, so the simulators have to run in m_dir
        // to find it.
        QFile vec(path(QLatin1String(c.name) + QLatin1String(".vec")));
        const QByteArray text = vectorText(c, m_stimulus.back());
        QVERIFY(vec.open(QIODevice::WriteOnly) && vec.write(text) == text.size());
    }
    for (const Instance& instance : kInstances) {
        const SimConfig& c = kShapes[instance.shape];
        QList<Event> events;
        // Two runs of the model per instance: without unknown bits, for Verilator, and with them
        // where the mode asks for them.
        for (int unknown = 0; unknown < 2; ++unknown) {
            Model model(c, inits[std::size_t(instance.shape)], unknown && instance.unknown());
            QStringList dout;
            for (const Cycle& in : m_stimulus[std::size_t(instance.shape)]) {
                std::optional<Event> found;
                dout << QString::fromLatin1(model.cycle(in, found));
                // Both runs meet the same undefined reads, so they are collected in one run only;
                // otherwise each would be expected twice.
                if (found && unknown)
                    events << *found;
            }
            m_expected[unknown].push_back(dout);
        }
        m_events.push_back(events);
        // The stimulus meets what it is for: reads during writes, and reads
        // beyond the depth where the depth leaves room for them.
        int during = 0, beyond = 0;
        for (const Event& e : events)
            ++(e.beyond ? beyond : during);
        QVERIFY2(during >= 10, c.name);
        // A power of two has no address beyond its depth: 16 & 15 is 0, while 25 & 24 is 24.
        QVERIFY2(beyond >= 3 || (c.depthB & (c.depthB - 1)) == 0, c.name);
        // With 17 to 63 undefined reads every warning instance gets past the single warnings and
        // prints the count 16, and 32 if it has that many, but not 64. The checks in simulators()
        // rely on the lower bound.
        QVERIFY2(events.size() > 2 * kUndefinedListed && events.size() < 64, c.name);
    }
}

// One module with all instances side by side, each with its own nets s<k>_, its memory u<k> and
// its driver d<k>. parse() finds the warnings by the names tb_undefined and u<k>, so these must
// not change alone.
QString TestUndefinedReads::verilogTop() const
{
    QString top = QStringLiteral("module tb_undefined;\n");
    QString body;
    for (std::size_t k = 0; k < std::size(kInstances); ++k) {
        const Instance& instance = kInstances[k];
        const SimConfig& c = kShapes[instance.shape];
        const QString p = QStringLiteral("s%1_").arg(k);
        top += QStringLiteral("    wire [%1:0] %2din; wire [%3:0] %2ada; wire [%4:0] %2dout; "
                              "wire [%5:0] %2adb;\n"
                              "    wire %2clka, %2cea, %2reseta, %2oce, %2clkb, %2ceb, %2resetb;\n")
                   .arg(c.widthA - 1).arg(p).arg(addressBits(c.depthA) - 1).arg(c.widthB - 1)
                   .arg(addressBits(c.depthB) - 1);
        body += QStringLiteral("    %1 #(.UNDEFINED_READS(\"%2\")) u%3 (%4);\n")
                    .arg(QLatin1String(c.name), QLatin1String(instance.mode)).arg(k)
                    .arg(portList(p));
        // NAME is the name of the memory, not of the driver, so that the driver's lines and the
        // memory's warnings end up in the same log.
        body += QStringLiteral("    undefined_driver #(.NAME(\"u%1\"), .VECTORS(\"%2.vec\"), "
                               ".WA(%3), .WB(%4), .AWA(%5), .AWB(%6)) d%1 (%7);\n")
                    .arg(k).arg(QLatin1String(c.name)).arg(c.widthA).arg(c.widthB)
                    .arg(addressBits(c.depthA)).arg(addressBits(c.depthB)).arg(portList(p));
    }
    // Ten time units per cycle and ten to spare, so 3210 for 320 cycles. A driver that has not
    // printed its RESULT line by then counts as unfinished.
    return top + body
           + QStringLiteral("    initial #%1 $finish;\nendmodule\n").arg(10 * kCycles + 10);
}

// The VHDL twin of verilogTop(), with the same instance and signal names. It sets no end time of
// its own.
QString TestUndefinedReads::vhdlTop() const
{
    QString top = QStringLiteral("library ieee;\nuse ieee.std_logic_1164.all;\n\n"
                                 "entity tb_undefined is\nend entity tb_undefined;\n\n"
                                 "architecture sim of tb_undefined is\n");
    QString body;
    for (std::size_t k = 0; k < std::size(kInstances); ++k) {
        const Instance& instance = kInstances[k];
        const SimConfig& c = kShapes[instance.shape];
        const QString p = QStringLiteral("s%1_").arg(k);
        // A width of 5 gives "std_logic_vector(4 downto 0)".
        const auto vector = [](qint64 width) {
            return QStringLiteral("std_logic_vector(%1 downto 0)").arg(width - 1);
        };
        top += QStringLiteral("    signal %1din : %2;\n    signal %1ada : %3;\n"
                              "    signal %1dout : %4;\n    signal %1adb : %5;\n"
                              "    signal %1clka, %1cea, %1reseta, %1oce, %1clkb, %1ceb, "
                              "%1resetb : std_logic;\n")
                   .arg(p, vector(c.widthA), vector(addressBits(c.depthA)), vector(c.widthB),
                        vector(addressBits(c.depthB)));
        QString map = portList(p);
        // Turns the Verilog list into a VHDL one: ".din(s0_din)" becomes "din => s0_din".
        map.replace(QRegularExpression(QStringLiteral("\\.(\\w+)\\((\\w+)\\)")),
                    QStringLiteral("\\1 => \\2"));
        body += QStringLiteral("    u%1 : entity work.%2 generic map (UNDEFINED_READS => \"%3\")\n"
                               "        port map (%4);\n")
                    .arg(k).arg(QLatin1String(c.name), QLatin1String(instance.mode), map);
        body += QStringLiteral("    d%1 : entity work.undefined_driver\n"
                               "        generic map (NAME => \"u%1\", VECTORS => \"%2.vec\",\n"
                               "                     WA => %3, WB => %4, AWA => %5, AWB => %6)\n"
                               "        port map (%7);\n")
                    .arg(k).arg(QLatin1String(c.name)).arg(c.widthA).arg(c.widthB)
                    .arg(addressBits(c.depthA)).arg(addressBits(c.depthB)).arg(map);
    }
    // Signals have to be declared before `begin` and instances come after it, which is why the two
    // texts are collected apart.
    return top + QStringLiteral("begin\n") + body + QStringLiteral("end architecture sim;\n");
}

// Builds and runs the bench in `tool`; an empty text, or what failed.
QString TestUndefinedReads::simulate(const QString& tool, QString& output)
{
    QStringList verilogModules, vhdlModules;
    for (const SimConfig& c : kShapes) {
        verilogModules << QLatin1String(c.name) + QLatin1String(".v");
        vhdlModules << QLatin1String(c.name) + QLatin1String(".vhd");
    }
    const QString hdl = QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/");
    // Programs with their arguments, run in this order: first the build, then the simulation.
    QList<QPair<QString, QStringList>> steps;
    if (tool == QLatin1String("icarus")) {
        if (!QFile::exists(path(QStringLiteral("tb_undefined.v"))))
            return QStringLiteral("no Verilog bench");
        // The option -g2005 holds Icarus to Verilog-2005, so a module that uses SystemVerilog does
        // not get through.
        steps << qMakePair(QStringLiteral(IVERILOG_EXE),
                           QStringList{QStringLiteral("-g2005"), QStringLiteral("-o"),
                                       QStringLiteral("undefined.vvp"),
                                       QStringLiteral("tb_undefined.v"),
                                       hdl + QLatin1String("undefined_driver.v")}
                               + verilogModules);
        // With -n a $stop ends the run; without it vvp would wait at its prompt.
        steps << qMakePair(QStringLiteral(VVP_EXE),
                           QStringList{QStringLiteral("-n"), QStringLiteral("undefined.vvp")});
    } else if (tool == QLatin1String("verilator")) {
        // Verilator's warnings do not fail the build because of -Wno-fatal; --timing is needed for
        // the delays in the bench.
        steps << qMakePair(QStringLiteral(VERILATOR_EXE),
                           QStringList{QStringLiteral("--binary"), QStringLiteral("--timing"),
                                       QStringLiteral("-Wno-fatal"), QStringLiteral("-j"),
                                       QStringLiteral("2"), QStringLiteral("--top-module"),
                                       QStringLiteral("tb_undefined"), QStringLiteral("-Mdir"),
                                       QStringLiteral("obj_undefined"),
                                       QStringLiteral("tb_undefined.v"),
                                       hdl + QLatin1String("undefined_driver.v")}
                               + verilogModules);
        // Verilator names the program V plus the top module and puts it in the -Mdir directory.
        steps << qMakePair(path(QStringLiteral("obj_undefined/Vtb_undefined")), QStringList());
    } else {
        // Any other value of `tool` is taken as GHDL's --std value. Each standard has its own
        // library directory, since units analysed under different standards do not mix.
        const QString work = QLatin1String("undefined") + tool;
        QDir(m_dir.path()).mkpath(work);
        const QStringList common = {QLatin1String("--std=") + tool,
                                    QLatin1String("--workdir=") + work};
        // GHDL analyses files in the order given, and a unit must come after those it uses: the
        // helper before the driver, and the bench last because it instantiates the rest.
        steps << qMakePair(QStringLiteral(GHDL_EXE),
                           QStringList{QStringLiteral("-a")} + common
                               + QStringList{hdl + QLatin1String("vector_text.vhd"),
                                             hdl + QLatin1String("undefined_driver.vhd")}
                               + vhdlModules + QStringList{QStringLiteral("tb_undefined.vhd")});
        steps << qMakePair(QStringLiteral(GHDL_EXE), QStringList{QStringLiteral("--elab-run")}
                                                         + common
                                                         + QStringList{QStringLiteral("tb_undefined")});
    }
    for (const auto& [program, arguments] : steps) {
        const HdlFixture::Run ran = run(program, arguments, m_dir.path());
        if (ran.exitCode != 0)
            return describe(program, arguments, ran);
        // Each step overwrites the output, so the caller gets that of the last one, the
        // simulation, without the compiler's messages.
        output = ran.output;
    }
    return QString();
}

// The GHDL rows carry the --std value itself, which simulate() puts into its arguments.
void TestUndefinedReads::simulators_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("Icarus") << QStringLiteral("icarus");
    QTest::newRow("Verilator") << QStringLiteral("verilator");
    QTest::newRow("GHDL, VHDL-2008") << QStringLiteral("08");
    QTest::newRow("GHDL, VHDL-93") << QStringLiteral("93c");
}

void TestUndefinedReads::simulators()
{
    QFETCH(QString, tool);
    const bool verilog = tool == QLatin1String("icarus") || tool == QLatin1String("verilator");
    const QString top = verilog ? verilogTop() : vhdlTop();
    QFile file(path(verilog ? QStringLiteral("tb_undefined.v") : QStringLiteral("tb_undefined.vhd")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(top.toUtf8()) > 0);
    // Closed here so that the text is on disk before a tool reads it.
    file.close();
    QString output;
    const QString failure = simulate(tool, output);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Verilator has no unknown value: it shows what the others show without.
    const bool unknownBits = tool != QLatin1String("verilator");
    const QMap<QString, Log> logs = parse(output);
    for (std::size_t k = 0; k < std::size(kInstances); ++k) {
        const Instance& instance = kInstances[k];
        const QString name = QStringLiteral("u%1").arg(k);
        const QString what = QStringLiteral("%1 (%2, %3)")
                                 .arg(name, QLatin1String(kShapes[instance.shape].name),
                                      QLatin1String(instance.mode));
        // An instance that printed nothing gives an empty log, whose `done` is false, so it fails
        // in the next check with the start of the output.
        const Log log = logs.value(name);
        QVERIFY2(log.done, qPrintable(what + QLatin1String(" did not finish:\n") + output.left(3000)));
        const QStringList& expected = m_expected[unknownBits ? 1 : 0][k];
        // Compared before the loop, which uses the same index in both lists.
        QCOMPARE(log.dout.size(), expected.size());
        for (int n = 0; n < expected.size(); ++n) {
            QVERIFY2(log.dout[n] == expected[n],
                     qPrintable(QStringLiteral("%1, cycle %2: dout %3, expected %4")
                                    .arg(what).arg(n).arg(log.dout[n], expected[n])));
        }
        const QList<Event>& events = m_events[k];
        // Warnings are expected from Verilator as well: only the unknown bits depend on the tool.
        if (!instance.warnings()) {
            QVERIFY2(log.details.isEmpty() && log.counts.isEmpty() && log.notes == 0,
                     qPrintable(what + QLatin1String(" printed warnings")));
            continue;
        }
        // One warning each for the first ones, then their count.
        QCOMPARE(log.details.size(), std::min<int>(events.size(), kUndefinedListed));
        for (int e = 0; e < log.details.size(); ++e) {
            QVERIFY2(log.details[e].beyond == events[e].beyond
                         && log.details[e].adb == events[e].adb
                         && log.details[e].ada == events[e].ada,
                     qPrintable(QStringLiteral("%1: warning %2 names port B address %3, port A "
                                               "address %4; expected %5, %6")
                                    .arg(what).arg(e).arg(log.details[e].adb)
                                    .arg(log.details[e].ada).arg(events[e].adb)
                                    .arg(events[e].ada)));
        }
        // Due exactly once in every instance that gets here, since initTestCase() made sure of
        // more than 16 undefined reads.
        QCOMPARE(log.notes, 1);
        // The count doubles from 16: 40 undefined reads give 16 and 32, and 20 give only 16.
        QList<int> counts;
        for (int n = 2 * kUndefinedListed; n <= events.size(); n *= 2)
            counts << n;
        QCOMPARE(log.counts, counts);
    }
}

void TestUndefinedReads::unknownChoiceRefused_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("Verilog, Icarus") << QStringLiteral("icarus");
    QTest::newRow("Verilog, Verilator") << QStringLiteral("verilator");
    QTest::newRow("VHDL, GHDL") << QStringLiteral("ghdl");
}

// A value of UNDEFINED_READS that is none of the four stops the simulation
// at its start with a message that names it, and the simulator exits with a
// failure, so that a script that runs it sees the error.
void TestUndefinedReads::unknownChoiceRefused()
{
    QFETCH(QString, tool);
    const bool verilog = tool != QLatin1String("ghdl");
    const SimConfig& c = kShapes[2];
    const QString name = QLatin1String(c.name);
    QString program;
    QStringList arguments;
    if (verilog) {
        // The value "warnings" is close to a valid one but is none of the four. The ports stay
        // open, as the check must act without any clock. The message at time 5 would show that the
        // simulation went on.
        const QString top = QStringLiteral("module tb_choice;\n"
                                           "    %1 #(.UNDEFINED_READS(\"warnings\")) u ();\n"
                                           "    initial #5 $display(\"still running\");\n"
                                           "endmodule\n").arg(name);
        QFile file(path(QStringLiteral("tb_choice.v")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(top.toUtf8()) > 0);
        file.close();
        const bool icarus = tool == QLatin1String("icarus");
        const QString compiler = icarus ? QStringLiteral(IVERILOG_EXE) : QStringLiteral(VERILATOR_EXE);
        const QStringList compile =
            icarus ? QStringList{QStringLiteral("-g2005"), QStringLiteral("-o"),
                                 QStringLiteral("choice.vvp"), QStringLiteral("tb_choice.v"),
                                 name + QLatin1String(".v")}
                   : QStringList{QStringLiteral("--binary"), QStringLiteral("--timing"),
                                 QStringLiteral("-Wno-fatal"), QStringLiteral("-j"),
                                 QStringLiteral("2"), QStringLiteral("--top-module"),
                                 QStringLiteral("tb_choice"), QStringLiteral("-Mdir"),
                                 QStringLiteral("obj_choice"), QStringLiteral("tb_choice.v"),
                                 name + QLatin1String(".v")};
        const HdlFixture::Run built = run(compiler, compile, m_dir.path());
        // The build has to succeed, so that a failure further down comes from the run and not from
        // the compiler.
        QVERIFY2(built.exitCode == 0, qPrintable(describe(compiler, compile, built)));
        program = icarus ? QStringLiteral(VVP_EXE) : path(QStringLiteral("obj_choice/Vtb_choice"));
        arguments = icarus ? QStringList{QStringLiteral("-n"), QStringLiteral("choice.vvp")}
                           : QStringList();
    } else {
        // Unlike in Verilog, the inputs are tied to constants, because a VHDL input without a
        // default may not be left open.
        const QString top =
            QStringLiteral("library ieee;\nuse ieee.std_logic_1164.all;\n\n"
                           "entity tb_choice is\nend entity tb_choice;\n\n"
                           "architecture sim of tb_choice is\nbegin\n"
                           "    u : entity work.%1 generic map (UNDEFINED_READS => \"warnings\")\n"
                           "        port map (din => (others => '0'), ada => (others => '0'),\n"
                           "                  clka => '0', cea => '0', reseta => '0', oce => '0',\n"
                           "                  dout => open, adb => (others => '0'), clkb => '0',\n"
                           "                  ceb => '0', resetb => '0');\n"
                           "end architecture sim;\n").arg(name);
        QFile file(path(QStringLiteral("tb_choice.vhd")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(top.toUtf8()) > 0);
        file.close();
        QDir(m_dir.path()).mkpath(QStringLiteral("choice"));
        const QStringList analyse = {QStringLiteral("-a"), QStringLiteral("--std=08"),
                                     QStringLiteral("--workdir=choice"), name + QLatin1String(".vhd"),
                                     QStringLiteral("tb_choice.vhd")};
        const HdlFixture::Run analysed = run(QStringLiteral(GHDL_EXE), analyse, m_dir.path());
        // As with the Verilog build, analysis must pass so that the refusal is seen in the run.
        QVERIFY2(analysed.exitCode == 0,
                 qPrintable(describe(QStringLiteral(GHDL_EXE), analyse, analysed)));
        program = QStringLiteral(GHDL_EXE);
        arguments = QStringList{QStringLiteral("--elab-run"), QStringLiteral("--std=08"),
                                QStringLiteral("--workdir=choice"), QStringLiteral("tb_choice")};
    }
    // All three rows meet here with the command that runs their simulation.
    const HdlFixture::Run ran = run(program, arguments, m_dir.path());
    QVERIFY2(ran.output.contains(QLatin1String("UNDEFINED_READS is \"warnings\""))
                 && !ran.output.contains(QLatin1String("still running")),
             qPrintable(describe(program, arguments, ran)));
    // A program that never started would also lack a zero exit code, so `started` is asked for
    // too.
    QVERIFY2(ran.started && ran.exitCode != 0, qPrintable(describe(program, arguments, ran)));
}

void TestUndefinedReads::ghdlSynthesisQuiet_data()
{
    QTest::addColumn<QString>("standard");
    QTest::newRow("VHDL-93") << QStringLiteral("93c");
    QTest::newRow("VHDL-2008") << QStringLiteral("08");
}

// GHDL's synthesis of every module warns of nothing but the ram_style
// attribute, which GHDL 2.0 has no use for (the user guide says so): no
// comment reads to it as a directive, and the checks are not synthesised.
void TestUndefinedReads::ghdlSynthesisQuiet()
{
    QFETCH(QString, standard);
    // Anchored at both ends, so a line with any further text or another attribute's name does not
    // pass.
    const QRegularExpression attribute(
        QStringLiteral("^\\S+:\\d+:\\d+:warning: unhandled attribute \"ram_style\"$"));
    for (const SimConfig& c : kShapes) {
        const QString name = QLatin1String(c.name);
        const QStringList arguments = {QStringLiteral("--synth"), QLatin1String("--std=") + standard,
                                       QStringLiteral("--out=verilog"), name + QLatin1String(".vhd"),
                                       QStringLiteral("-e"), name};
        const HdlFixture::Run synth = run(QStringLiteral(GHDL_EXE), arguments, m_dir.path());
        QVERIFY2(synth.exitCode == 0, qPrintable(describe(QStringLiteral(GHDL_EXE), arguments, synth)));
        for (const QString& line : synth.output.split(QLatin1Char('\n'))) {
            // Each output line with the word "warning" in it has to be the one allowed; other
            // lines may say anything.
            QVERIFY2(!line.contains(QLatin1String("warning")) || attribute.match(line).hasMatch(),
                     qPrintable(describe(QStringLiteral(GHDL_EXE), arguments, synth)));
        }
        // The storage must also be recognised as a memory, which shows that the synthesis reached
        // it.
        QVERIFY2(synth.output.contains(QLatin1String("found RAM \"synthesis_storage.mem\"")),
                 qPrintable(synth.output));
    }
}

// No comment line of a module or template starts with a word that tools
// read as a directive, unless it is one of the directives meant.
void TestUndefinedReads::noCommentReadsAsDirective()
{
    // Looks only at comments that have a line to themselves; one after code on the same line is
    // not examined. Capture 2 is the first word.
    const QRegularExpression comment(QStringLiteral("^\\s*(//|--)\\s*(\\w+)(.*)$"));
    // An underscore belongs to a word here, so translate_off is not found through "translate" and
    // needs its own entry. The words are compared in lower case, so a sentence that begins with
    // "Verilator" is caught too.
    const QStringList directiveWords = {
        QStringLiteral("synthesis"), QStringLiteral("synopsys"),     QStringLiteral("pragma"),
        QStringLiteral("translate"), QStringLiteral("translate_off"), QStringLiteral("translate_on"),
        QStringLiteral("verilator"), QStringLiteral("rtl_synthesis"), QStringLiteral("exemplar"),
        QStringLiteral("cadence"),   QStringLiteral("ambit"),         QStringLiteral("altera"),
        QStringLiteral("xilinx"),    QStringLiteral("psl")};
    // The whole line must be the directive: "// verilator lint_off WIDTH" passes, and the same
    // line with a remark after it does not.
    const QRegularExpression meant(QStringLiteral(
        "^\\s*(-- pragma translate_(off|on)|// verilator lint_(off|on) [A-Z]+)$"));
    int files = 0;
    for (const SimConfig& c : kShapes) {
        // Four files per shape, a module and a template in each language. One that cannot be
        // opened fails the test.
        for (const char* suffix : {".v", "_tmp.v", ".vhd", "_tmp.vhd"}) {
            QFile file(path(QLatin1String(c.name) + QLatin1String(suffix)));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ++files;
            int number = 0;
            for (const QByteArray& bytes : file.readAll().split('\n')) {
                ++number;
                const QString line = QString::fromLatin1(bytes);
                const QRegularExpressionMatch m = comment.match(line);
                if (!m.hasMatch() || !directiveWords.contains(m.captured(2).toLower()))
                    continue;
                QVERIFY2(meant.match(line).hasMatch(),
                         qPrintable(QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(number).arg(line)));
            }
        }
    }
    // Four shapes with four files each make 16.
    QCOMPARE(files, int(4 * std::size(kShapes)));
}

// A main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestUndefinedReads)
#include "tst_undefinedreads.moc"
