/*
 * Searches a module's netlist, as Yosys writes it in JSON, for the register that feeds the output
 * register behind dout, and names it bit by bit. The cells go into a list with an index from each
 * net bit to its driver, and a walk goes backwards from a bit through logic until it meets
 * registers. The first walk, from a bit of dout, must meet exactly one register bit, the output
 * register's; a second walk from its D input gives the candidates for the read register.
 * Candidates shared between bits of dout are taken for control signals and dropped, and one must
 * remain. Any other outcome ends the search with a text in `problem` and no sigspec.
 */
#include "readregister.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <utility>

namespace Host {
namespace Proof {

namespace {

// A cell is referred to by its index in the list that findReadRegister() builds. A port not marked
// "output", an inout included, is filed under inputs.
struct Cell {
    QString type;
    QJsonObject parameters;
    QHash<QString, QVector<int>> inputs;  // bit numbers; -1: a constant
    QHash<QString, QVector<int>> outputs;
};

// A register bit: the cell and the offset in its output.
using StateBit = std::pair<int, int>;

// Yosys writes a net bit as a number and a constant as a string, so [5, "0", 7] becomes 5, -1, 7.
// The -1 holds the place, since callers use the position as the bit's offset in the port. A
// missing value gives an empty list.
QVector<int> bitsOf(const QJsonValue& value)
{
    QVector<int> bits;
    for (const QJsonValue& b : value.toArray())
        bits << (b.isDouble() ? b.toInt() : -1);
    return bits;
}

// Parameters come as strings of binary digits. For a memory with several read ports, one clocked
// port is enough to make this true.
bool hasOne(const QJsonValue& parameter)
{
    return parameter.toString().contains(QLatin1Char('1'));
}

// Whether the cell holds state, and which of its outputs is that state.
QString stateOutput(const Cell& c)
{
    const QString& t = c.type;
    // The substring tests take in the whole family of names, such as $dff, $adffe, $_DFF_P_ and
    // $dlatch.
    if (t.contains(QLatin1String("dff"), Qt::CaseInsensitive) || t == QLatin1String("$ff")
        || t == QLatin1String("$_FF_") || t.contains(QLatin1String("latch"), Qt::CaseInsensitive)
        || t == QLatin1String("$sr") || t.startsWith(QLatin1String("$_SR_")))
        return QStringLiteral("Q");
    // A clocked read port holds its data as a register does. An unclocked one counts as logic, and
    // the walk goes on through its inputs.
    if ((t == QLatin1String("$memrd") || t == QLatin1String("$memrd_v2"))
        && hasOne(c.parameters.value(QStringLiteral("CLK_ENABLE"))))
        return QStringLiteral("DATA");
    if ((t == QLatin1String("$mem") || t == QLatin1String("$mem_v2"))
        && hasOne(c.parameters.value(QStringLiteral("RD_CLK_ENABLE"))))
        return QStringLiteral("RD_DATA");
    return QString();
}

bool bitwise(const QString& t)
{
    // In these cells output bit k depends on bit k of the operands alone. $not and $pos have no B,
    // and a port that is missing adds nothing.
    static const QSet<QString> types = {QStringLiteral("$not"), QStringLiteral("$pos"),
                                        QStringLiteral("$and"), QStringLiteral("$or"),
                                        QStringLiteral("$xor"), QStringLiteral("$xnor"),
                                        QStringLiteral("$bweqx")};
    return types.contains(t);
}

// The input bits that output bit `offset` of a logic cell depends on: bit
// for bit through bitwise cells and multiplexers, else every input.
QVector<int> dependencies(const Cell& c, int offset)
{
    QVector<int> deps;
    // An offset beyond the port's width adds nothing, so callers need not check widths first.
    const auto at = [&](const QString& port, int k) {
        const QVector<int> bits = c.inputs.value(port);
        if (k < bits.size())
            deps << bits[k];
    };
    if (bitwise(c.type) && c.outputs.size() == 1) {
        at(QStringLiteral("A"), offset);
        at(QStringLiteral("B"), offset);
        // (A narrower operand is extended: its sign bit or a constant.)
        for (const QString& port : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QVector<int> bits = c.inputs.value(port);
            // With A 4 bits wide, output bit 6 adds A[3]. Whether the operand is signed is not
            // looked up, so the top bit is added in either case.
            if (offset >= bits.size() && !bits.isEmpty())
                deps << bits.last();
        }
        return deps;
    }
    if (c.type == QLatin1String("$mux") || c.type == QLatin1String("$bwmux")) {
        at(QStringLiteral("A"), offset);
        at(QStringLiteral("B"), offset);
        // $bwmux has a select bit for each data bit, while the select of $mux acts on the whole
        // word.
        if (c.type == QLatin1String("$bwmux"))
            at(QStringLiteral("S"), offset);
        else
            deps += c.inputs.value(QStringLiteral("S"));
        return deps;
    }
    if (c.type == QLatin1String("$pmux")) {
        const int width = c.inputs.value(QStringLiteral("A")).size();
        at(QStringLiteral("A"), offset);
        const QVector<int> b = c.inputs.value(QStringLiteral("B"));
        // B holds the alternatives side by side, each as wide as A: with width 8, output bit 3
        // takes B[3], B[11], B[19] and so on. Without the test of width, a step of 0 would never
        // end the loop.
        for (int k = offset; width > 0 && k < b.size(); k += width)
            deps << b[k];
        deps += c.inputs.value(QStringLiteral("S"));
        return deps;
    }
    // For other cells, such as adders and comparisons, any input may matter, so the result can be
    // larger than the true dependency but leaves no input out.
    for (const QVector<int>& bits : c.inputs)
        deps += bits;
    return deps;
}

} // namespace

ReadRegister findReadRegister(const QByteArray& json, const QString& moduleName)
{
    ReadRegister found;
    const QJsonObject module = QJsonDocument::fromJson(json).object()
                                   .value(QStringLiteral("modules")).toObject()
                                   .value(moduleName).toObject();
    // Unreadable JSON and an unknown module name both end up here, because Qt returns empty
    // objects for whatever is absent.
    if (module.isEmpty()) {
        found.problem = QStringLiteral("Yosys wrote no netlist of the module");
        return found;
    }
    QVector<Cell> cells;
    QHash<int, std::pair<int, QString>> driver; // bit: cell, output port
    // Filled together with `driver`, so each bit found there has its position in the output port
    // here.
    QHash<int, int> driverOffset;
    const QJsonObject cellObjects = module.value(QStringLiteral("cells")).toObject();
    for (auto it = cellObjects.begin(); it != cellObjects.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Cell c;
        c.type = o.value(QStringLiteral("type")).toString();
        c.parameters = o.value(QStringLiteral("parameters")).toObject();
        const QJsonObject directions = o.value(QStringLiteral("port_directions")).toObject();
        const QJsonObject connections = o.value(QStringLiteral("connections")).toObject();
        for (auto p = connections.begin(); p != connections.end(); ++p) {
            const QVector<int> bits = bitsOf(p.value());
            if (directions.value(p.key()).toString() == QLatin1String("output")) {
                c.outputs.insert(p.key(), bits);
                for (int k = 0; k < bits.size(); ++k) {
                    if (bits[k] >= 0) {
                        // cells.size() is the index that this cell will get, which holds only as
                        // long as the cell is appended after its ports have been read.
                        driver.insert(bits[k], {cells.size(), p.key()});
                        driverOffset.insert(bits[k], k);
                    }
                }
            } else {
                c.inputs.insert(p.key(), bits);
            }
        }
        cells << c;
    }
    // The register bits that `start` depends on through logic without state.
    const auto cone = [&](const QVector<int>& start) {
        QSet<StateBit> state;
        // Keeps a bit from being visited twice, which also ends the walk on a combinational loop.
        QSet<int> seen;
        QVector<int> todo = start;
        while (!todo.isEmpty()) {
            const int bit = todo.takeLast();
            if (bit < 0 || seen.contains(bit))
                continue;
            seen.insert(bit);
            const auto d = driver.constFind(bit);
            if (d == driver.constEnd())
                continue; // an input of the module
            const Cell& c = cells[d->first];
            const int offset = driverOffset.value(bit);
            // The walk stops at a register and does not look at what the register loads; that
            // takes a new walk from its D input.
            if (!stateOutput(c).isEmpty() && stateOutput(c) == d->second)
                state.insert({d->first, offset});
            else
                todo += dependencies(c, offset);
        }
        return state;
    };
    const QVector<int> dout = bitsOf(module.value(QStringLiteral("ports")).toObject()
                                         .value(QStringLiteral("dout")).toObject()
                                         .value(QStringLiteral("bits")));
    if (dout.isEmpty()) {
        found.problem = QStringLiteral("the module has no output dout");
        return found;
    }
    const int width = dout.size();
    QVector<QSet<StateBit>> loads(width); // what each bit's output register loads
    QHash<StateBit, int> lanes;           // how many bits of dout load each register bit
    for (int i = 0; i < width; ++i) {
        const QSet<StateBit> out = cone({dout[i]});
        // The count is 0 if the bit comes from a constant or straight from a module input, and 2
        // or more if logic after the registers mixes several of them.
        if (out.size() != 1) {
            found.problem = QStringLiteral("bit %1 of dout is driven by %2 register bits, where "
                                           "the output register gives one")
                                .arg(i).arg(out.size());
            return found;
        }
        const StateBit o = *out.begin();
        const Cell& c = cells[o.first];
        const QVector<int> d = c.inputs.value(QStringLiteral("D"));
        // A clocked memory read port has no D, so its list is empty and dout taken directly from
        // the memory ends here.
        if (o.second >= d.size()) {
            found.problem = QStringLiteral("bit %1 of dout comes from a %2 with no data input "
                                           "that a read register drives")
                                .arg(i).arg(c.type);
            return found;
        }
        loads[i] = cone({d[o.second]});
        // An output register that holds its value through a multiplexer reads itself back; that
        // loop is no candidate.
        loads[i].remove(o);
        // loads[i] is a set, so each bit of dout counts a register bit once, however many paths
        // lead to it.
        for (const StateBit& b : loads[i])
            lanes[b] += 1;
    }
    // A name for each bit: a public one first, the shortest.
    QHash<int, std::pair<QString, int>> names; // bit: net name, offset
    QHash<int, bool> hiddenName;
    QHash<QString, int> netWidth;
    const QJsonObject nets = module.value(QStringLiteral("netnames")).toObject();
    for (auto it = nets.begin(); it != nets.end(); ++it) {
        const QJsonObject n = it.value().toObject();
        const bool hidden = n.value(QStringLiteral("hide_name")).toInt() != 0;
        const QString& name = it.key();
        // The names are later joined with commas into one sigspec, where such characters would
        // split or break a name.
        if (name.isEmpty() || name.contains(QLatin1Char(',')) || name.contains(QLatin1Char(' '))
            || name.contains(QLatin1Char('"')))
            continue;
        const QVector<int> bits = bitsOf(n.value(QStringLiteral("bits")));
        // The full width is noted even if some bits are skipped below, as the readable form needs
        // it to tell a whole net from a part.
        netWidth.insert(name, bits.size());
        for (int k = 0; k < bits.size(); ++k) {
            // (A name that Yosys would read as another net's is left out.)
            if (bits[k] < 0 || nets.contains(QStringLiteral("%1[%2]").arg(name).arg(k)))
                continue;
            const auto known = names.constFind(bits[k]);
            // A public name replaces a hidden one whatever the lengths; between two of the same
            // kind the shorter wins, and at equal length the earlier one stays.
            const bool better = known == names.constEnd()
                                || (hiddenName.value(bits[k]) && !hidden)
                                || (hiddenName.value(bits[k]) == hidden
                                    && known->first.size() > name.size());
            if (better) {
                names.insert(bits[k], {name, k});
                hiddenName.insert(bits[k], hidden);
            }
        }
    }
    QStringList tokens;
    struct Segment {
        QString name;
        int high, low;
    };
    QVector<Segment> segments;
    // Runs from the top bit down because a sigspec lists its most significant part first.
    for (int i = width - 1; i >= 0; --i) {
        QSet<StateBit> own = loads[i];
        // Suppose each of 8 bits loads from q[i] and an enable register e: e has 8 lanes and goes,
        // q[i] has one and stays. With one bit of dout all counts are 1 and could not tell them
        // apart. A sole candidate is kept even if other bits share it.
        if (own.size() > 1 && width > 1) {
            for (const StateBit& b : loads[i])
                if (lanes.value(b) > 1)
                    own.remove(b);
        }
        // 0 means that all candidates were shared; 2 or more means several private ones, as when a
        // multiplexer picks between two data registers.
        if (own.size() != 1) {
            found.problem = QStringLiteral("the output register's bit %1 loads from %2 register "
                                           "bits of its own, where a read register gives one")
                                .arg(i).arg(own.size());
            return found;
        }
        const StateBit r = *own.begin();
        const Cell& c = cells[r.first];
        // Turns the register bit back into a net number, the key under which `names` holds its
        // name.
        const int bit = c.outputs.value(stateOutput(c)).value(r.second, -1);
        const auto name = names.constFind(bit);
        if (bit < 0 || name == names.constEnd()) {
            found.problem = QStringLiteral("the read register's bit for bit %1 of dout has no "
                                           "name in the netlist").arg(i);
            return found;
        }
        // Inside Yosys public names start with a backslash, which the JSON leaves off; names
        // starting with "$" are the same in both.
        const QString rtlil = name->first.startsWith(QLatin1Char('$'))
                                  ? name->first
                                  : QLatin1Char('\\') + name->first;
        tokens << QStringLiteral("%1[%2]").arg(rtlil).arg(name->second);
        // Bits arrive in falling order, so ram_q[7] down to ram_q[0] grow into one segment with
        // high 7 and low 0. A gap or another net starts a new one.
        if (!segments.isEmpty() && segments.last().name == name->first
            && segments.last().low == name->second + 1)
            segments.last().low = name->second;
        else
            segments << Segment{name->first, name->second, name->second};
    }
    QStringList shown;
    for (const Segment& s : segments) {
        // A segment that covers its whole net is shown by the bare name, without a range.
        if (s.low == 0 && s.high == netWidth.value(s.name) - 1)
            shown << s.name;
        else if (s.low == s.high)
            shown << QStringLiteral("%1[%2]").arg(s.name).arg(s.low);
        else
            shown << QStringLiteral("%1[%2:%3]").arg(s.name).arg(s.high).arg(s.low);
    }
    // The sigspec keeps one token per bit, such as \q[1],\q[0], while `shown` is the short form
    // for the same bits: q, or {hi, lo[3:0]} when there are several parts.
    found.sigspec = tokens.join(QLatin1Char(','));
    found.shown = shown.size() == 1 ? shown[0]
                                    : QStringLiteral("{%1}").arg(shown.join(QStringLiteral(", ")));
    return found;
}

} // namespace Proof
} // namespace Host
