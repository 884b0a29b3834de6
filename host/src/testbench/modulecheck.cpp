/*
 * Loads an instance's mod file into a parsed structure for the bench writer, going from existence
 * to reading to parsing and stopping at the first step that fails.
 */
#include "modulecheck.h"

#include "host/messages.h"
#include "modgen/modfilereading.h"

#include <QFileInfo>

#include <optional>
#include <string>

namespace Host {

bool readInstanceModFile(const QString& modPath, const QString& shownIpc, rsdp::ModFile& mod)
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
    // The view borrows the bytes of `text`, which has to stay alive during the call.
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(text->constData(), std::size_t(text->size())), modPath.toStdString());
    // Of several errors only the first is shown. `mod` is assigned after this check, so a failure
    // leaves the caller's value unchanged.
    if (!reading.errors.empty()) {
        Host::error(QString::fromStdString(reading.errors.front()));
        return false;
    }
    mod = reading.modFile;
    return true;
}

} // namespace Host
