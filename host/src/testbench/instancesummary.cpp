/*
 * Condenses a mod file into the few facts that describe an instance: device, module name,
 * language, memory shape, reset and initialization file. Faults come back as the returned text
 * instead of going to the host's messages.
 */
#include "host/instancesummary.h"

#include "host/messages.h"
#include "modgen/initfilereading.h"
#include "modgen/modfilereading.h"
#include "modgen/modfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <string_view>

namespace Host {

QString InstanceSummary::shape() const
{
    // A port A of 1024 words of 8 bits and a port B of 256 words of 32 bits give "1024x8 /
    // 256x32".
    return QStringLiteral("%1x%2 / %3x%4").arg(depthA).arg(widthA).arg(depthB).arg(widthB);
}

// Returns an empty string on success. The summary is filled only after the last check, so a
// failure leaves it untouched.
QString readInstanceSummary(const QString& modPath, InstanceSummary& summary)
{
    const QString shown = QDir::toNativeSeparators(modPath);
    if (!QFileInfo::exists(modPath))
        return QStringLiteral("%1: the mod file does not exist").arg(shown);
    // The reader reports through the host's messages; here its reason is the result.
    QStringList said;
    const MessageSink previous = setMessageSink(
        [&said](Severity, const QString& text) { said << text; });
    const std::optional<QByteArray> text = readModFileText(modPath);
    // Must come before any return: the temporary sink refers to the local `said`, which is gone
    // once the function ends.
    setMessageSink(previous);
    if (!text)
        return said.isEmpty() ? QStringLiteral("%1: cannot read the mod file").arg(shown)
                              : said.join(QStringLiteral("; "));
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(text->constData(), std::size_t(text->size())), shown.toStdString());
    if (!reading.errors.empty())
        return QString::fromStdString(reading.errors.front());
    const rsdp::ModFile& mod = reading.modFile;
    summary.deviceId = QString::fromStdString(mod.deviceId);
    summary.moduleName = QString::fromStdString(mod.moduleName);
    summary.language = mod.language == rsdp::HdlLanguage::Vhdl ? QStringLiteral("vhdl")
                                                               : QStringLiteral("verilog");
    summary.depthA = mod.memory.depthA;
    summary.widthA = mod.memory.widthA;
    summary.depthB = mod.memory.depthB;
    summary.widthB = mod.memory.widthB;
    summary.pipeline = mod.memory.pipeline;
    summary.asyncReset = mod.resetMode == rsdp::ResetMode::Async;
    // A relative name is resolved against the mod file's directory; empty means that the instance
    // has no initialization file.
    summary.initFile =
        mod.initFile.empty()
            ? QString()
            : initFilePath(QString::fromStdString(mod.initFile), QFileInfo(modPath).absolutePath());
    return QString();
}

} // namespace Host
