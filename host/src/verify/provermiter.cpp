/*
 * Prepares the proof's inputs: settles which Verilog file holds the module, has Yosys build the
 * miter from it, and then examines the memories in the result. moduleFiles() must come first,
 * because buildMiter() and the scripts it writes take m_moduleFile, m_libFile and m_moduleName
 * from it. storageSpread() reads the miter.smt2 and miter.json that a build leaves in the work
 * directory, and the names it stores in m_viewMemories go into the script of a later build with
 * m_view set. A false from the other methods means stop, while from storageSpread() it is an
 * answer.
 */
#include "prover.h"

#include "host/messages.h"
#include "miterfiles.h"
#include "readregister.h"
#include "referencemodel.h"
#include "unknownparameters.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Host {
namespace Proof {

// Takes the module from one of three sources, in this order: the file named in the options, the
// configured path if it is Verilog, or the Verilog that GHDL makes of a VHDL module. The paths are
// made absolute so that they hold whatever directory a tool runs in.
bool Prover::moduleFiles()
{
    m_moduleName = m_config.moduleName;
    if (!m_options.moduleFile.isEmpty()) {
        for (const QString& f : {m_options.moduleFile, m_options.libFile}) {
            // The library is optional, so an empty name passes; a name that is given must be an
            // existing file, not a directory.
            if (!f.isEmpty() && !QFileInfo(f).isFile()) {
                Host::error(QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(f)));
                return false;
            }
        }
        m_moduleFile = QFileInfo(m_options.moduleFile).absoluteFilePath();
        if (!m_options.libFile.isEmpty())
            m_libFile = QFileInfo(m_options.libFile).absoluteFilePath();
        return true;
    }
    if (m_config.language == rsdp::HdlLanguage::Verilog) {
        m_moduleFile = QFileInfo(m_config.modulePath).absoluteFilePath();
        return true;
    }
    // VHDL: GHDL's synthesis turns the module into Verilog that Yosys reads.
    const ToolRun run = runTool(m_ghdl,
                                {QStringLiteral("--synth"), QStringLiteral("--std=08"),
                                 QStringLiteral("--out=verilog"),
                                 QFileInfo(m_config.modulePath).absoluteFilePath(),
                                 QStringLiteral("-e"), m_moduleName},
                                m_work.path(), m_clock);
    // Asked before the exit code, so that a run cut off by the clock is not reported as a module
    // that GHDL cannot read.
    if (timedOut(run, QStringLiteral("ghdl --synth")))
        return false;
    if (!run.started || run.exitCode != 0) {
        Host::error(QStringLiteral("%1: ghdl --synth cannot read the module:\n%2")
                        .arg(QDir::toNativeSeparators(m_config.modulePath),
                             lastLines(run.output, 5)));
        return false;
    }
    // The Verilog text is on standard output, GHDL's notes on standard error
    // start with the file name; keep the text from the first "module".
    QString text = run.output;
    const int start = text.indexOf(QLatin1String("module "));
    const int end = text.lastIndexOf(QLatin1String("endmodule"));
    // A missing "endmodule" gives end = -1, which is below any valid start, so the second test
    // covers that case too.
    if (start < 0 || end < start) {
        Host::error(QStringLiteral("%1: ghdl --synth wrote no Verilog module")
                        .arg(QDir::toNativeSeparators(m_config.modulePath)));
        return false;
    }
    // The cut runs from the first "module " up to the last "endmodule", so several modules in a
    // row all stay in. The cut leaves out that last keyword and whatever follows it, hence the
    // keyword is added again.
    text = text.mid(start, end - start) + QStringLiteral("endmodule\n");
    const QString path = m_work.filePath(QStringLiteral("module_synth.v"));
    if (!writeWorkFile(path, text))
        return false;
    m_moduleFile = path;
    return true;
}

