/*
 * Cuts the proof of a netlist with several storage cells into slices, each an address prefix with
 * a group of data bits and the storage cells those bits can read there. sliceAnalysisScript()
 * makes Yosys write two netlists: the flattened gates, from which sliceNetlist() traces dout back
 * to storage cells under fixed address bits, and the cells before flattening, which
 * readInstances() adds to the slicing. cellsLeftOut() then needs both results to name the cells
 * that a slice can do without. A slicing with `problem` set by sliceNetlist() has no slices.
 */
#include "netlistslices.h"

#include "miterfiles.h"
#include "verifyconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <vector>

namespace Host {

namespace {

// A constant bit of the netlist, or none.
constexpr char Zero = 0, One = 1, Open = 2;

// One cell of the gate netlist: its input and output nets (-1: a constant
// given in `constants`), by port.
struct Gate {
    QString type;
    QString name;
    // Once readNetlist() is done the constants are resolved too, so the numbers here are valid
    // indexes into `driver` and `fixed`.
    std::map<QString, std::vector<int>> inputs;
    std::map<QString, std::vector<int>> outputs;
    // Such a cell is where the walk back from dout ends; its own inputs are not followed.
    bool storage = false; // a cell whose model holds a memory
};

// Nets are numbered as in Yosys's JSON, with one new net for each constant bit appended after
// them. `nets` is one past the largest number, so `driver` and `fixed` can be plain arrays of that
// size.
struct Netlist {
    std::vector<Gate> gates;
    std::vector<int> driver; // net -> gate, -1: an input or undriven
    std::vector<char> fixed; // net -> Zero/One for constants, else Open
    std::map<QString, std::vector<int>> ports;
    int nets = 0;
};

// The nets of a connection: ids as given, constants as new nets of fixed value.
std::vector<int> netsOf(const QJsonArray& bits, Netlist& n, std::vector<std::pair<int, char>>& constants)
{
    // A number in the JSON is a net, a string a constant. A constant's final number depends on how
    // many nets there are, which is known only after the last cell, so it gets a negative
    // placeholder for now: -1 for the first constant, -2 for the second. Anything but "0" and "1",
    // such as "x", is Open.
    std::vector<int> out;
    for (const QJsonValue& b : bits) {
        if (b.isDouble()) {
            out.push_back(b.toInt());
            n.nets = std::max(n.nets, b.toInt() + 1);
        } else {
            const QString s = b.toString();
            constants.emplace_back(-1, s == QLatin1String("1") ? One : s == QLatin1String("0") ? Zero : Open);
            out.push_back(-int(constants.size())); // resolved below
        }
    }
    return out;
}

// Works in two passes: the first collects ports and cells with placeholders for constants, the
// second replaces the placeholders and records the drivers. Returns false with `problem` set when
// the top module is absent or empty, which is also how JSON that does not parse shows up.
bool readNetlist(const QByteArray& json, const QString& top, Netlist& n, QString& problem)
{
    const QJsonObject modules = QJsonDocument::fromJson(json).object().value(QStringLiteral("modules")).toObject();
    const QJsonObject module = modules.value(top).toObject();
    if (module.isEmpty()) {
        problem = QStringLiteral("the module is missing from the netlist that yosys wrote");
        return false;
    }
    std::vector<std::pair<int, char>> constants;
    const QJsonObject ports = module.value(QStringLiteral("ports")).toObject();
    for (auto it = ports.begin(); it != ports.end(); ++it)
        n.ports[it.key()] = netsOf(it.value().toObject().value(QStringLiteral("bits")).toArray(), n, constants);
    const QJsonObject cells = module.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        Gate g;
        g.name = it.key();
        g.type = c.value(QStringLiteral("type")).toString();
        // A cell of a module of the design (kept as a cell because its
        // model holds a memory); the rest are Yosys's gates.
        g.storage = modules.contains(g.type);
        const QJsonObject dirs = c.value(QStringLiteral("port_directions")).toObject();
        const QJsonObject conns = c.value(QStringLiteral("connections")).toObject();
        for (auto p = conns.begin(); p != conns.end(); ++p) {
            std::vector<int> bits = netsOf(p.value().toArray(), n, constants);
            // A port that is not plainly an output counts as an input, so the cell depends on it.
            if (dirs.value(p.key()).toString() == QLatin1String("output"))
                g.outputs[p.key()] = bits;
            else
                g.inputs[p.key()] = bits;
        }
        n.gates.push_back(g);
    }
    // Constants become nets of their own.
    const int first = n.nets;
    // With 10 nets and two constants, `first` is 10 and the placeholders -1 and -2 become nets 10
    // and 11, in the order in which `constants` holds their values.
    n.nets += int(constants.size());
    n.fixed.assign(std::size_t(n.nets), Open);
    for (std::size_t i = 0; i < constants.size(); ++i)
        n.fixed[std::size_t(first) + i] = constants[i].second;
    const auto resolve = [&](std::vector<int>& bits) {
        for (int& b : bits)
            if (b < 0)
                b = first + (-b - 1);
    };
    for (auto& p : n.ports)
        resolve(p.second);
    // Filled only after the placeholders are gone, since a negative number cannot index it.
    n.driver.assign(std::size_t(n.nets), -1);
    for (std::size_t i = 0; i < n.gates.size(); ++i) {
        for (auto& p : n.gates[i].inputs)
            resolve(p.second);
        for (auto& p : n.gates[i].outputs) {
            resolve(p.second);
            for (int b : p.second)
                n.driver[std::size_t(b)] = int(i);
        }
    }
    return true;
}

// The view's read path as a graph of shared nodes: one node for equal
// functions of the same nodes, constants folded, a multiplexer whose select
// is fixed or whose inputs are one node is what it selects. A storage cell's
// outputs are ends; a cell that is no gate, and a loop (a register made a
// wire, with its enable), is a node that depends on all its inputs.
struct Node {
    // An end with `storage` -1, such as a free input, adds no cell to a cone.
    QString type;          // empty: an end
    std::vector<int> kids;
    int storage = -1;      // an end: the storage cell whose output it is
};

// Builds the expression graph bottom up and simplifies as it goes, so that fixed address bits cut
// off the storage cells that cannot be selected. A node's number is its identity: equal numbers
// mean equal functions, while different numbers prove nothing.
class Graph
{
public:
    // The number of a constant node is its value, so a bit 0 or 1 can be used as a node directly
    // and `a < 2` tests for a constant.
    Graph() { nodes.resize(2); } // 0 and 1: the constants
    std::vector<Node> nodes;
    int end(int storage)
    {
        nodes.push_back({QString(), {}, storage});
        return int(nodes.size()) - 1;
    }
    // Never shared and created without kids: storageCones() adds them once every net has a node,
    // as a loop may lead back to this one.
    int opaque(const QString& type)
    {
        nodes.push_back({type, {}, -1});
        return int(nodes.size()) - 1;
    }
    // Returns the existing node for the same type and kids, else adds one. The order of the kids
    // is part of the key, so callers sort those of a symmetric function first.
    int make(const QString& type, std::vector<int> kids)
    {
        const auto key = std::make_pair(type, kids);
        const auto it = m_shared.find(key);
        if (it != m_shared.end())
            return it->second;
        nodes.push_back({type, kids, -1});
        return m_shared[key] = int(nodes.size()) - 1;
    }
    int notOf(int a)
    {
        if (a < 2)
            return 1 - a;
        // A double negation gives back the inner node, so inverter pairs do not hide that two
        // functions are equal.
        if (nodes[std::size_t(a)].type == QLatin1String("not"))
            return nodes[std::size_t(a)].kids[0];
        return make(QStringLiteral("not"), {a});
    }
    int andOf(int a, int b)
    {
        if (a == 0 || b == 0)
            return 0;
        if (a == 1 || a == b)
            return b;
        if (b == 1)
            return a;
        // Sorted, so that and(5, 9) and and(9, 5) are one node.
        return make(QStringLiteral("and"), {qMin(a, b), qMax(a, b)});
    }
    // Built from and and not by De Morgan's law, so an OR gate and the same function made of NAND
    // gates and inverters share a node.
    int orOf(int a, int b) { return notOf(andOf(notOf(a), notOf(b))); }
    int xorOf(int a, int b)
    {
        if (a < 2 && b < 2)
            return a ^ b;
        if (a == b)
            return 0;
        // One of the two is 0, so the sum is the other node: 0 and 7 give 7.
        if (a == 0 || b == 0)
            return a + b;
        // One of the two is 1, so the sum less 1 is the other node: 1 and 7 give the inverse of 7.
        if (a == 1 || b == 1)
            return notOf(a + b - 1);
        return make(QStringLiteral("xor"), {qMin(a, b), qMax(a, b)});
    }
    int muxOf(int a, int b, int s)
    {
        // A fixed select drops the other input from the graph; this is what makes a cone shrink
        // when address bits are fixed.
        if (s == 0 || a == b)
            return a;
        if (s == 1)
            return b;
        if (a == 0 && b == 1)
            return s;
        if (a == 1 && b == 0)
            return notOf(s);
        return make(QStringLiteral("mux"), {a, b, s});
    }

private:
    std::map<std::pair<QString, std::vector<int>>, int> m_shared;
};

// A gate's output from its inputs' nodes (`known`: -1 where not yet known);
// -1 while it cannot be told.
int gateNode(Graph& graph, const Gate& g, const std::function<int(const char*)>& known)
{
    const QString& t = g.type;
    const int a = known("A"), b = known("B");
    if (t == QLatin1String("$_MUX_") || t == QLatin1String("$_NMUX_")) {
        const int s = known("S");
        int y = -1;
        // With the select fixed, the chosen input is enough and the other may still be unknown.
        // This resolves a register's hold loop: with its enable fixed, the path back from its own
        // output is never asked for.
        if (s == 0 || s == 1)
            y = s == 0 ? a : b;
        else if (s >= 0 && a >= 0 && b >= 0)
            y = graph.muxOf(a, b, s);
        return y < 0 || t == QLatin1String("$_MUX_") ? y : graph.notOf(y);
    }
    if (a < 0 || (t != QLatin1String("$_BUF_") && t != QLatin1String("$_NOT_") && b < 0))
        return -1;
    if (t == QLatin1String("$_BUF_"))
        return a;
    if (t == QLatin1String("$_NOT_"))
        return graph.notOf(a);
    if (t == QLatin1String("$_AND_"))
        return graph.andOf(a, b);
    if (t == QLatin1String("$_NAND_"))
        return graph.notOf(graph.andOf(a, b));
    if (t == QLatin1String("$_OR_"))
        return graph.orOf(a, b);
    if (t == QLatin1String("$_NOR_"))
        return graph.notOf(graph.orOf(a, b));
    if (t == QLatin1String("$_XOR_"))
        return graph.xorOf(a, b);
    if (t == QLatin1String("$_XNOR_"))
        return graph.notOf(graph.xorOf(a, b));
    if (t == QLatin1String("$_ANDNOT_"))
        return graph.andOf(a, graph.notOf(b));
    if (t == QLatin1String("$_ORNOT_"))
        return graph.orOf(a, graph.notOf(b));
    return -1;
}

// The checks on the outputs let storageCones() take the first bit of the first output without
// looking.
bool isGate(const Gate& g)
{
    static const QStringList gates = {
        QStringLiteral("$_BUF_"), QStringLiteral("$_NOT_"), QStringLiteral("$_AND_"),
        QStringLiteral("$_NAND_"), QStringLiteral("$_OR_"), QStringLiteral("$_NOR_"),
        QStringLiteral("$_XOR_"), QStringLiteral("$_XNOR_"), QStringLiteral("$_ANDNOT_"),
        QStringLiteral("$_ORNOT_"), QStringLiteral("$_MUX_"), QStringLiteral("$_NMUX_")};
    return !g.storage && gates.contains(g.type) && g.outputs.size() == 1
           && g.outputs.begin()->second.size() == 1;
}

// The storage cells that the nets `from` depend on in the view's read path
// with the top `prefixBits` bits of adb fixed to `prefix` (and ceb and oce
// high, resetb and clkb low, as the view reads).
std::vector<std::set<int>> storageCones(const Netlist& n, int awb, int prefixBits, qint64 prefix,
                                        const std::vector<std::vector<int>>& from)
{
    // First gives a node to the nets whose value or source is known, then works through the gates
    // until nothing changes, makes what remains opaque, and last walks from each group of nets to
    // the storage cells. The order matters: a net must have its fixed value before the free ends
    // are handed out, as those go to undriven nets still without a node. The graph is built anew
    // for each prefix, since the folding depends on the fixed bits.
    Graph graph;
    std::vector<int> node(std::size_t(n.nets), -1);
    // Open constants stay at -1 here and become free ends below.
    for (std::size_t i = 0; i < node.size(); ++i)
        if (n.fixed[i] != Open)
            node[i] = n.fixed[i];
    const auto set = [&](const char* port, int value) {
        const auto it = n.ports.find(QLatin1String(port));
        if (it != n.ports.end())
            for (int b : it->second)
                node[std::size_t(b)] = value;
    };
    set("ceb", 1);
    set("oce", 1);
    set("resetb", 0);
    set("clkb", 0);
    const auto adb = n.ports.find(QStringLiteral("adb"));
    // The prefix is laid on adb from its top bit down: with awb 4, prefixBits 2 and prefix 2
    // (binary 10), adb[3] is 1 and adb[2] is 0. Bits that the port does not have are skipped.
    if (adb != n.ports.end())
        for (int k = 0; k < prefixBits && awb - 1 - k < int(adb->second.size()); ++k)
            node[std::size_t(adb->second[std::size_t(awb - 1 - k)])] =
                int((prefix >> (prefixBits - 1 - k)) & 1);
    // Inputs and undriven nets are ends; so are a storage cell's outputs.
    for (std::size_t i = 0; i < node.size(); ++i)
        if (node[i] < 0 && n.driver[i] < 0)
            node[i] = graph.end(-1);
    // Each output bit gets an end of its own, so two bits of one cell are not taken for equal, yet
    // both name the same cell.
    for (std::size_t i = 0; i < n.gates.size(); ++i)
        if (n.gates[i].storage)
            for (const auto& p : n.gates[i].outputs)
                for (int b : p.second)
                    node[std::size_t(b)] = graph.end(int(i));
    std::vector<char> done(n.gates.size(), 0);
    // Gates come in the netlist's order, not in that of the signal flow, so a pass may find inputs
    // that are not ready and leave them to the next. A gate is settled once only, so the passes
    // come to an end.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < n.gates.size(); ++i) {
            const Gate& g = n.gates[i];
            if (done[i] || !isGate(g))
                continue;
            const int y = gateNode(graph, g, [&](const char* port) {
                const auto it = g.inputs.find(QLatin1String(port));
                return it == g.inputs.end() || it->second.size() != 1 ? -1
                                                                      : node[std::size_t(it->second[0])];
            });
            if (y >= 0) {
                node[std::size_t(g.outputs.begin()->second[0])] = y;
                done[i] = 1;
                changed = true;
            }
        }
    }
    // What is left (loops, cells that are no gates) depends on all its inputs.
    std::vector<std::pair<std::size_t, int>> left; // gate, node
    // This includes the gates fed by a loop, as they never had all the inputs they needed.
    // Counting all inputs can make a cone too large but cannot leave a cell out.
    for (std::size_t i = 0; i < n.gates.size(); ++i) {
        const Gate& g = n.gates[i];
        if (done[i] || g.storage)
            continue;
        for (const auto& p : g.outputs)
            for (int b : p.second)
                if (node[std::size_t(b)] < 0) {
                    node[std::size_t(b)] = graph.opaque(g.type);
                    left.emplace_back(i, node[std::size_t(b)]);
                }
    }
    // A separate pass, because the inputs of one left gate may be outputs of another. By now every
    // net has a node, so no -1 gets in among the kids.
    for (const auto& l : left)
        for (const auto& p : n.gates[l.first].inputs)
            for (int b : p.second)
                graph.nodes[std::size_t(l.second)].kids.push_back(node[std::size_t(b)]);

    std::vector<std::set<int>> cones;
    for (const auto& nets : from) {
        std::set<int> cells;
        std::vector<char> seen(graph.nodes.size(), 0);
        std::vector<int> todo;
        for (int net : nets)
            todo.push_back(node[std::size_t(net)]);
        while (!todo.empty()) {
            const int x = todo.back();
            todo.pop_back();
            // Constants depend on nothing, and the check of `seen` also ends the walk round a
            // loop.
            if (x < 2 || seen[std::size_t(x)])
                continue;
            seen[std::size_t(x)] = 1;
            const Node& nd = graph.nodes[std::size_t(x)];
            if (nd.storage >= 0)
                cells.insert(nd.storage);
            todo.insert(todo.end(), nd.kids.begin(), nd.kids.end());
        }
        cones.push_back(cells);
    }
    return cones;
}

} // namespace

