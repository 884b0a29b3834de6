/*
 * Reads the memories of the module under test from a Yosys netlist JSON and works on their
 * power-up content as strings of binary digits. One path compares a single memory word by word
 * with the configured initial words and reports the first mismatch. The other collects the
 * memories by name and turns their undefined bits into SMT-LIB text. Both rest on one layout: INIT
 * has its most significant digit first, so word 0 is the last `width` digits.
 */
#include "powerupcheck.h"

#include "verifyconfig.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Host {

namespace {

// Gives -1 when the parameter is absent or has a digit other than 0 and 1, so callers can tell it
// from a real zero. The digits "1000" give 8.
qint64 parameterValue(const QJsonObject& parameters, const char* name)
{
    // write_json gives integer parameters as binary digits.
    bool ok = false;
    const qint64 v = parameters.value(QLatin1String(name)).toString().toLongLong(&ok, 2);
    return ok ? v : -1;
}

} // namespace

// Expects hexadecimal digits only. The result has exactly `bits` digits: surplus leading ones are
// cut, missing ones filled with 0. "1f" becomes 00011111, which gives 11111 for 5 bits and
// 000000011111 for 12.
QString bitsOfHex(const std::string& hex, qint64 bits)
{
    QString b;
    b.reserve(int(hex.size() * 4));
    for (char c : hex) {
        // Setting bit 0x20 makes a letter lower case, so 'F' and 'f' both give 15.
        const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        for (int k = 3; k >= 0; --k)
            b += QLatin1Char((d >> k) & 1 ? '1' : '0');
    }
    return b.right(int(bits)).rightJustified(int(bits), QLatin1Char('0'));
}

QString hexOfBits(const QString& bits)
{
    if (bits.contains(QLatin1Char('x')) || bits.isEmpty())
        return bits;
    QString hex;
    QString b = bits;
    // Padding goes on the left so that the groups of four line up with the least significant
    // digit: 11111 becomes 00011111, hence "1f".
    while (b.size() % 4)
        b.prepend(QLatin1Char('0'));
    for (int i = 0; i < b.size(); i += 4)
        hex += QString::number(b.mid(i, 4).toInt(nullptr, 2), 16);
    return hex;
}

QString memoryKey(const QString& name)
{
    QString key = name;
    return key.remove(QLatin1Char('\\')).remove(QLatin1Char('/'));
}

// JSON that cannot be parsed gives an empty map. Two memories whose names differ only in
// separators share a key, and the later one replaces the earlier.
std::map<QString, MemoryInit> moduleMemoryInits(const QByteArray& netlistJson)
{
    std::map<QString, MemoryInit> out;
    const QJsonObject modules =
        QJsonDocument::fromJson(netlistJson).object().value(QStringLiteral("modules")).toObject();
    for (const QJsonValue& m : modules) {
        const QJsonObject cells = m.toObject().value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject cell = it.value().toObject();
            if (cell.value(QStringLiteral("type")).toString() != QLatin1String("$mem_v2")
                || !it.key().startsWith(QLatin1String("uut.")))
                continue;
            const QJsonObject p = cell.value(QStringLiteral("parameters")).toObject();
            MemoryInit memory;
            memory.width = parameterValue(p, "WIDTH");
            memory.size = parameterValue(p, "SIZE");
            memory.offset = parameterValue(p, "OFFSET");
            memory.init = p.value(QStringLiteral("INIT")).toString();
            out[memoryKey(p.value(QStringLiteral("MEMID")).toString())] = memory;
        }
    }
    return out;
}

QString smtArray(int addressBits, qint64 width, const std::vector<std::pair<qint64, QString>>& words)
{
    QString text;
    text.reserve(int(words.size() * (addressBits + width + 16) + width + 64));
    // The stores nest, so all of them open before the constant array and each word below closes
    // one. The first word is innermost; at a repeated address the last one wins. Addresses must
    // fit in `addressBits` and words have `width` digits, since neither is cut here.
    for (std::size_t i = 0; i < words.size(); ++i)
        text += QLatin1String("(store ");
    text += QStringLiteral("((as const (Array (_ BitVec %1) (_ BitVec %2))) #b%3)")
                .arg(addressBits).arg(width).arg(QString(int(width), QLatin1Char('0')));
    for (const auto& w : words) {
        text += QLatin1String(" #b");
        text += QString::number(w.first, 2).rightJustified(addressBits, QLatin1Char('0'));
        text += QLatin1String(" #b");
        text += w.second;
        text += QLatin1Char(')');
    }
    return text;
}

