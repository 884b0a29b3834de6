#include "ipcore/kvmodgenproxy.h"

#include "host/filetransaction.h"
#include "host/modgenhook.h"

#include "atomicwrite.h"
#include "devicecatalogue.h"
#include "host/initfilestamp.h"
#include "host/messages.h"
#include "initfilereading.h"
#include "instanceflowfiles.h"
#include "modfilereading.h"

#include "estimate/estimate.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"
#include "modgen/verilogwriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

void reportAll(const std::vector<std::string>& errors)
{
    for (const std::string& error : errors)
        Host::error(fromStd(error));
}

// Every file the generator can make for the instance `fileName`, in either
// language and with or without an initialization file; nothing else (above
// all, no file a user made) is ever removed as stale.
QStringList generatedNames(const std::string& fileName)
{
    QStringList names;
    for (const char* ext : {".v", ".vhd"})
        names << fromStd(fileName + ext) << fromStd(fileName + "_tmp" + ext);
    names << fromStd(rsdp::verilogDataFileName(fileName + ".v"));
    for (const char* ext : {".f", ".core", ".html"})
        names << fromStd(fileName + ext);
    return names;
}

const char* languageName(rsdp::HdlLanguage language)
{
    return language == rsdp::HdlLanguage::Verilog ? "Verilog" : "VHDL";
}

// The generation steps after the mod file was read, one function each; each
// returns Success or the code of the first fault, which it has reported.
class Generation
{
public:
    // The path is copied, but the mod file is kept by reference and must outlive this object.
    Generation(const QString& modPath, const rsdp::ModFile& mod) : m_modPath(modPath), m_mod(mod) {}

    int checkLanguage(IPCore::FileType type) const;
    int lookUpDevice();
    int estimate();
    int readInitFile();
    int writeFiles();

private:
    QString at(int line) const { return QStringLiteral("%1:%2: ").arg(m_modPath).arg(line); }

    QString m_modPath;
    const rsdp::ModFile& m_mod;
    // Both pointers are null until lookUpDevice() succeeds; estimate() dereferences them
    // unchecked, so it must run after that.
    const rsdp::Device* m_device = nullptr;
    const rsdp::DeviceFamily* m_family = nullptr;
    rsdp::Estimate m_estimate;
    // writeFiles() moves the words out, so it can run once per object.
    rsdp::PackedWords m_initWords;
    std::string m_initFormat; // the format the initialization file was read in
    QString m_initStamp; // Host::initFileStamp() of the initialization file read
};

int Generation::checkLanguage(IPCore::FileType type) const
{
    // Every requested type other than Verilog counts as VHDL.
    const rsdp::HdlLanguage expected =
        type == IPCore::Verilog ? rsdp::HdlLanguage::Verilog : rsdp::HdlLanguage::Vhdl;
    if (expected == m_mod.language)
        return KvModGenProxy::Success;
    Host::error(at(m_mod.languageLine)
                + QStringLiteral("-file_type is %1, but the generator was asked for %2 output")
                      .arg(QLatin1String(rsdp::fileTypeName(m_mod.language)),
                           QLatin1String(languageName(expected))));
    return KvModGenProxy::FileTypeMismatch;
}

int Generation::lookUpDevice()
{
    const Host::DeviceCatalogue& catalogue = Host::deviceCatalogue();
    const QString id = fromStd(m_mod.deviceId);
    m_device = catalogue.findDevice(id);
    // The identifier is compared again, exactly, so an entry found under a different spelling is
    // refused. The catalogue's own error, if it has one, is added to explain why the device is
    // missing.
    if (!m_device || m_device->id != m_mod.deviceId) {
        Host::error(at(1) + QStringLiteral("the device catalogue has no device \"%1\"%2")
                                .arg(id, catalogue.error.isEmpty()
                                             ? QString()
                                             : QStringLiteral(" (%1)").arg(catalogue.error)));
        return KvModGenProxy::UnknownDevice;
    }
    // The header repeats the device's family and name; a mismatch means that it does not describe
    // this catalogue's device. A family missing from the catalogue ends here as well, which keeps
    // `m_family` valid for the estimate.
    m_family = catalogue.findFamily(fromStd(m_device->family));
    if (m_device->family != m_mod.family || m_device->name != m_mod.deviceName || !m_family) {
        Host::error(at(1) + QStringLiteral("the header says family=%1 name=%2, but the device "
                                           "catalogue lists %3 as family=%4 name=%5")
                                .arg(fromStd(m_mod.family), fromStd(m_mod.deviceName), id,
                                     fromStd(m_device->family), fromStd(m_device->name)));
        return KvModGenProxy::ModFileInvalid;
    }
    return KvModGenProxy::Success;
}

