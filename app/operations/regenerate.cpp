#include "regenerate.h"

#include "commonoptions.h"
#include "depfile.h"
#include "instancefile.h"
#include "operationrecorder.h"
#include "requests.h"
#include "scripteddialog.h"

#include "dev/devicearg.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

int runRegenerate(const RegenerateRequest& request, OperationObserver& observer)
{
    const CommonOptions& options = request.common;
    const QString& file = request.file;
    const bool force = request.force;
    const ScriptedChanges& changes = request.changes;
    const QString& depfile = request.depfile;
    const QString& deviceId = request.device;
    OperationRecorder report(QStringLiteral("regenerate"), observer);
    report.setWritten(QStringList());
    report.listRemoved();
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    report.setInstance(path);
    Host::InstanceLock lock(path);
    QString problem = lock.take();
    if (problem.isEmpty())
        problem = instanceFileProblem(file);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return report.finish(ExitFailure);
    }
    const InstanceFile text = InstanceFile::read(file);
    if (!openProjectOption(options))
        return report.finish(ExitFailure);

    DEV::DeviceArg device;
    if (!deviceId.isEmpty()) {
        device = deviceOption(deviceId);
        if (!device.isValid())
            return report.finish(ExitUsage);
    }
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, path);
    if (!core)
        return report.finish(ExitFailure);
    if (device.isValid() && !core->supportsDevice(device)) {
        Host::error(QStringLiteral("%1: not regenerated: %2 does not support %3 (family %4)")
                        .arg(shown, core->name(), device.id(), device.family()));
        return report.finish(ExitFailure);
    }

    ScriptedDialog scripted;
    scripted.file = &text;
    scripted.changes = changes;
    scripted.force = force;
    scripted.device = device.isValid() ? device.id() : QString();
    if (!depfile.isEmpty())
        scripted.finishing = [&] {
            return writeRunDependencies(depfile, path, true, options.project, loader, core);
        };
    const ScriptedWording words{
        QStringLiteral("not regenerated"),
        QStringLiteral("the IP core %1 refused the instance file").arg(core->id()),
        QStringLiteral("--force overwrites them")};
    const QString dir = info.absolutePath();
    return runAndReport(scripted, report, shown, words, [&] { core->open(dir, path); });
}

} // namespace IPGen