QString undefinedBitsZero(const QString& memory, const MemoryInit& init, int addressBits)
{
    const qint64 width = init.width;
    // The length check keeps the slicing below in range; an INIT that does not match its sizes
    // yields no condition.
    if (width <= 0 || init.init.size() != init.size * width)
        return QString();
    if (!init.init.contains(QLatin1Char('x')) && !init.init.contains(QLatin1Char('z')))
        return QString(); // every bit defined: the netlist's own content holds
    // With no defined bit at all, one equality with the constant zero array does, without any
    // stores.
    if (!init.init.contains(QLatin1Char('0')) && !init.init.contains(QLatin1Char('1')))
        return QStringLiteral("(= %1 %2)").arg(memory, smtArray(addressBits, width, {}));
    // Word by word: z3 takes minutes on an equality with a long chain of
    // stores, and the defined bits are in the netlist already.
    QString text = QStringLiteral("(and true");
    for (qint64 k = 0; k < init.size; ++k) {
        const QString word = init.init.mid(int(init.init.size() - (k + 1) * width), int(width));
        if (!word.contains(QLatin1Char('x')) && !word.contains(QLatin1Char('z')))
            continue;
        // The mask has a 1 at each undefined bit, so the condition leaves the defined ones alone:
        // word 1x0z gives mask 0101, and the selected word ANDed with it must be 0000.
        QString mask = word;
        for (QChar& c : mask)
            c = c == QLatin1Char('x') || c == QLatin1Char('z') ? QLatin1Char('1') : QLatin1Char('0');
        text += QStringLiteral(" (= (bvand (select %1 #b%2) #b%3) #b%4)")
                    .arg(memory, QString::number(init.offset + k, 2).rightJustified(addressBits, QLatin1Char('0')),
                         mask, QString(int(width), QLatin1Char('0')));
    }
    return text + QLatin1Char(')');
}

PowerUpComparison comparePowerUp(const QByteArray& netlistJson, const VerifyConfig& config)
{
    PowerUpComparison out;
    const QJsonObject modules =
        QJsonDocument::fromJson(netlistJson).object().value(QStringLiteral("modules")).toObject();
    QJsonObject memory;
    int found = 0;
    for (const QJsonValue& m : modules) {
        const QJsonObject cells = m.toObject().value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject cell = it.value().toObject();
            if (cell.value(QStringLiteral("type")).toString() == QLatin1String("$mem_v2")
                && it.key().startsWith(QLatin1String("uut."))) {
                memory = cell.value(QStringLiteral("parameters")).toObject();
                ++found;
            }
        }
    }
    const qint64 width = parameterValue(memory, "WIDTH");
    const qint64 size = parameterValue(memory, "SIZE");
    const qint64 offset = parameterValue(memory, "OFFSET");
    // Bits without an initial value are the documented zero.
    QString init = memory.value(QStringLiteral("INIT")).toString();
    init.replace(QLatin1Char('x'), QLatin1Char('0')).replace(QLatin1Char('z'), QLatin1Char('0'));
    const qint64 n = config.narrowWidth();
    const qint64 depth = config.narrowDepth();
    // The result stays Unreadable unless there is exactly one memory, of the expected width, with
    // an INIT of matching length. Absent parameters arrive here as -1.
    if (found != 1 || width != n || size < 0 || offset < 0 || init.size() != size * width)
        return out;
    out.result = PowerUpComparison::Result::Same;
    const QString zero(int(n), QLatin1Char('0'));
    std::size_t next = 0; // into config.initWords, ascending
    for (qint64 k = 0; k < depth; ++k) {
        QString expected = zero;
        // `next` advances only on a match, so the addresses must ascend without repeats; an entry
        // passed over would hold back all later ones.
        if (next < config.initWords.size() && config.initWords[next].first == k)
            expected = bitsOfHex(config.initWords[next++].second, n);
        // The memory may start above address 0 or end before the depth. A word outside it stays
        // empty and so differs even from a documented zero. Inside, with width 4 and size 4, index
        // 1 takes the digits from position 16 - 8 = 8.
        const qint64 index = k - offset;
        const QString got = index >= 0 && index < size
                                ? init.mid(int(init.size() - (index + 1) * width), int(width))
                                : QString();
        if (got != expected) {
            out.result = PowerUpComparison::Result::Differs;
            out.narrowAddress = k;
            out.difference = QStringLiteral("storage word %1 powers up as %2, the documented RAM "
                                            "as %3")
                                 .arg(k)
                                 .arg(got.isEmpty() ? QStringLiteral("nothing (beyond the memory)")
                                                    : hexOfBits(got),
                                      hexOfBits(expected));
            return out;
        }
    }
    return out;
}

} // namespace Host
