#include "instancedialog.h"

#include "corechoice.h"
#include "createcommand.h"
#include "instancefile.h"
#include "operationrecorder.h"

#include "dev/devicearg.h"
#include "host/instancelock.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

DialogAnswerer::~DialogAnswerer() = default;
QString DialogAnswerer::notDone() const { return QString(); }
void DialogAnswerer::coreChosen(const DialogContext&) {}

QString deviceSupportProblem(IPCore::BaseIPCore* core, const DEV::DeviceArg& device)
{
    if (core->supportsDevice(device))
        return QString();
    return QStringLiteral("%1 does not support %2 (family %3)")
        .arg(core->name(), device.id(), device.family());
}

int runOpenDialog(const OpenRequest& request, Host::PluginLoader& loader,
                  DialogAnswerer& answerer, OperationRecorder& report)
{
    const QFileInfo info(request.file);
    DialogContext context;
    context.shown = QDir::toNativeSeparators(request.file);
    context.path = QDir::cleanPath(info.absoluteFilePath());
    const bool scripted = answerer.isScripted();
    // Held by a script until its dialog closed; its take() puts an
    // unfinished commit right.
    Host::InstanceLock lock(context.path);
    QString problem;
    if (scripted) {
        problem = lock.take();
        if (problem.isEmpty())
            problem = instanceFileProblem(request.file);
    } else if (!info.isFile()) {
        problem = QStringLiteral("%1: no such file").arg(context.shown);
    }
    if (!problem.isEmpty()) {
        Host::error(problem);
        return report.finish(ExitFailure);
    }
    if (!scripted) {
        if (const QString unfinished = Host::recoverInstance(context.path); !unfinished.isEmpty())
            Host::error(unfinished);
    }
    const InstanceFile text = InstanceFile::read(context.path);
    context.file = &text;
    if (!openProjectOption(request.common))
        return report.finish(ExitFailure);

    DEV::DeviceArg device;
    if (!request.device.isEmpty()) {
        device = deviceOption(request.device);
        if (!device.isValid())
            return report.finish(ExitUsage);
        context.device = device.id();
    }
    context.core = loadCore(loader, request.common, context.path,
                            request.fallbackCore.isEmpty() ? QString::fromLatin1(kDefaultCoreId)
                                                           : request.fallbackCore);
    if (!context.core)
        return report.finish(ExitFailure);
    if (device.isValid()) {
        if (const QString unsupported = deviceSupportProblem(context.core, device);
            !unsupported.isEmpty()) {
            const QString notDone = answerer.notDone();
            Host::error(notDone.isEmpty()
                            ? QStringLiteral("%1: %2").arg(context.shown, unsupported)
                            : QStringLiteral("%1: %2: %3").arg(context.shown, notDone, unsupported));
            return report.finish(ExitFailure);
        }
    }
    answerer.coreChosen(context);
    IPCore::BaseIPCore* core = context.core;
    const QString dir = info.absolutePath();
    const QString path = context.path;
    return answerer.answer(report, context, [&] { core->open(dir, path); });
}

int runNewDialog(const NewRequest& request, Host::PluginLoader& loader,
                 DialogAnswerer& answerer, OperationRecorder& report)
{
    DialogContext context;
    DEV::DeviceArg device;
    context.core = prepareNewInstance(loader, request.common, request.dir, request.device,
                                      context.path, device);
    if (!context.core)
        return report.finish(ExitFailure);
    context.shown = QDir::toNativeSeparators(context.path);
    OutputDirectory output;
    if (!output.make(context.path))
        return report.finish(ExitFailure);
    answerer.coreChosen(context);
    IPCore::BaseIPCore* core = context.core;
    const QString path = context.path;
    return output.keepIf(answerer.answer(report, context, [&] { core->create(path, device); }));
}

} // namespace IPGen
