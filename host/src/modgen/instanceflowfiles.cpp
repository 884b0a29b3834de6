/*
 * Adds a file list, a FuseSoC core and a datasheet to the outputs of a generated module. Name,
 * role and content of the files collect in m_written, and the datasheet lists them with sizes and
 * SHA-256 digests. The initialization data is hashed while it streams through teeDataFile(), so
 * its content need not be kept. The datasheet text is built only when its output is written, so
 * addGenerated() and teeDataFile() have to run before that point to be reflected in it.
 */
#include "instanceflowfiles.h"

#include "devicecatalogue.h"

#include "flow/corefile.h"
#include "flow/datasheet.h"
#include "flow/filelist.h"
#include "flow/timingdiagram.h"
#include "modgen/verilogwriter.h"
#include "testbench/testbench.h"

#include <QFileInfo>

#include <algorithm>

namespace Host {

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

std::string hexDigest(const QByteArray& digest) { return digest.toHex().toStdString(); }

QByteArray bytes(const std::string& text) { return QByteArray(text.data(), int(text.size())); }

// The power-up content of a storage word: the model's initial words are
// storage words at ascending addresses, and every word not listed is 0.
rsdp::WordBits powerUpWord(const rsdp::PackedWords& init, std::uint64_t address)
{
    // Finds the first listed address not below the one asked for. With addresses 2, 5, 9 and 6
    // asked for, mid 1 (5) moves low to 2, mid 2 (9) moves high to 2, and the search ends at index
    // 2.
    std::size_t low = 0, high = init.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (init.address(mid) < address)
            low = mid + 1;
        else
            high = mid;
    }
    // The search ends on a neighbour or past the end when the address is not listed: in the
    // example 9 is not 6, so the empty word is returned.
    if (low == init.size() || init.address(low) != address)
        return {};
    const std::uint64_t* limbs = init.limbs(low);
    return rsdp::WordBits(limbs, limbs + init.limbsPerWord());
}

std::string description(const rsdp::ModFile& mod)
{
    const rsdp::SdpConfig& m = mod.memory;
    return "rSDP semi-dual-port RAM " + mod.moduleName + ": " + std::to_string(m.depthA) + " x "
           + std::to_string(m.widthA) + " written, " + std::to_string(m.depthB) + " x "
           + std::to_string(m.widthB) + " read, " + (m.pipeline ? "pipeline" : "bypass") + ", "
           + (mod.resetMode == rsdp::ResetMode::Sync ? "sync" : "async") + " reset, for "
           + mod.deviceId;
}

} // namespace

// File names are appended to m_dir as they are, so the module's path must be empty or end in a
// separator. What the inputs point to must stay valid until the datasheet has been written.
InstanceFlowFiles::InstanceFlowFiles(const Inputs& inputs)
    : m_in(inputs), m_dir(fromStd(inputs.mod->path))
{
}

void InstanceFlowFiles::addGenerated(const std::string& name, const char* role,
                                     const QByteArray& content)
{
    m_written.push_back({name, role, content});
}

bool InstanceFlowFiles::teeDataFile(const PieceWriter& write)
{
    // Starting afresh lets a repeated write give the digest of one complete pass, not of both
    // together.
    m_dataHash.reset();
    m_dataBytes = 0;
    m_dataHashed = false;
    const bool ok = rsdp::writeVerilogInitData(*m_in.model, [&](const char* data,
                                                                 std::size_t size) {
        m_dataHash.addData(data, int(size));
        m_dataBytes += size;
        return write(data, size);
    });
    // After a failed write the digest covers only part of the data, so it is not marked as usable.
    m_dataHashed = ok;
    return ok;
}

