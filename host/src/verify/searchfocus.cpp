#include "searchfocus.h"

#include "powerupcheck.h"
#include "prover.h"
#include "verifyconfig.h"

#include <algorithm>
#include <map>
#include <set>

namespace Host {
namespace Proof {

SearchFocus searchFocus(const VerifyConfig& c)
{
    const std::int64_t depth = c.narrowDepth();
    const std::int64_t perA = c.memory.widthA / c.narrowWidth(); // storage words per port A word
    const std::int64_t perB = c.memory.widthB / c.narrowWidth();
    std::set<std::int64_t> words;
    for (std::int64_t w : {std::int64_t(0), std::int64_t(1), depth - 2, depth - 1})
        if (w >= 0 && w < depth)
            words.insert(w);
    // Every lane of the wide words that hold them.
    std::set<std::int64_t> a, b;
    for (std::int64_t w : words) {
        a.insert(w / perA);
        b.insert(w / perB);
    }
    std::set<std::int64_t> storage;
    for (std::int64_t x : a)
        for (std::int64_t i = 0; i < perA; ++i)
            storage.insert(x * perA + i);
    for (std::int64_t x : b)
        for (std::int64_t i = 0; i < perB; ++i)
            storage.insert(x * perB + i);
    a.clear();
    b.clear();
    for (std::int64_t w : storage) {
        a.insert(w / perA);
        b.insert(w / perB);
    }
    // The words one address bit away from the first (the second among
    // them) on either port: a write or read there goes elsewhere when that
    // bit is stuck or swapped. Each is reached through its first lane from
    // the other port, and only what port B reads there is held to its
    // power-up content (more words make the solver slower).
    const auto away = [](std::int64_t depth) {
        std::vector<std::int64_t> words;
        for (int k = 0; k < addressBits(depth); ++k)
            if ((std::int64_t(1) << k) < depth)
                words.push_back(std::int64_t(1) << k);
        return words;
    };
    for (std::int64_t x : away(c.memory.depthA)) {
        a.insert(x);
        b.insert(x * perA / perB);
        storage.insert(x * perA);
    }
    for (std::int64_t x : away(c.memory.depthB)) {
        b.insert(x);
        a.insert(x * perB / perA);
        for (std::int64_t i = 0; i < perB; ++i)
            storage.insert(x * perB + i);
    }
    SearchFocus focus;
    focus.portA.assign(a.begin(), a.end());
    focus.portB.assign(b.begin(), b.end());
    focus.storage.assign(storage.begin(), storage.end());
    // Writes at and beyond depth A change nothing: the first such address
    // and the last one.
    const std::int64_t top = (std::int64_t(1) << addressBits(c.memory.depthA)) - 1;
    if (c.memory.depthA <= top)
        focus.portA.push_back(c.memory.depthA);
    if (c.memory.depthA < top)
        focus.portA.push_back(top);
    return focus;
}

QString focusAddresses(const VerifyConfig& c, const SearchFocus& focus)
{
    const auto within = [](const QString& port, std::int64_t depth,
                           const std::vector<std::int64_t>& values) {
        const int bits = addressBits(depth);
        QStringList alternatives;
        for (std::int64_t v : values)
            alternatives << QStringLiteral("(= %1 %2)").arg(vectorRef(port, bits), binaryOf(v, bits));
        return alternatives.size() == 1 ? alternatives[0]
                                        : QStringLiteral("(or %1)").arg(alternatives.join(QLatin1Char(' ')));
    };
    return QStringLiteral("always\nassume %1\nassume %2\n")
        .arg(within(QStringLiteral("ada"), c.memory.depthA, focus.portA),
             within(QStringLiteral("adb"), c.memory.depthB, focus.portB));
}

QString focusContent(const VerifyConfig& c, const SearchFocus& focus, const QString& storage)
{
    const qint64 n = c.narrowWidth();
    const int bits = addressBits(c.narrowDepth());
    std::map<std::int64_t, QString> documented;
    for (const auto& word : c.initWords)
        documented.emplace(word.first, bitsOfHex(word.second, n));
    QString text = QStringLiteral("%1initial\n")
                       .arg(documented.empty() ? QStringLiteral("logic ALL\n") : QString());
    // Without a content every word powers up as 0: all of them held there,
    // as one array equality, so that a search does not lean on a word
    // outside the focus that a faulty address reaches.
    if (documented.empty())
        text += QStringLiteral("assume (= %1 ((as const (Array (_ BitVec %2) (_ BitVec %3))) #b%4))\n")
                    .arg(netRef(storage)).arg(bits).arg(n).arg(QString(int(n), QLatin1Char('0')));
    for (std::int64_t w : focus.storage) {
        const auto it = documented.find(w);
        const QString value = it == documented.end() ? QString(int(n), QLatin1Char('0')) : it->second;
        const QString word = QStringLiteral("(select %1 %2)").arg(netRef(storage), binaryOf(w, bits));
        text += QStringLiteral("assume (= %1 #b%2)\n").arg(word, value);
    }
    return text;
}

QString fixedInputs(const std::vector<TraceStep>& trace, int steps, const QStringList& inputs)
{
    QString text;
    for (int s = 0; s < steps && s < int(trace.size()); ++s) {
        text += QStringLiteral("state %1\n").arg(s);
        for (const QString& name : inputs) {
            const auto it = trace[s].find(name);
            if (it == trace[s].end() || it->second.isEmpty()
                || it->second.count(QLatin1Char('0')) + it->second.count(QLatin1Char('1'))
                       != it->second.size())
                continue;
            const QString& v = it->second;
            if (v.size() == 1)
                text += v == QLatin1String("1") ? QStringLiteral("assume %1\n").arg(netRef(name))
                                                : QStringLiteral("assume (not %1)\n").arg(netRef(name));
            else
                text += QStringLiteral("assume (= %1 #b%2)\n").arg(netRef(name), v);
        }
    }
    return text;
}

QString clockSchedule(int steps)
{
    // clka, clkb at each step; the pattern repeats beyond its length.
    static const char* const kEdges[] = {"00", "10", "01", "00", "01", "10", "01", "00"};
    const int length = int(sizeof kEdges / sizeof kEdges[0]);
    QString text;
    for (int s = 0; s < steps; ++s) {
        const char* edges = kEdges[s % length];
        text += QStringLiteral("state %1\n").arg(s);
        for (int c = 0; c < 2; ++c) {
            const QString clock = netRef(c == 0 ? QStringLiteral("clka") : QStringLiteral("clkb"));
            text += edges[c] == '1' ? QStringLiteral("assume %1\n").arg(clock)
                                    : QStringLiteral("assume (not %1)\n").arg(clock);
        }
    }
    return text;
}

std::vector<TraceStep> readOfWord(const VerifyConfig& config, std::int64_t narrowAddress, int steps)
{
    const std::int64_t word = config.memory.widthB > config.memory.widthA
                                  ? narrowAddress >> config.ratioBits()
                                  : narrowAddress;
    const auto bits = [](std::int64_t value, std::int64_t width) {
        return QString::number(value, 2).rightJustified(int(width), QLatin1Char('0'));
    };
    std::vector<TraceStep> trace;
    for (int s = 0; s < steps; ++s) {
        const bool active = s > 0;
        TraceStep t;
        t[QStringLiteral("clka")] = QStringLiteral("0");
        t[QStringLiteral("cea")] = QStringLiteral("0");
        t[QStringLiteral("ada")] = bits(0, addressBits(config.memory.depthA));
        t[QStringLiteral("din")] = bits(0, config.memory.widthA);
        t[QStringLiteral("reseta")] = QStringLiteral("0");
        t[QStringLiteral("clkb")] = s % 2 == 1 ? QStringLiteral("1") : QStringLiteral("0");
        t[QStringLiteral("ceb")] = active ? QStringLiteral("1") : QStringLiteral("0");
        t[QStringLiteral("oce")] = active ? QStringLiteral("1") : QStringLiteral("0");
        t[QStringLiteral("adb")] = bits(word, addressBits(config.memory.depthB));
        t[QStringLiteral("resetb")] = QStringLiteral("0");
        trace.push_back(t);
    }
    return trace;
}

} // namespace Proof
} // namespace Host