// Fills in the file names, writes the sources and the script, runs Yosys and then checks the
// module's parameters. The same file names serve each build in this work directory, so a second
// build replaces the first one's results.
bool Prover::buildMiter()
{
    MiterScriptFiles f;
    f.moduleFile = m_moduleFile;
    f.deleteCells = m_deleteCells;
    f.stubCells = m_stubCells;
    // An obligation's candidates for the read register: the module's wires
    // as wide as port B, as the miter without the view shows them.
    if (m_view && m_slice && m_config.memory.pipeline) {
        const QString wire = QStringLiteral("; yosys-smt2-wire uut.");
        // This reads the miter of an earlier build, so it has to happen before the script below is
        // run with the same file as its output.
        for (const QString& line : QString::fromUtf8(readWorkFile(m_work.filePath(QStringLiteral("miter.smt2")))).split(QLatin1Char('\n'))) {
            // With port B 32 bits wide, "; yosys-smt2-wire uut.ram_q 32" splits into "ram_q" and
            // "32" and is kept. Names with "$", "." or "*" in the tested places are passed over,
            // and so is a line with more or fewer than two words.
            const QStringList w = line.mid(wire.size()).split(QLatin1Char(' '));
            if (line.startsWith(wire) && w.size() == 2 && w[1].toLongLong() == m_config.memory.widthB
                && !w[0].startsWith(QLatin1Char('$')) && !w[0].contains(QLatin1Char('.'))
                && !w[0].contains(QLatin1Char('*')))
                f.keepWires << w[0];
        }
    }
    f.libFile = m_libFile;
    f.moduleName = m_moduleName;
    f.reference = m_work.filePath(QStringLiteral("reference.v"));
    f.miter = m_work.filePath(QStringLiteral("miter.v"));
    f.techmap = m_work.filePath(QStringLiteral("edgemap.v"));
    f.unknownResetTechmap = m_work.filePath(QStringLiteral("unknownreset.v"));
    if (m_view) {
        f.viewTechmap = m_work.filePath(QStringLiteral("viewmap.v"));
        f.viewMemories = m_viewMemories;
    }
    f.smt2 = m_work.filePath(QStringLiteral("miter.smt2"));
    f.json = m_work.filePath(QStringLiteral("miter.json"));
    f.moduleJson = m_work.filePath(QStringLiteral("module.json"));
    f.freeSmt2 = m_work.filePath(QStringLiteral("free.smt2"));
    if (m_config.memory.pipeline && !findReadRegisterOnce(f))
        return false;
    // A search that ran but found no register does not stop the build: the sigspec is then empty
    // and goes into the script's inputs as such.
    f.readRegister = m_foundRegister.sigspec;
    f.readRegisterWidth = m_config.memory.widthB;
    const QString script = m_work.filePath(QStringLiteral("miter.ys"));
    // The chain stops at the first file that cannot be written, so Yosys is not started on an
    // incomplete set. The view's techmap is written only with m_view, matching the field set
    // above.
    if (!writeWorkFile(f.reference, referenceModelVerilog(m_config))
        || !writeWorkFile(f.miter, miterVerilog(m_config, m_moduleName, true, m_view, sliceMask().mid(2)))
        || !writeWorkFile(f.techmap, edgeTechmap())
        || !writeWorkFile(f.unknownResetTechmap, unknownResetTechmap())
        || (m_view && !writeWorkFile(f.viewTechmap, viewTechmap()))
        || !writeWorkFile(script, yosysScript(f)))
        return false;
    if (!runYosysScript(script, QStringLiteral("build the miter of")))
        return false;
    // The check needs the module.json of the run just finished, and is made only when a library
    // supplies cell models. An empty answer means that there is nothing to object to.
    const QString unknown = m_libFile.isEmpty()
                                ? QString()
                                : unknownParameter(readWorkFile(f.moduleJson), m_moduleName);
    if (!unknown.isEmpty()) {
        // Names the file that the caller gave: m_moduleFile may be the generated module_synth.v,
        // which would tell the user little.
        Host::error(QStringLiteral("%1: not supported: %2 has unknown bits (x), which the cell's "
                                   "model would take as one value")
                        .arg(QDir::toNativeSeparators(m_options.moduleFile.isEmpty()
                                                          ? m_config.modulePath
                                                          : m_options.moduleFile),
                             unknown));
        return false;
    }
    return true;
}