void InstanceFlowFiles::addTo(QVector<FileToWrite>& outputs, QString* note)
{
    const rsdp::ModFile& mod = *m_in.mod;
    const rsdp::ModuleFiles& files = *m_in.files;
    const std::vector<std::string> sources = {files.moduleFileName};

    std::string problem;
    // Keeps the first problem found. One unsuitable name drops the whole file list, while the core
    // and the datasheet are still added.
    for (const std::string& source : sources)
        if (problem.empty())
            problem = rsdp::fileListNameProblem(source);
    if (problem.empty()) {
        const std::string name = rsdp::fileListFileName(mod.fileName);
        const QByteArray text = bytes(rsdp::writeFileList(sources));
        outputs.push_back({m_dir + fromStd(name), text});
        // The same bytes go to the output and to m_written, so the digest in the datasheet matches
        // the file.
        m_written.push_back({name,
                             mod.language == rsdp::HdlLanguage::Verilog
                                 ? "file list (iverilog -c, verilator -f)"
                                 : "file list (ghdl -a @)",
                             text});
        m_names << fromStd(name);
    } else if (note) {
        *note = QStringLiteral("No file list %1 was written: %2.")
                    .arg(m_dir + fromStd(rsdp::fileListFileName(mod.fileName)),
                         fromStd(problem));
    }

    rsdp::CoreFileModel core;
    core.moduleName = mod.moduleName;
    core.language = mod.language;
    core.description = description(mod);
    core.sources = sources;
    if (!files.dataFileName.empty())
        core.dataFiles.push_back(files.dataFileName);
    // The bench is an extra output, written on request: the core names it
    // once it is there.
    const std::string bench = rsdp::testbenchFileName(mod.fileName, mod.language);
    // Looks at the disk at this moment: a bench that is only queued for writing is not named until
    // a later run.
    if (QFileInfo(m_dir + fromStd(bench)).isFile()) {
        rsdp::TestbenchModel benchModel;
        benchModel.moduleName = mod.moduleName;
        core.benchFile = bench;
        core.benchTop = rsdp::testbenchTopName(benchModel);
    }
    const std::string coreName = rsdp::coreFileFileName(mod.fileName);
    const QByteArray coreText = bytes(rsdp::writeCoreFile(core));
    outputs.push_back({m_dir + fromStd(coreName), coreText});
    m_written.push_back({coreName, "FuseSoC core (CAPI2)", coreText});
    m_names << fromStd(coreName);

    const std::string sheet = rsdp::datasheetFileName(mod.fileName);
    // Deferred through a writer, as the data file's digest is known only once that file has been
    // streamed. The writer captures this object, which must outlive the writing of the outputs.
    // The datasheet is not entered in m_written, since it cannot contain its own digest.
    outputs.push_back({m_dir + fromStd(sheet), {}, [this](const PieceWriter& write) {
                           const std::string text = datasheetText();
                           return write(text.data(), text.size());
                       }});
    m_names << fromStd(sheet);
}

std::string InstanceFlowFiles::datasheetText()
{
    const rsdp::ModFile& mod = *m_in.mod;
    const rsdp::ModuleModel& model = *m_in.model;
    rsdp::DatasheetModel sheet;
    sheet.moduleName = mod.moduleName;
    sheet.fileName = mod.fileName;
    sheet.language = mod.language;
    sheet.family = mod.family;
    sheet.memory = mod.memory;
    sheet.resetMode = mod.resetMode;
    sheet.ports = rsdp::modulePorts(model);
    sheet.initFile = mod.initFile;
    sheet.initMatch = mod.initMatch;
    sheet.initFormat = m_in.initFormat;
    sheet.initStamp = m_in.initStamp.toStdString();
    sheet.initWords = m_in.initWords;
    sheet.generator = rsdp::generatorSignature();
    // Estimates the same memory on each device of the chosen one's family, so that the sheet can
    // compare them, and marks the chosen device by its id.
    for (const rsdp::Device& device : deviceCatalogue().devices) {
        if (device.family != m_in.device->family)
            continue;
        rsdp::DatasheetEstimate e;
        e.deviceId = device.id;
        e.deviceName = device.name;
        e.capacity = device.blocks;
        e.estimate = rsdp::estimateOnDevice(device, *m_in.family, mod.memory);
        e.chosen = device.id == m_in.device->id;
        sheet.estimates.push_back(e);
    }
    for (const Written& w : m_written) {
        rsdp::DatasheetFile f;
        f.name = w.name;
        f.role = w.role;
        // The data file is recognised by name, and its size and digest come from the stream; the
        // content given to addGenerated() for it is ignored.
        if (w.name == m_in.files->dataFileName) {
            // Generates the data once more into a writer that discards it, purely to fill the
            // digest and the byte count.
            if (!m_dataHashed) // not written through teeDataFile(): hashed on its own
                teeDataFile([](const char*, std::size_t) { return true; });
            f.bytes = m_dataBytes;
            f.sha256 = hexDigest(m_dataHash.result());
        } else {
            f.bytes = std::uint64_t(w.content.size());
            f.sha256 =
                hexDigest(QCryptographicHash::hash(w.content, QCryptographicHash::Sha256));
        }
        sheet.files.push_back(f);
    }
    rsdp::TimingShape shape;
    shape.memory = mod.memory;
    shape.resetMode = mod.resetMode;
    // Looks words up on demand instead of copying the memory; the captured model is used only
    // until this function returns.
    shape.powerUp = [&model](std::uint64_t address) { return powerUpWord(model.init, address); };
    return rsdp::writeDatasheet(sheet, rsdp::buildTimingDiagram(shape));
}

} // namespace Host
