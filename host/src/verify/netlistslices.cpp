#include "netlistslices.h"

#include "miterfiles.h"
#include "verifyconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <vector>

namespace Host {

namespace {

// A bit's value in the evaluation: a constant or not known.
constexpr char Zero = 0, One = 1, Open = 2;

// One cell of the gate netlist: its input and output nets (-1: a constant
// given in `constants`), by port.
struct Gate {
    QString type;
    QString name;
    std::map<QString, std::vector<int>> inputs;
    std::map<QString, std::vector<int>> outputs;
    bool storage = false; // a cell whose model holds a memory
};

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
            if (dirs.value(p.key()).toString() == QLatin1String("output"))
                g.outputs[p.key()] = bits;
            else
                g.inputs[p.key()] = bits;
        }
        n.gates.push_back(g);
    }
    // Constants become nets of their own.
    const int first = n.nets;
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

char in(const Gate& g, const char* port, const std::vector<char>& v)
{
    const auto it = g.inputs.find(QLatin1String(port));
    return it == g.inputs.end() || it->second.size() != 1 ? Open : v[std::size_t(it->second[0])];
}

char notOf(char a) { return a == Open ? Open : char(1 - a); }
char andOf(char a, char b) { return a == Zero || b == Zero ? Zero : a == One && b == One ? One : Open; }
char orOf(char a, char b) { return a == One || b == One ? One : a == Zero && b == Zero ? Zero : Open; }
char xorOf(char a, char b) { return a == Open || b == Open ? Open : char(a ^ b); }

// The value of a gate's output Y; Open for a cell that is not a gate.
char evaluate(const Gate& g, const std::vector<char>& v)
{
    const QString& t = g.type;
    const char a = in(g, "A", v), b = in(g, "B", v);
    if (t == QLatin1String("$_BUF_"))
        return a;
    if (t == QLatin1String("$_NOT_"))
        return notOf(a);
    if (t == QLatin1String("$_AND_"))
        return andOf(a, b);
    if (t == QLatin1String("$_NAND_"))
        return notOf(andOf(a, b));
    if (t == QLatin1String("$_OR_"))
        return orOf(a, b);
    if (t == QLatin1String("$_NOR_"))
        return notOf(orOf(a, b));
    if (t == QLatin1String("$_XOR_"))
        return xorOf(a, b);
    if (t == QLatin1String("$_XNOR_"))
        return notOf(xorOf(a, b));
    if (t == QLatin1String("$_ANDNOT_"))
        return andOf(a, notOf(b));
    if (t == QLatin1String("$_ORNOT_"))
        return orOf(a, notOf(b));
    if (t == QLatin1String("$_MUX_") || t == QLatin1String("$_NMUX_")) {
        const char s = in(g, "S", v);
        const char y = s == Zero ? a : s == One ? b : a == b ? a : Open;
        return t == QLatin1String("$_MUX_") ? y : notOf(y);
    }
    return Open;
}

// The view's read path with the top `prefixBits` bits of adb fixed to
// `prefix`: every net's value.
std::vector<char> evaluateView(const Netlist& n, int awb, int prefixBits, qint64 prefix)
{
    std::vector<char> v = n.fixed;
    const auto set = [&](const char* port, char value) {
        const auto it = n.ports.find(QLatin1String(port));
        if (it != n.ports.end())
            for (int b : it->second)
                v[std::size_t(b)] = value;
    };
    set("ceb", One);
    set("oce", One);
    set("resetb", Zero);
    set("clkb", Zero);
    const auto adb = n.ports.find(QStringLiteral("adb"));
    if (adb != n.ports.end())
        for (int k = 0; k < prefixBits && awb - 1 - k < int(adb->second.size()); ++k)
            v[std::size_t(adb->second[std::size_t(awb - 1 - k)])] =
                char((prefix >> (prefixBits - 1 - k)) & 1);
    // Until nothing changes (the netlist may hold loops through registers
    // made wires, which stay open).
    for (bool changed = true; changed;) {
        changed = false;
        for (const Gate& g : n.gates) {
            const auto y = g.outputs.find(QStringLiteral("Y"));
            if (g.storage || y == g.outputs.end() || y->second.size() != 1)
                continue;
            const std::size_t out = std::size_t(y->second[0]);
            if (v[out] != Open)
                continue;
            const char value = evaluate(g, v);
            if (value != Open) {
                v[out] = value;
                changed = true;
            }
        }
    }
    return v;
}