int Generation::estimate()
{
    m_estimate = rsdp::estimateOnDevice(*m_device, *m_family, m_mod.memory);
    if (m_estimate.ok)
        return KvModGenProxy::Success;
    Host::error(QStringLiteral("%1: the configuration cannot be built on %2: %3")
                    .arg(m_modPath, fromStd(m_mod.deviceId), fromStd(m_estimate.error)));
    return KvModGenProxy::DoesNotFit;
}

int Generation::readInitFile()
{
    // Without a file the words, format and stamp stay empty, and writeFiles() then adds no stamp
    // line.
    if (m_mod.initFile.empty())
        return KvModGenProxy::Success;
    const QString initPath = Host::initFilePath(fromStd(m_mod.initFile), fromStd(m_mod.path));
    // A Verilog module reads its power-up content from a data file written
    // beside it, which must not replace the file it is made from.
    if (m_mod.language == rsdp::HdlLanguage::Verilog) {
        // Directory and name are joined without a separator here and in writeFiles(), so the path
        // in the mod file has to end with one.
        const QString dataPath = fromStd(m_mod.path)
                                 + fromStd(rsdp::verilogDataFileName(m_mod.fileName + ".v"));
        // The canonical path resolves symbolic links, so two spellings of one file compare equal.
        // It is empty for a file that does not exist; without the isEmpty() test, two missing
        // files would look the same.
        const QString data = QFileInfo(dataPath).canonicalFilePath();
        if (!data.isEmpty() && data == QFileInfo(initPath).canonicalFilePath()) {
            Host::error(at(m_mod.initFileLine)
                        + QStringLiteral("the initialization file %1 is where the module's data "
                                         "file %2 would be written; give the initialization "
                                         "file another name")
                              .arg(initPath, dataPath));
            return KvModGenProxy::InitFileInvalid;
        }
    }
    rsdp::MiContent content;
    if (!Host::readInitFile(fromStd(m_mod.initFile), fromStd(m_mod.path), m_mod.memory,
                            m_mod.initMatch, at(m_mod.initFileLine), content))
        return KvModGenProxy::InitFileInvalid;
    m_initWords = std::move(content.words);
    m_initFormat = std::move(content.format);
    // What was read, for the module's header: a file that changes afterwards
    // no longer matches the module.
    QString why;
    // A stamp that cannot be made stops the run, so a module with initial content is not written
    // without one.
    m_initStamp = Host::initFileStamp(initPath, &why);
    if (m_initStamp.isEmpty()) {
        Host::error(at(m_mod.initFileLine)
                    + QStringLiteral("the initialization file %1 cannot be read: %2")
                          .arg(initPath, why));
        return KvModGenProxy::InitFileInvalid;
    }
    return KvModGenProxy::Success;
}

