#include "host/processors.h"
#include "prover.h"

#include "host/messages.h"
#include "netlistcontent.h"
#include "netlistslices.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Host {
namespace Proof {

namespace {

// The obligation that this thread proves, for its messages.
thread_local int t_part = -1;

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
    const QString instances = m_work.filePath(QStringLiteral("instances.json"));
    const QString script = m_work.filePath(QStringLiteral("slices.ys"));
    const QString techmap = m_work.filePath(QStringLiteral("viewmap.v"));
    if (!writeWorkFile(techmap, viewTechmap())
        || !writeWorkFile(script, sliceAnalysisScript(m_moduleFile, m_libFile, m_moduleName,
                                                      techmap, json, instances)))
        return true;
    const ToolRun run = runTool(m_yosys, {QStringLiteral("-q"), QStringLiteral("-s"), script},
                                m_work.path(), m_clock);
    if (timedOut(run, QStringLiteral("yosys")))
        return true;
    if (!run.started || run.exitCode != 0)
        return false;
    NetlistSlicing slicing = sliceNetlist(readWorkFile(json), m_moduleName, m_config);
    if (slicing.slices.isEmpty())
        return false;
    readInstances(readWorkFile(instances), m_moduleName, slicing);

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

    // The obligations, each in a prover of its own, several at a time
    // (IPGEN_VERIFY_JOBS, default one per usable processor up to 8); after
    // the first that does not close no further one starts.
    struct Part {
        VerifyResult result;
        std::vector<std::pair<Severity, QString>> messages;
        bool ran = false;
    };
    const int count = int(slicing.slices.size());
    std::vector<Part> parts(static_cast<std::size_t>(count));
    const int asked = qEnvironmentVariableIntValue("IPGEN_VERIFY_JOBS");
    const int jobs = qBound(1, asked > 0 ? asked : qMin(usableProcessors(), 8), count);
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    // Their messages are held back: after an error of an obligation's own
    // the whole module is tried instead, and they would only confuse.
    const MessageSink before = setMessageSink([&](Severity severity, const QString& text) {
        const std::lock_guard<std::mutex> guard(lock);
        parts[std::size_t(qMax(0, t_part))].messages.emplace_back(severity, text);
    });
    const auto work = [&]() {
        for (int i = next++; i < count && !stop; i = next++) {
            t_part = i;
            const NetlistSlice& s = slicing.slices[i];
            Part& part = parts[std::size_t(i)];
            Prover prover(m_config, m_options, part.result, m_clock);
            prover.m_slice = &s;
            prover.m_deleteCells = cellsLeftOut(slicing, s, m_config);
            prover.m_stubCells = s.stubbed;
            // One vacuity check covers them all: it does not depend on the module.
            prover.m_skipVacuity = i > 0;
            prover.m_contentReadOut = readOut;
            prover.run();
            part.ran = true;
            if (part.result.status != VerifyResult::Status::Proven)
                stop = true;
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();
    setMessageSink(before);

    QString method;
    int most = 0;
    const bool wholeLeft = m_clock.totalLeftMs() > 0 && slicing.cells.size() <= kMostCellsSearchedWhole;
    for (int i = 0; i < count; ++i) {
        const NetlistSlice& s = slicing.slices[i];
        const Part& part = parts[std::size_t(i)];
        const VerifyResult& result = part.result;
        if (!part.ran) {
            if (stop)
                continue; // another did not close
            notProven(QStringLiteral("the time limit of %1 s ran out before the obligation of %2 "
                                     "(--timeout S)")
                          .arg(m_options.timeoutSeconds).arg(sliceText(s, m_config)));
            return true;
        }
        // (With IPGEN_VERIFY_KEEP=1 each obligation names its files.)
        if (result.status != VerifyResult::Status::Failed || !wholeLeft
            || qEnvironmentVariableIntValue("IPGEN_VERIFY_KEEP") == 1)
            for (const auto& m : part.messages)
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