// The storage cells that the nets `from` depend on, through what the values
// `v` leave open (a multiplexer with a fixed select only through the input it
// selects); storage cells are ends.
std::set<int> storageCone(const Netlist& n, const std::vector<char>& v, const std::vector<int>& from)
{
    std::set<int> cells;
    std::vector<char> seen(std::size_t(n.nets), 0);
    std::vector<char> gateSeen(n.gates.size(), 0);
    std::vector<int> todo = from;
    while (!todo.empty()) {
        const int net = todo.back();
        todo.pop_back();
        if (seen[std::size_t(net)] || v[std::size_t(net)] != Open)
            continue;
        seen[std::size_t(net)] = 1;
        const int d = n.driver[std::size_t(net)];
        if (d < 0 || gateSeen[std::size_t(d)])
            continue;
        gateSeen[std::size_t(d)] = 1;
        const Gate& g = n.gates[std::size_t(d)];
        if (g.storage) {
            cells.insert(d);
            continue;
        }
        const bool mux = g.type == QLatin1String("$_MUX_") || g.type == QLatin1String("$_NMUX_");
        const char s = mux ? in(g, "S", v) : Open;
        for (const auto& p : g.inputs) {
            if (mux && s != Open && p.first != QLatin1String(s == One ? "B" : "A"))
                continue;
            todo.insert(todo.end(), p.second.begin(), p.second.end());
        }
    }
    return cells;
}

} // namespace

QString sliceAnalysisScript(const QString& moduleFile, const QString& libFile,
                            const QString& moduleName, const QString& viewTechmap,
                            const QString& json)
{
    QString s = QStringLiteral("read_verilog -DSYNTHESIS %1\n").arg(yosysQuoted(moduleFile));
    if (!libFile.isEmpty())
        s += QStringLiteral("read_verilog -defer -DSYNTHESIS %1\n").arg(yosysQuoted(libFile));
    s += QStringLiteral("hierarchy -simcheck -top \\%1\nproc\n"
                        "setattr -mod -set keep_hierarchy 1 t:$memrd* %m\n"
                        "flatten\ndffunmap\n"
                        "techmap -map %2 \\%1/t:$dff \\%1/t:$adff \\%1/t:$aldff\n"
                        "techmap \\%1\nopt_clean\nwrite_json %3\n")
             .arg(moduleName, yosysQuoted(viewTechmap), yosysQuoted(json));
    return s;
}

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
    for (qint64 b = 0; b < width; ++b)
        for (qint64 l = 0; l < lanes; ++l)
            bitNets[std::size_t(b)].push_back(dout->second[std::size_t(l * width + b)]);
    const int awb = addressBits(c.memory.depthB);
    using Cones = std::vector<std::set<int>>;
    const auto conesAt = [&](int k, qint64 p) {
        const std::vector<char> v = evaluateView(n, awb, k, p);
        Cones cones;
        for (const auto& nets : bitNets)
            cones.push_back(storageCone(n, v, nets));
        return cones;
    };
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
    std::function<void(int, qint64, Cones)> visit = [&](int k, qint64 p, Cones cones) {
        if (k < awb && leaves.size() < mostSlices) {
            std::vector<std::pair<qint64, Cones>> halves;
            bool smaller = false;
            for (qint64 bit : {0, 1}) {
                const qint64 child = p * 2 + bit;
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
    if (qEnvironmentVariableIntValue("IPGEN_VERIFY_SPLIT") == 1)
        visit(0, 0, conesAt(0, 0));
    else
        leaves.push_back({{0, 0}, conesAt(0, 0)});

    // In each slice, the bits whose cells overlap are compared together.
    for (const auto& leaf : leaves) {
        const Cones& cones = leaf.second;
        std::vector<int> group(static_cast<std::size_t>(width));
        std::iota(group.begin(), group.end(), 0);
        std::function<int(int)> find = [&](int x) {
            return group[std::size_t(x)] == x ? x : group[std::size_t(x)] = find(group[std::size_t(x)]);
        };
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
        if (empty < 0) {
            out.problem = QStringLiteral("a slice whose bits read no storage cell");
            out.slices.clear();
            return out;
        }
        for (int b = 0; b < int(width); ++b)
            if (cones[std::size_t(b)].empty())
                group[std::size_t(find(b))] = find(empty);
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
        for (auto& s : slices)
            out.slices << s.second;
    }
    if (out.slices.size() < 2) {
        out.problem = QStringLiteral("one obligation only");
        out.slices.clear();
    }
    return out;
}

} // namespace Host