// The instance netlist is written before flattening, while the module's cells still have their own
// names. Modules with memory reads are then marked to keep their hierarchy, so flatten leaves them
// as cells, which readNetlist() recognizes as storage. Only after that do the view's map and the
// plain techmap turn registers and logic into the gates that gateNode() knows.
QString sliceAnalysisScript(const QString& moduleFile, const QString& libFile,
                            const QString& moduleName, const QString& viewTechmap,
                            const QString& json, const QString& instancesJson)
{
    QString s = QStringLiteral("read_verilog -DSYNTHESIS %1\n").arg(yosysQuoted(moduleFile));
    if (!libFile.isEmpty())
        s += QStringLiteral("read_verilog -defer -DSYNTHESIS %1\n").arg(yosysQuoted(libFile));
    // The four values go in with one arg() call, so a % sign within a name or path is not taken
    // for a place marker.
    s += QStringLiteral("hierarchy -simcheck -top \\%1\nproc\nwrite_json %4\n"
                        "setattr -mod -set keep_hierarchy 1 t:$memrd* %m\n"
                        "flatten\ndffunmap\n"
                        "techmap -map %2 \\%1/t:$dff \\%1/t:$adff \\%1/t:$aldff\n"
                        "techmap \\%1\nopt_clean\nwrite_json %3\n")
             .arg(moduleName, yosysQuoted(viewTechmap), yosysQuoted(json), yosysQuoted(instancesJson));
    return s;
}

