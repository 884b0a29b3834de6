#include "createcommand.h"

#include "batchreport.h"
#include "scripteddialog.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

int runScriptedCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
                      const ScriptedChanges& changes, bool json)
{
    BatchReport report(QStringLiteral("create"), json);
    report.setWritten(QStringList());
    const QString outputDir = dir.isEmpty() ? QDir::currentPath() : dir;
    const QFileInfo info(outputDir);
    const QString shown = QDir::toNativeSeparators(outputDir);
    if (!info.isDir()) {
        Host::error(QStringLiteral("--dir %1: not a directory").arg(shown));
        return report.finish(ExitFailure);
    }
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    if (!device.isValid()) {
        Host::error(QStringLiteral("--device %1: not in the device catalogue (see 'ipgen devices')")
                        .arg(deviceId));
        return report.finish(ExitFailure);
    }
    if (!openProjectOption(options))
        return report.finish(ExitFailure);
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core)
        return report.finish(ExitFailure);
    if (!core->supportsDevice(device)) {
        Host::error(QStringLiteral("%1 does not support %2 (family %3)")
                        .arg(core->name(), device.id(), device.family()));
        return report.finish(ExitFailure);
    }

    const QString path = QDir::cleanPath(info.absoluteFilePath());
    ScriptedDialog scripted;
    scripted.changes = changes;
    const QString where = QDir::toNativeSeparators(path);
    const ScriptedWording words{
        QStringLiteral("not created"),
        QStringLiteral("the IP core %1 showed no dialog").arg(core->id()),
        QStringLiteral("choose another --name or --dir, or use 'ipgen regenerate' on the "
                       "existing instance")};
    return runAndReport(scripted, report, where, words, [&] { core->create(path, device); });
}

} // namespace IPGen