bool Prover::runYosysScript(const QString& script, const QString& doing)
{
    const ToolRun run = runTool(m_yosys, {QStringLiteral("-q"), QStringLiteral("-s"), script},
                                m_work.path(), m_clock);
    if (timedOut(run, QStringLiteral("yosys")))
        return false;
    // "selection is not empty" is how Yosys reports a failed select -assert-none. Together with
    // $tribuf it gets its own explanation, so this test must precede the general one on the exit
    // code.
    if (run.started && run.output.contains(QLatin1String("selection is not empty"))
        && run.output.contains(QLatin1String("$tribuf"))) {
        Host::error(QStringLiteral("%1: not supported: the module can drive a high-impedance "
                                   "value (z), which the proof cannot tell from a word; "
                                   "dout must always be driven")
                        .arg(QDir::toNativeSeparators(m_moduleFile)));
        return false;
    }
    if (!run.started || run.exitCode != 0) {
        Host::error(QStringLiteral("verify: yosys cannot %1 %2:\n%3")
                        .arg(doing, QDir::toNativeSeparators(m_moduleFile),
                             lastLines(run.output, 5)));
        return false;
    }
    return true;
}

// Runs the search at most once to completion and keeps its result in m_foundRegister for later
// builds.
bool Prover::findReadRegisterOnce(const MiterScriptFiles& f)
{
    if (m_readRegisterSearched)
        return true;
    // The module flattened as the miter's script reads it (the same
    // commands, so the same net names), as JSON.
    const QString json = m_work.filePath(QStringLiteral("structure.json"));
    const QString script = m_work.filePath(QStringLiteral("structure.ys"));
    if (!writeWorkFile(script, moduleReadScript(f)
                                   + QStringLiteral("write_json %1\n").arg(yosysQuoted(json))))
        return false;
    if (!runYosysScript(script, QStringLiteral("read")))
        return false;
    m_foundRegister = findReadRegister(readWorkFile(json), m_moduleName);
    // Set only after Yosys has succeeded, so a failed run is not remembered, whereas a search that
    // found no register is.
    m_readRegisterSearched = true;
    return true;
}

// Tells whether the module's storage is something other than one memory of at least the narrow
// port's width and depth. It also refills m_viewMemories, whatever the answer.
bool Prover::storageSpread()
{
    int count = 0;
    const Memory* module = nullptr;
    // (An unreadable miter.smt2 has none: writeConstraints says so.)
    const QVector<Memory> memories =
        memoriesOf(QString::fromUtf8(readWorkFile(m_work.filePath(QStringLiteral("miter.smt2")))));
    // The memories by name, as the netlist's JSON has them (the cell of a
    // memory is named after it).
    m_viewMemories.clear();
    const QJsonObject modules =
        QJsonDocument::fromJson(readWorkFile(m_work.filePath(QStringLiteral("miter.json"))))
            .object().value(QStringLiteral("modules")).toObject();
    const QJsonObject cells = modules.value(QLatin1String(kMiterModule)).toObject()
                                  .value(QStringLiteral("cells")).toObject();
    // A memory cell "uut.ram" of the miter is stored as "ram"; the prefix test leaves out memories
    // outside the module under test.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("type")).toString() == QLatin1String("$mem_v2")
            && it.key().startsWith(QLatin1String("uut.")))
            m_viewMemories << it.key().mid(4);
    for (const Memory& m : memories)
        if (m.path.value(0) == QLatin1String("\\uut")) {
            ++count;
            // Points into `memories`, which is not changed afterwards, so the pointer stays valid
            // until the return.
            module = &m;
        }
    // Four memories give true at once, and no memory gives false. A single one gives true if it is
    // too narrow, too shallow or has too few address bits, for instance 8 bits wide where
    // narrowWidth() is 32. `module` is read only when count is 1, so it is not null there.
    return count > 1
           || (count == 1
               && (module->width != m_config.narrowWidth() || module->size < m_config.narrowDepth()
                   || module->addressBits < addressBits(m_config.narrowDepth())));
}

} // namespace Proof
} // namespace Host