// Appends to `slicing` and clears nothing, so it is meant to run once, on the slicing that
// sliceNetlist() returned. If the module is not in the JSON, nothing is added and cellsLeftOut()
// names storage cells only.
void readInstances(const QByteArray& json, const QString& moduleName, NetlistSlicing& slicing)
{
    const QJsonObject module = QJsonDocument::fromJson(json).object().value(QStringLiteral("modules"))
                                   .toObject().value(moduleName).toObject();
    const auto netsOf = [](const QJsonArray& bits) {
        std::vector<int> nets;
        for (const QJsonValue& b : bits)
            if (b.isDouble())
                nets.push_back(b.toInt());
        return nets;
    };
    // (A constant bit of dout is no net: -1.)
    for (const QJsonValue& b : module.value(QStringLiteral("ports")).toObject().value(QStringLiteral("dout"))
                                   .toObject().value(QStringLiteral("bits")).toArray())
        slicing.dout.push_back(b.isDouble() ? b.toInt() : -1);
    const QJsonObject cells = module.value(QStringLiteral("cells")).toObject();
    // Characters with a meaning in a Yosys selection. The $ also covers the names that Yosys
    // generates, so those cells are kept.
    const QRegularExpression pattern(QStringLiteral("[*?\\[\\]\\s%:,$\\\\/=<>!@]"));
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        const QJsonObject dirs = c.value(QStringLiteral("port_directions")).toObject();
        const QJsonObject conns = c.value(QStringLiteral("connections")).toObject();
        NetlistInstance inst;
        inst.name = it.key();
        // A port of no known direction counts both ways, and keeps the cell.
        bool known = true;
        for (auto p = conns.begin(); p != conns.end(); ++p) {
            const std::vector<int> nets = netsOf(p.value().toArray());
            const QString dir = dirs.value(p.key()).toString();
            // Testing for what the direction is not puts an inout port, or one without a
            // direction, in both lists.
            if (dir != QLatin1String("output"))
                inst.inputs.insert(inst.inputs.end(), nets.begin(), nets.end());
            if (dir != QLatin1String("input"))
                inst.outputs.insert(inst.outputs.end(), nets.begin(), nets.end());
            known = known && (dir == QLatin1String("input") || dir == QLatin1String("output"));
        }
        inst.deletable = known && !inst.name.contains(pattern);
        slicing.instances.push_back(inst);
    }
}