int Generation::writeFiles()
{
    const QString dir = fromStd(m_mod.path);
    if (!QFileInfo(dir).isDir()) {
        Host::error(QStringLiteral("%1: the output directory %2 (-path) does not exist")
                        .arg(m_modPath, dir));
        return KvModGenProxy::WriteFailed;
    }
    const std::uint64_t initWords = m_initWords.size();
    rsdp::ModuleModel model =
        rsdp::buildModuleModel(m_mod, m_estimate, std::move(m_initWords), m_initFormat);
    if (!m_initStamp.isEmpty()) {
        // Beside the line that names the initialization file.
        auto at = std::find_if(model.description.begin(), model.description.end(),
                               [](const std::string& line) {
                                   return line.rfind("Initialization:", 0) == 0;
                               });
        if (at != model.description.end())
            ++at;
        model.description.insert(at, (Host::initFileStampLabel() + "  " + m_initStamp)
                                         .toStdString());
    }
    const rsdp::ModuleFiles files = rsdp::writeModuleFiles(model, m_mod.language, m_mod.fileName);
    const QString modulePath = dir + fromStd(files.moduleFileName);
    const QString templatePath = dir + fromStd(files.templateFileName);
    const QString dataPath =
        files.dataFileName.empty() ? QString() : dir + fromStd(files.dataFileName);
    // The texts are handed over without a copy; `files` outlives the write.
    // The data file, as large as the memory, is written piece by piece as
    // it is formatted.
    const auto view = [](const std::string& text) {
        return QByteArray::fromRawData(text.data(), int(text.size()));
    };
    QVector<Host::FileToWrite> outputs = {{modulePath, view(files.moduleText)},
                                          {templatePath, view(files.templateText)}};
    // The file list, core file and datasheet go with the module, in the same write.
    Host::InstanceFlowFiles flow(
        {&m_mod, &model, &files, m_device, m_family, m_initFormat, m_initStamp, initWords});
    flow.addGenerated(files.moduleFileName, "module", outputs[0].content);
    flow.addGenerated(files.templateFileName, "instantiation template", outputs[1].content);
    if (!dataPath.isEmpty()) {
        flow.addGenerated(files.dataFileName, "power-up content ($readmemh)", {});
        outputs.push_back({dataPath, {}, [&flow](const Host::PieceWriter& write) {
                               return flow.teeDataFile(write);
                           }});
    }
    QString flowNote;
    flow.addTo(outputs, &flowNote);
    const QString problem = Host::writeFilesAtomically(outputs);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return KvModGenProxy::WriteFailed;
    }
    QStringList generated = {modulePath, templatePath};
    if (!dataPath.isEmpty())
        generated << dataPath;
    for (const QString& name : flow.names())
        generated << dir + name;
    // Within the confirmation of the instance (a transaction on its .ipc),
    // the files of its last configuration that this one does not write (the
    // module of the other language, a data file no longer read) go, in the
    // same transaction as the new files. A mod file generated on its own
    // (modules of both languages side by side) removes nothing.
    const bool instanceConfirmation =
        Host::FileTransaction::isOpenOn(dir + fromStd(m_mod.fileName) + QStringLiteral(".ipc"));
    // The initialization file is the user's, whatever its name.
    const QString initFile =
        m_mod.initFile.empty()
            ? QString()
            : QFileInfo(Host::initFilePath(fromStd(m_mod.initFile), dir)).canonicalFilePath();
    for (const QString& name : instanceConfirmation ? generatedNames(m_mod.fileName)
                                                    : QStringList()) {
        const QString stale = dir + name;
        if (generated.contains(stale) || !QFileInfo(stale).isFile()
            || (!initFile.isEmpty() && QFileInfo(stale).canonicalFilePath() == initFile))
            continue;
        const QString problem = Host::FileTransaction::remove(stale);
        if (!problem.isEmpty()) {
            Host::error(problem);
            return KvModGenProxy::WriteFailed;
        }
        Host::info(QStringLiteral("Removed %1, which this configuration no longer makes")
                       .arg(stale));
    }
    const QString last = generated.takeLast();
    Host::info(
        QStringLiteral("Generated %1 and %2").arg(generated.join(QStringLiteral(", ")), last));
    if (!flowNote.isEmpty())
        Host::warning(flowNote);
    return KvModGenProxy::Success;
}

} // namespace

KvModGenProxy::KvModGenProxy(QObject* parent) : QObject(parent) {}

KvModGenProxy::~KvModGenProxy() = default;

namespace {

Host::ModGenHook& modGenHook()
{
    static Host::ModGenHook hook;
    return hook;
}

} // namespace

void Host::setModGenHook(ModGenHook hook)
{
    // Setting an empty hook brings back the built-in generation.
    modGenHook() = std::move(hook);
}

int KvModGenProxy::startModGen(QString modFile, IPCore::FileType type, bool flag)
{
    // The hook comes before every check, even that of `flag`. If it returns true, its code in
    // `hooked` is the result, Success unless it set another; if false, generation goes on as
    // usual.
    if (modGenHook()) {
        int hooked = Success;
        if (modGenHook()(modFile, type, flag, hooked))
            return hooked;
    }
    if (flag) {
        Host::error(QStringLiteral("%1: not generated: the third argument of startModGen is "
                                   "reserved and must be false")
                        .arg(modFile));
        return ReservedFlag;
    }
    const std::optional<QByteArray> text = Host::readModFileText(modFile);
    if (!text)
        return ModFileUnreadable;
    // The view carries an explicit length, so a NUL byte does not cut the text short. It points
    // into `text`, which must stay alive while it is parsed.
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(text->constData(), std::size_t(text->size())), modFile.toStdString());
    if (!reading.errors.empty()) {
        reportAll(reading.errors);
        return ModFileInvalid;
    }
    // `reading` owns the mod file that this object refers to, so it has to stay in scope until the
    // last step.
    Generation generation(modFile, reading.modFile);
    // The order matters: the estimate needs the device, and writing needs the estimate and the
    // initial words. The language check needs neither and comes first, so a wrong request ends
    // before the catalogue is consulted.
    int result = generation.checkLanguage(type);
    if (result == Success)
        result = generation.lookUpDevice();
    if (result == Success)
        result = generation.estimate();
    if (result == Success)
        result = generation.readInitFile();
    if (result == Success)
        result = generation.writeFiles();
    return result;
}
