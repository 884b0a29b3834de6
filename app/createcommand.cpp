/*
 * Prepares a new instance and hands the core's create() to runAndReport as a callback, with the
 * changes to make and the words for a failure.
 */
#include "createcommand.h"

#include "batchreport.h"
#include "commands.h"
#include "scripteddialog.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>

namespace IPGen {

int runScriptedCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
                      const ScriptedChanges& changes, bool json)
{
    BatchReport report(QStringLiteral("create"), json);
    // The empty list is set before the preparation, so a report finished early already has it.
    report.setWritten(QStringList());
    Host::PluginLoader loader;
    QString path;
    DEV::DeviceArg device;
    IPCore::BaseIPCore* core = prepareNewInstance(loader, options, dir, deviceId, path, device);
    if (!core)
        return report.finish(ExitFailure);

    ScriptedDialog scripted;
    scripted.changes = changes;
    const QString where = QDir::toNativeSeparators(path);
    const ScriptedWording words{
        QStringLiteral("not created"),
        QStringLiteral("the IP core %1 showed no dialog").arg(core->id()),
        QStringLiteral("choose another --name or --dir, or use 'ipgen regenerate' on the "
                       "existing instance")};
    // The callback holds path and device by reference; both are locals here, so it must run before
    // this function returns.
    return runAndReport(scripted, report, where, words, [&] { core->create(path, device); });
}

} // namespace IPGen