// Starts with the storage cells that the slice neither keeps nor stubs, and adds the cells that
// the compared bits do not depend on. The second part needs the data of readInstances(); where
// that is absent or does not fit the configured widths, the storage cells alone are returned.
QStringList cellsLeftOut(const NetlistSlicing& slicing, const NetlistSlice& slice, const VerifyConfig& c)
{
    QStringList out;
    for (const QString& cell : slicing.cells)
        if (!slice.kept.contains(cell) && !slice.stubbed.contains(cell))
            out << cell;
    const qint64 width = c.narrowWidth();
    if (slicing.instances.empty() || width <= 0 || qint64(slicing.dout.size()) != c.memory.widthB
        || c.memory.widthB % width != 0)
        return out;
    // The cone of the compared bits of dout, in every lane, through every
    // cell but the storage cells left out (whose outputs are free).
    std::map<int, std::vector<int>> drivers; // net -> cells
    // A net can have several cells here, as ports of unclear direction count as outputs too; all
    // of them are followed.
    for (std::size_t i = 0; i < slicing.instances.size(); ++i)
        for (int net : slicing.instances[i].outputs)
            drivers[net].push_back(int(i));
    const QSet<QString> gone(out.begin(), out.end());
    std::vector<char> reached(slicing.instances.size(), 0);
    std::set<int> seen;
    std::vector<int> todo;
    // With width 8 and a dout of 32 bits, bit 3 of a storage word is at 3, 11, 19 and 27.
    for (std::size_t l = 0; l * std::size_t(width) < slicing.dout.size(); ++l)
        for (int b : slice.bits)
            if (slicing.dout[l * std::size_t(width) + std::size_t(b)] >= 0)
                todo.push_back(slicing.dout[l * std::size_t(width) + std::size_t(b)]);
    while (!todo.empty()) {
        const int net = todo.back();
        todo.pop_back();
        if (!seen.insert(net).second)
            continue;
        const auto d = drivers.find(net);
        if (d == drivers.end())
            continue;
        for (int i : d->second) {
            const NetlistInstance& inst = slicing.instances[std::size_t(i)];
            // The walk does not pass through a cell that is left out, so logic that feeds only
            // such cells goes as well.
            if (reached[std::size_t(i)] || gone.contains(inst.name))
                continue;
            reached[std::size_t(i)] = 1;
            todo.insert(todo.end(), inst.inputs.begin(), inst.inputs.end());
        }
    }
    for (std::size_t i = 0; i < slicing.instances.size(); ++i) {
        const NetlistInstance& inst = slicing.instances[i];
        // The storage cells left out are in the list already; testing for them avoids naming them
        // twice.
        if (!reached[i] && inst.deletable && !gone.contains(inst.name))
            out << inst.name;
    }
    return out;
}

