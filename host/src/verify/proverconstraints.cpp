#include "prover.h"

#include "host/messages.h"
#include "miterfiles.h"
#include "powerupcheck.h"
#include "searchfocus.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

namespace Host {
namespace Proof {

// The memories that write_smt2 describes, with their witness records.
QVector<Memory> memoriesOf(const QString& smt2)
{
    QVector<Memory> list;
    const QStringList lines = smt2.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("; yosys-smt2-memory ")))
            continue;
        const QStringList f = lines[i].split(QLatin1Char(' '));
        const QString w = lines[i + 1];
        const int brace = w.indexOf(QLatin1Char('{'));
        if (f.size() < 5 || brace < 0 || !w.startsWith(QLatin1String("; yosys-smt2-witness")))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(w.mid(brace).toUtf8()).object();
        Memory m;
        m.smtName = f[2];
        m.addressBits = f[3].toInt();
        for (const QJsonValue& p : o.value(QStringLiteral("path")).toArray())
            m.path << p.toString();
        m.width = o.value(QStringLiteral("width")).toVariant().toLongLong();
        m.size = o.value(QStringLiteral("size")).toVariant().toLongLong();
        list << m;
    }
    return list;
}

bool Prover::writeConstraints()
{
    QFile file(m_work.filePath(QStringLiteral("miter.smt2")));
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("verify: yosys wrote no miter.smt2"));
        return false;
    }
    const QString smt2 = QString::fromUtf8(file.readAll());
    const QVector<Memory> memories = memoriesOf(smt2);
    const qint64 n = m_config.narrowWidth();
    const qint64 depth = m_config.narrowDepth();
    const int bits = addressBits(depth);
    const Memory* module = nullptr;
    const Memory* storage = nullptr;
    int moduleMemories = 0;
    int viewMemories = 0; // left to the view: the script removes them
    for (const Memory& m : memories) {
        if (m.path.value(0) == QLatin1String("\\uut")) {
            ++moduleMemories;
            module = &m;
        } else if (m.path == QStringList{QStringLiteral("\\ref"), QStringLiteral("\\mem")}) {
            storage = &m;
        }
    }
    for (const Memory& v : memories)
        viewMemories += v.path.value(0) == QLatin1String("\\view");
    const QString shown = QDir::toNativeSeparators(
        m_options.moduleFile.isEmpty() ? m_config.modulePath : m_options.moduleFile);
    if (m_view ? moduleMemories == 0 || viewMemories > 0
               : moduleMemories != 1 || module->width != n || module->size < depth
                     || module->addressBits < bits) {
        QStringList found;
        for (const Memory& m : memories)
            if (m.path.value(0) == QLatin1String("\\uut"))
                found << QStringLiteral("%1 (%2 x %3)").arg(m.path.mid(1).join(QLatin1Char('.')))
                             .arg(m.size).arg(m.width);
        Host::error(QStringLiteral("%1: not supported: the proof names the storage as one memory "
                                   "of at least %2 words of %3 bits, or (--module) as memories "
                                   "that the module's read path reads; the module has %4")
                        .arg(shown).arg(depth).arg(n)
                        .arg(found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", "))));
        return false;
    }
    if (!storage) {
        Host::error(QStringLiteral("verify: the reference model's storage is missing from the miter"));
        return false;
    }
    const bool pipeline = m_config.memory.pipeline;
    // The module's read register (pipeline): a signal of the module as wide
    // as port B, `read_data` first. Each candidate is tried in turn; only
    // one that makes the invariant hold and inductive gives a proof.
    m_readRegisters.clear();
    m_readRegistersShown.clear();
    if (pipeline && !m_foundRegister.sigspec.isEmpty()) {
        m_readRegisters << QLatin1String(kReadRegisterWire);
        m_readRegistersShown << m_foundRegister.shown;
    }
    if (pipeline) {
        const QString wire = QStringLiteral("; yosys-smt2-wire uut.");
        QStringList named;
        for (const QString& line : smt2.split(QLatin1Char('\n'))) {
            if (!line.startsWith(wire))
                continue;
            const QStringList f = line.mid(wire.size()).split(QLatin1Char(' '));
            if (f.size() != 2 || f[1].toLongLong() != m_config.memory.widthB
                || f[0].startsWith(QLatin1Char('$')) || f[0] == QLatin1String("dout")
                || f[0].contains(QLatin1Char('.')) || f[0] == QLatin1String(kReadRegisterWire))
                continue;
            // (Next to the register found by what it does, the same
            // register by its name would be a second try of one proof.)
            if (!m_foundRegister.sigspec.isEmpty() && f[0] == m_foundRegister.shown)
                continue;
            if (f[0] == QLatin1String("read_data"))
                named.prepend(f[0]);
            else
                named.append(f[0]);
        }
        m_readRegisters += named;
        m_readRegistersShown += named;
        m_readRegisters = m_readRegisters.mid(0, kMostReadRegisterCandidates);
        m_readRegistersShown = m_readRegistersShown.mid(0, kMostReadRegisterCandidates);
        // (Refused after the search for a counterexample, in run(): a module
        // without one may still be refuted.)
        if (m_readRegisters.isEmpty())
            m_readRegisterMissing =
                QStringLiteral("%1: not supported: the proof needs the read register of a "
                               "pipeline module, the register of %2 bits that the output "
                               "register driving dout loads from, and finds none: %3; nor has "
                               "the module a signal %2 bits wide that could hold the read word")
                    .arg(shown).arg(m_config.memory.widthB).arg(m_foundRegister.problem);
    }

    // Power-up: the reference holds the initialization file's words, others
    // 0. Each memory of the module holds what its INIT defines, bit for bit
    // (miter.smt2 holds those bits), and the documented zero where INIT has
    // no value (x): that is all this adds for the module.
    std::vector<std::pair<qint64, QString>> documented;
    documented.reserve(m_config.initWords.size());
    for (const auto& word : m_config.initWords)
        documented.emplace_back(word.first, bitsOfHex(word.second, n));
    QString power = QStringLiteral("logic ALL\ninitial\n");
    power += QStringLiteral("assume (= %1 %2)\n").arg(netRef(storage->smtName), smtArray(bits, n, documented));
    const std::map<QString, MemoryInit> inits =
        moduleMemoryInits(readWorkFile(m_work.filePath(QStringLiteral("miter.json"))));
    for (const Memory& m : memories) {
        if (m.path.value(0) != QLatin1String("\\uut"))
            continue;
        const auto init = inits.find(memoryKey(m.smtName));
        if (init == inits.end()) {
            Host::error(QStringLiteral("verify: the power-up content of the module's memory %1 "
                                       "is missing from the netlist that yosys wrote")
                            .arg(m.path.mid(1).join(QLatin1Char('.'))));
            return false;
        }
        const QString zeros = undefinedBitsZero(netRef(m.smtName), init->second, m.addressBits);
        if (!zeros.isEmpty())
            power += QStringLiteral("assume %1\n").arg(zeros);
    }
    if (m_clock.totalLeftMs() <= 0)
        return notProven(QStringLiteral("the time limit of %1 s ran out while the power-up "
                                        "content was written (--timeout S)")
                             .arg(m_options.timeoutSeconds));

    // The invariant: every storage word below the depth is the reference's
    // word at the same address, and the read register is the reference's.
    QString index = QStringLiteral("i");
    if (module->addressBits > bits)
        index = QStringLiteral("((_ zero_extend %1) i)").arg(module->addressBits - bits);
    QString same;
    if (depth == (qint64(1) << bits) && module->addressBits == bits) {
        same = QStringLiteral("(= %1 %2)").arg(netRef(module->smtName), netRef(storage->smtName));
    } else {
        const QString word = QStringLiteral("(= (select %1 %2) (select %3 i))")
                                 .arg(netRef(module->smtName), index, netRef(storage->smtName));
        const QString body = depth < (qint64(1) << bits)
                                 ? QStringLiteral("(=> (bvult i %1) %2)")
                                       .arg(binaryOf(depth, bits), word)
                                 : word;
        same = QStringLiteral("(forall ((i (_ BitVec %1))) %2)").arg(bits).arg(body);
    }
    QString inv = QStringLiteral("logic ALL\nalways\nassert %1\n").arg(same);
    // The symbolic form: the storage word at the miter's `sym` is the
    // reference's (sym is below the depth, as the miter assumes).
    const QString sym = vectorRef(QStringLiteral("sym"), bits);
    QString symIndex = sym;
    if (module->addressBits > bits)
        symIndex = QStringLiteral("((_ zero_extend %1) %2)").arg(module->addressBits - bits).arg(sym);
    const QString symbolic = QStringLiteral("logic ALL\nalways\nassert (= (select %1 %2) "
                                            "(select %3 %4))\n")
                                 .arg(netRef(module->smtName), symIndex, netRef(storage->smtName), sym);
    // The view: the word that the module's read path gives at sym is the
    // reference's.
    const QString viewWord = vectorRef(QStringLiteral("view_word"), n);
    // (An obligation of a netlist compares some bits of the word only.)
    const QString mask = sliceMask();
    const auto masked = [&](const QString& word) {
        return mask.isEmpty() ? word : QStringLiteral("(bvand %1 %2)").arg(word, mask);
    };
    const QString view = QStringLiteral("logic ALL\nalways\nassert (= %1 %2)\n")
                             .arg(masked(viewWord),
                                  masked(QStringLiteral("(select %1 %2)").arg(netRef(storage->smtName), sym)));
    if (m_slice) {
        QString slice = QStringLiteral("always\n");
        if (m_slice->prefixBits > 0)
            slice += QStringLiteral("assume (= ((_ extract %1 %2) %3) %4)\n")
                         .arg(bits - 1).arg(bits - m_slice->prefixBits).arg(sym)
                         .arg(binaryOf(m_slice->prefix, m_slice->prefixBits));
        if (!writeWorkFile(m_work.filePath(QStringLiteral("slice.smtc")), slice))
            return false;
    }
    // What the base case showed, for the search of a counterexample in the
    // miter whose memories start free.
    const QString alike = QStringLiteral("logic ALL\ninitial\nassume %1\n").arg(same);
    // The search for a counterexample: its focus, and a start that the
    // solver takes quickly (the module's storage as the reference's, which
    // holds its documented words at the focus: a trace found from there is
    // replayed from the real power-up).
    const SearchFocus focus = searchFocus(m_config);
    m_fastStart = !m_view && module->addressBits == bits;
    if (!writeWorkFile(m_work.filePath(QStringLiteral("focus.smtc")), focusAddresses(m_config, focus))
        || !writeWorkFile(m_work.filePath(QStringLiteral("schedule.smtc")), clockSchedule(kFocusSteps))
        || !writeEnabledFiles()
        || !writeWorkFile(m_work.filePath(QStringLiteral("focuscontent.smtc")),
                          focusContent(m_config, focus, storage->smtName))
        || (m_fastStart
            && !writeWorkFile(m_work.filePath(QStringLiteral("samestart.smtc")),
                              QStringLiteral("initial\nassume (= %1 %2)\n")
                                  .arg(netRef(module->smtName), netRef(storage->smtName)))))
        return false;
    if (m_view)
        return writeWorkFile(m_work.filePath(QStringLiteral("powerup.smtc")), power)
               && writeWorkFile(m_work.filePath(QStringLiteral("view.smtc")), view)
               && writeWorkFile(m_work.filePath(QStringLiteral("alikeview.smtc")),
                            QStringLiteral("logic ALL\ninitial\nassume (= %1 %2)\n")
                                .arg(masked(viewWord),
                                     masked(QStringLiteral("(select %1 %2)")
                                                .arg(netRef(storage->smtName), sym))))
               && writeReadRegisterInvariants();
    return writeWorkFile(m_work.filePath(QStringLiteral("powerup.smtc")), power)
           && writeWorkFile(m_work.filePath(QStringLiteral("alike.smtc")), alike)
           && writeWorkFile(m_work.filePath(QStringLiteral("invariant.smtc")), inv)
           && writeWorkFile(m_work.filePath(QStringLiteral("symbolic.smtc")), symbolic)
           && writeWorkFile(m_work.filePath(QStringLiteral("alikesym.smtc")),
                        QStringLiteral("logic ALL\ninitial\nassume (= (select %1 %2) "
                                       "(select %3 %4))\n")
                            .arg(netRef(module->smtName), symIndex, netRef(storage->smtName), sym))
           && writeReadRegisterInvariants();
}

