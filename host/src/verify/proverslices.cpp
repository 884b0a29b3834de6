#include "prover.h"

#include "host/messages.h"
#include "netlistcontent.h"
#include "netlistslices.h"

#include <utility>
#include <vector>

namespace Host {
namespace Proof {

namespace {

// "port-B words 0x800 to 0xfff, bits 0 to 1 (cells mem.1.0)"
QString sliceText(const NetlistSlice& s, const VerifyConfig& c)
{
    const int awb = addressBits(c.memory.depthB);
    const qint64 first = s.prefix << (awb - s.prefixBits);
    const qint64 last = qMin(((s.prefix + 1) << (awb - s.prefixBits)) - 1, qint64(c.memory.depthB - 1));
    const QString bits = s.bits.size() == 1
                             ? QStringLiteral("bit %1").arg(s.bits.first())
                             : QStringLiteral("bits %1 to %2").arg(s.bits.first()).arg(s.bits.last());
    return QStringLiteral("port-B words %1 to %2, %3 of the storage word (cells %4)")
        .arg(first).arg(last).arg(bits, s.kept.join(QStringLiteral(", ")));
}

} // namespace

bool Prover::proveSlices()
{
    // The module as gates, its storage cells kept as cells. A module that
    // this cannot read is left to the whole proof, which names the problem.
    const QString json = m_work.filePath(QStringLiteral("slices.json"));
    const QString script = m_work.filePath(QStringLiteral("slices.ys"));
    const QString techmap = m_work.filePath(QStringLiteral("viewmap.v"));
    if (!writeWorkFile(techmap, viewTechmap())
        || !writeWorkFile(script, sliceAnalysisScript(m_moduleFile, m_libFile, m_moduleName,
                                                      techmap, json)))
        return true;
    const ToolRun run = runTool(m_yosys, {QStringLiteral("-q"), QStringLiteral("-s"), script},
                                m_work.path(), m_clock);
    if (timedOut(run, QStringLiteral("yosys")))
        return true;
    if (!run.started || run.exitCode != 0)
        return false;
    const NetlistSlicing slicing = sliceNetlist(readWorkFile(json), m_moduleName, m_config);
    if (slicing.slices.isEmpty())
        return false;

    // The power-up content: read out of the whole netlist by Yosys's
    // simulator and compared word by word; each obligation then starts from
    // the view's words at sym agreeing with the documented ones (its view's
    // bits read only the cells it keeps, which are those of the whole
    // netlist's read path for them). A difference is searched as a whole.
    bool readOut = false;
    if (!m_config.initPath.isEmpty()) {
        const NetlistContent read =
            readNetlistContent(m_config, m_yosys, m_moduleFile, m_libFile, m_work.path(), m_clock);
        if (read.result == NetlistContent::Result::Differs)
            return false;
        readOut = read.result == NetlistContent::Result::Same;
    }

    QString method;
    int most = 0;
    for (int i = 0; i < slicing.slices.size(); ++i) {
        const NetlistSlice& s = slicing.slices[i];
        VerifyResult result;
        Prover part(m_config, m_options, result, m_clock);
        part.m_slice = &s;
        for (const QString& cell : slicing.cells)
            if (!s.kept.contains(cell))
                part.m_deleteCells << cell;
        // One vacuity check covers them all: it does not depend on the module.
        part.m_skipVacuity = i > 0;
        part.m_contentReadOut = readOut;
        // Its messages are held back: after an error of its own the whole
        // module is tried instead, and they would only confuse.
        std::vector<std::pair<Severity, QString>> messages;
        const MessageSink before = setMessageSink(
            [&messages](Severity severity, const QString& text) { messages.emplace_back(severity, text); });
        part.run();
        setMessageSink(before);
        const bool wholeLeft = m_clock.totalLeftMs() > 0 && slicing.cells.size() <= kMostCellsSearchedWhole;
        if (result.status != VerifyResult::Status::Failed || !wholeLeft)
            for (const auto& m : messages)
                Host::message(m.first, m.second);
        most = qMax(most, int(s.kept.size()));
        if (result.status == VerifyResult::Status::Proven) {
            if (i == 0)
                method = result.method;
            continue;
        }
        if (result.status == VerifyResult::Status::Failed && !wholeLeft) {
            m_result = result;
            return true;
        }
        const QString what = sliceText(s, m_config);
        if (!wholeLeft) {
            notProven(QStringLiteral("the obligation of %1 did not close: %2").arg(what, result.reason));
            return true;
        }
        // Its trace, if any, may rest on the free outputs of the cells it
        // left out: the whole module is searched for a real one.
        // (After an error of the obligation's own, the whole module is
        // proven as before.)
        if (result.status != VerifyResult::Status::Failed)
            m_refuteWhy = QStringLiteral("the obligation of %1 does not close").arg(what);
        return false;
    }
    m_result.status = VerifyResult::Status::Proven;
    m_result.method = QStringLiteral("%1; in %2 obligations, each a slice of the addresses and of "
                                     "the storage word's bits with the storage cells it reads (at "
                                     "most %3 of the %4 cells)")
                          .arg(method).arg(slicing.slices.size()).arg(most).arg(slicing.cells.size());
    m_result.seconds = m_clock.seconds();
    return true;
}

} // namespace Proof
} // namespace Host