// Collects the storage cells, splits the address range while that shrinks the cones, and groups
// the bits within each range by the cells they share. On failure `problem` is set and `slices` is
// empty, though `cells` may be filled.
NetlistSlicing sliceNetlist(const QByteArray& json, const QString& moduleName, const VerifyConfig& c)
{
    NetlistSlicing out;
    Netlist n;
    if (!readNetlist(json, moduleName, n, out.problem))
        return out;
    std::vector<int> storage;
    for (std::size_t i = 0; i < n.gates.size(); ++i) {
        if (!n.gates[i].storage)
            continue;
        storage.push_back(int(i));
        out.cells << n.gates[i].name;
        // (Cells are deleted by name in a Yosys selection, where these
        // characters are patterns.)
        if (n.gates[i].name.contains(QRegularExpression(QStringLiteral("[*?\\[\\]\\s%:,]"))))
            out.problem = QStringLiteral("cell %1 has a name that a selection cannot give")
                              .arg(n.gates[i].name);
    }
    if (storage.size() < 2 && out.problem.isEmpty())
        out.problem = QStringLiteral("fewer than two storage cells");
    const auto dout = n.ports.find(QStringLiteral("dout"));
    if (dout == n.ports.end() || qint64(dout->second.size()) != c.memory.widthB)
        out.problem = QStringLiteral("no dout of port B's width");
    if (!out.problem.isEmpty())
        return out;

    // The nets of dout that hold bit `b` of a storage word, in every lane.
    const qint64 wa = c.memory.widthA, wb = c.memory.widthB;
    const qint64 width = c.narrowWidth();
    const qint64 lanes = wb > wa ? c.ratio() : 1;
    std::vector<std::vector<int>> bitNets(static_cast<std::size_t>(width));
    // All lanes of a bit are traced together, because they belong to the same bit of the storage
    // word and a mask selects them as one.
    for (qint64 b = 0; b < width; ++b)
        for (qint64 l = 0; l < lanes; ++l)
            bitNets[std::size_t(b)].push_back(dout->second[std::size_t(l * width + b)]);
    const int awb = addressBits(c.memory.depthB);
    using Cones = std::vector<std::set<int>>;
    const auto conesAt = [&](int k, qint64 p) { return storageCones(n, awb, k, p, bitNets); };
    // Counts a cell once for each bit that reads it, so a split also counts as progress when only
    // some bits lose a cell.
    const auto total = [](const Cones& cones) {
        std::size_t t = 0;
        for (const auto& s : cones)
            t += s.size();
        return t;
    };
    // Splits a slice on the next address bit while that leaves fewer cells
    // to each half; a slice whose first address is at or beyond the depth
    // holds none.
    const std::size_t mostSlices = 8 * storage.size() + 16;
    std::vector<std::pair<std::pair<int, qint64>, Cones>> leaves;
    // A slice is `k` fixed address bits of value `p`, with its cones. One half with a smaller
    // total is enough for a split; when neither has one, the slice stays whole and lower address
    // bits are not tried.
    std::function<void(int, qint64, Cones)> visit = [&](int k, qint64 p, Cones cones) {
        if (k < awb && leaves.size() < mostSlices) {
            std::vector<std::pair<qint64, Cones>> halves;
            bool smaller = false;
            for (qint64 bit : {0, 1}) {
                const qint64 child = p * 2 + bit;
                // The shift gives the child's first address. With awb 3 and depthB 6, child 3 at k
                // 1 starts at 6 and is dropped, while child 2 starts at 4 and stays.
                if ((child << (awb - k - 1)) >= c.memory.depthB)
                    continue;
                Cones cc = conesAt(k + 1, child);
                smaller = smaller || total(cc) < total(cones);
                halves.emplace_back(child, std::move(cc));
            }
            if (smaller) {
                for (auto& h : halves)
                    visit(k + 1, h.first, std::move(h.second));
                return;
            }
        }
        leaves.push_back({{k, p}, std::move(cones)});
    };
    // The cones with no address bit fixed are also used below, to find the cells that a bit reads
    // at other addresses.
    const Cones whole = conesAt(0, 0);
    visit(0, 0, whole);

    // In each slice, the bits whose cells overlap are compared together.
    for (const auto& leaf : leaves) {
        const Cones& cones = leaf.second;
        std::vector<int> group(static_cast<std::size_t>(width));
        std::iota(group.begin(), group.end(), 0);
        // Union-find: `group` holds each bit's parent, a root is its own parent, and the lookup
        // shortens the path as it returns.
        std::function<int(int)> find = [&](int x) {
            return group[std::size_t(x)] == x ? x : group[std::size_t(x)] = find(group[std::size_t(x)]);
        };
        // The first bit to read a cell owns it and later readers join its group. If bits 0 and 1
        // share one cell and bits 1 and 2 another, all three end up together although 0 and 2
        // share none.
        std::map<int, int> owner; // cell -> a bit that reads it
        int empty = -1;           // bits that read no cell go with the first that does
        for (int b = 0; b < int(width); ++b) {
            for (int cell : cones[std::size_t(b)]) {
                const auto it = owner.find(cell);
                if (it == owner.end())
                    owner[cell] = b;
                else
                    group[std::size_t(find(b))] = find(it->second);
            }
        }
        for (int b = 0; b < int(width); ++b)
            if (!cones[std::size_t(b)].empty() && empty < 0)
                empty = b;
        // Without a bit that reads storage there is no group to attach the others to, so the whole
        // slicing is given up, including slices already made.
        if (empty < 0) {
            out.problem = QStringLiteral("a slice whose bits read no storage cell");
            out.slices.clear();
            return out;
        }
        for (int b = 0; b < int(width); ++b)
            if (cones[std::size_t(b)].empty())
                group[std::size_t(find(b))] = find(empty);
        // Keyed by the group's root. Bits are visited in rising order, so `bits` is sorted and
        // each bit is in exactly one slice of this address range.
        std::map<int, NetlistSlice> slices;
        for (int b = 0; b < int(width); ++b) {
            NetlistSlice& s = slices[find(b)];
            s.prefixBits = leaf.first.first;
            s.prefix = leaf.first.second;
            s.bits << b;
            for (int cell : cones[std::size_t(b)])
                if (!s.kept.contains(n.gates[std::size_t(cell)].name))
                    s.kept << n.gates[std::size_t(cell)].name;
        }
        // The cells that the same bits read at other addresses stay, their
        // memories' reads free (their registers still hold what they read).
        for (auto& s : slices) {
            // `kept` is complete at this point, so a cell read both inside and outside the range
            // stays kept and is not stubbed.
            for (int b : s.second.bits)
                for (int cell : whole[std::size_t(b)]) {
                    const QString& name = n.gates[std::size_t(cell)].name;
                    if (!s.second.kept.contains(name) && !s.second.stubbed.contains(name))
                        s.second.stubbed << name;
                }
            out.slices << s.second;
        }
    }
    // A single slice would be the undivided proof again, so it is reported as a problem instead.
    if (out.slices.size() < 2) {
        out.problem = QStringLiteral("one obligation only");
        out.slices.clear();
    }
    return out;
}

} // namespace Host