bool Prover::writeEnabledFiles()
{
    // enabled.smtc: every enable high and resetb low; enabled-NAME.smtc:
    // the same with NAME free.
    const QStringList inputs = {QStringLiteral("cea"), QStringLiteral("ceb"), QStringLiteral("oce"),
                                QStringLiteral("resetb")};
    for (const QString& free : QStringList{QString()} + inputs) {
        QString text = QStringLiteral("always\n");
        for (const QString& input : inputs)
            if (input != free)
                text += (input == QLatin1String("resetb") ? QStringLiteral("assume (not %1)\n")
                                                          : QStringLiteral("assume %1\n"))
                            .arg(netRef(input));
        if (!writeWorkFile(m_work.filePath(enabledFile(free)), text))
            return false;
    }
    return true;
}

QString Prover::sliceMask() const
{
    const qint64 n = m_config.narrowWidth();
    if (!m_slice || m_slice->bits.size() == n)
        return QString();
    QString digits(int(n), QLatin1Char('0'));
    for (int b : m_slice->bits)
        digits[int(n) - 1 - b] = QLatin1Char('1');
    return QStringLiteral("#b") + digits;
}

bool Prover::writeReadRegisterInvariants()
{
    // The symbolic form compares the lane of the word at sym when the read
    // register holds it (the whole register when port B is the narrow port).
    const qint64 wa = m_config.memory.widthA;
    const qint64 wb = m_config.memory.widthB;
    const int shift = m_config.ratioBits();
    const auto lane = [&](const QString& reg) {
        if (wb <= wa)
            return reg;
        return QStringLiteral("((_ extract %1 0) (bvlshr %2 (bvmul ((_ zero_extend %3) "
                              "((_ extract %4 0) %6)) %5)))")
            .arg(wa - 1).arg(reg).arg(wb - shift).arg(shift - 1).arg(binaryOf(wa, int(wb)))
            .arg(vectorRef(QStringLiteral("sym"), addressBits(m_config.narrowDepth())));
    };
    const QString mask = sliceMask();
    const auto masked = [&](const QString& word) {
        return mask.isEmpty() ? word : QStringLiteral("(bvand %1 %2)").arg(word, mask);
    };
    for (int i = 0; i < m_readRegisters.size(); ++i) {
        const QString reg = QStringLiteral("[uut.%1]").arg(m_readRegisters[i]);
        if (!writeWorkFile(m_work.filePath(QStringLiteral("register%1.smtc").arg(i)),
                       QStringLiteral("always\nassert (= %1 [ref.read_reg])\n").arg(reg))
            || !writeWorkFile(m_work.filePath(QStringLiteral("symregister%1.smtc").arg(i)),
                          QStringLiteral("always\nassert (=> [read_sym] (= %1 %2))\n")
                              .arg(masked(lane(reg)), masked(lane(QStringLiteral("[ref.read_reg]"))))))
            return false;
    }
    return true;
}

} // namespace Proof
} // namespace Host
