#include "modulecheck.h"

#include "host/messages.h"
#include "modgen/modfilereading.h"

#include "modgen/modfile.h"

#include <QFileInfo>

#include <optional>
#include <string>

namespace Host {

bool readInstanceModFile(const QString& modPath, const QString& shownIpc,
                         const rsdp::TestbenchModel& model, rsdp::ModFile& modFile)
{
    if (!QFileInfo::exists(modPath)) {
        Host::error(QStringLiteral("%1: the mod file, from which the module is generated, does "
                                   "not exist; generate the module again (ipgen regenerate %2 "
                                   "--force)")
                        .arg(modPath, shownIpc));
        return false;
    }
    const std::optional<QByteArray> text = readModFileText(modPath);
    if (!text)
        return false;
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(text->constData(), std::size_t(text->size())), modPath.toStdString());
    if (!reading.errors.empty()) {
        Host::error(QString::fromStdString(reading.errors.front()));
        return false;
    }
    const rsdp::ModFile& mod = reading.modFile;
    struct Field {
        const char* name;
        std::string inMod;
        std::string inIpc;
    };
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    const auto match = [](bool hasInit, rsdp::InitMatch initMatch) {
        return !hasInit ? std::string("none")
                        : initMatch == rsdp::InitMatch::PortA ? "port_A" : "port_B";
    };
    const auto reset = [](rsdp::ResetMode mode) {
        return mode == rsdp::ResetMode::Sync ? "sync" : "async";
    };
    const auto read = [](bool pipeline) { return pipeline ? "pipeline" : "bypass"; };
    const Field fields[] = {
        {"-mod_name", mod.moduleName, model.moduleName},
        {"-file_type", rsdp::fileTypeName(mod.language), rsdp::fileTypeName(model.language)},
        {"-depth_0", n(mod.memory.depthA), n(model.memory.depthA)},
        {"-depth_1", n(mod.memory.depthB), n(model.memory.depthB)},
        {"-width_0", n(mod.memory.widthA), n(model.memory.widthA)},
        {"-width_1", n(mod.memory.widthB), n(model.memory.widthB)},
        {"-read_mode", read(mod.memory.pipeline), read(model.memory.pipeline)},
        {"-reset_mode", reset(mod.resetMode), reset(model.resetMode)},
        {"-init_match", match(!mod.initFile.empty(), mod.initMatch),
         match(model.hasInit, model.initMatch)},
    };
    for (const Field& f : fields) {
        if (f.inMod == f.inIpc)
            continue;
        Host::error(QStringLiteral("%1: the module was generated with %2 %3, but %4 asks for "
                                   "%5; generate it again (ipgen regenerate %4 --force)")
                        .arg(modPath, QLatin1String(f.name), QString::fromStdString(f.inMod),
                             shownIpc, QString::fromStdString(f.inIpc)));
        return false;
    }
    modFile = mod;
    return true;
}

} // namespace Host
