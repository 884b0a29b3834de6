/*
 * Turns the options shared by the commands into what a command works on: an opened project, a
 * device from the catalogue and a loaded core. A step that fails gives false, null or an invalid
 * device, and its message is already out by then, so a caller only has to stop. prepareNewInstance
 * chains the steps for a new instance and ends at the first failure.
 */
#include "commonoptions.h"

#include "corechoice.h"
#include "instancedialog.h"
#include "projectcommand.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

bool openProjectOption(const CommonOptions& options)
{
    return options.project.isEmpty() || openProjectFile(options.project);
}

IPCore::BaseIPCore* loadCore(Host::PluginLoader& loader, const CommonOptions& options,
                             const QString& ipcFile, const QString& fallbackId)
{
    // A loader that already holds cores is used as it is, so a second call loads nothing, even
    // with another pluginDir.
    if (loader.cores().isEmpty())
        loader.loadDirectory(options.pluginDir);
    if (loader.cores().isEmpty()) {
        Host::error(QStringLiteral("no IP core found in %1")
                        .arg(QDir::toNativeSeparators(options.pluginDir)));
        return nullptr;
    }
    const CoreChoice choice =
        chooseCore(loader.cores(), options.coreId, ipcFile,
                   fallbackId.isEmpty() ? QString::fromLatin1(kDefaultCoreId) : fallbackId);
    if (!choice.core)
        Host::error(choice.error);
    return choice.core;
}

DEV::DeviceArg deviceOption(const QString& deviceId)
{
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    if (!device.isValid())
        Host::error(QStringLiteral("--device %1: not in the device catalogue (see 'ipgen devices')")
                        .arg(deviceId));
    return device;
}

IPCore::BaseIPCore* prepareNewInstance(Host::PluginLoader& loader, const CommonOptions& options,
                                       const QString& dir, const QString& deviceId,
                                       QString& path, DEV::DeviceArg& device)
{
    const QString outputDir = dir.isEmpty() ? QDir::currentPath() : dir;
    // exists() follows links and so is false for a dangling one; isSymLink() catches that case,
    // where a directory of this name could not be made.
    const QFileInfo info(outputDir);
    // A missing directory is made once everything else is known to be right.
    if ((info.exists() || info.isSymLink()) && !info.isDir()) {
        Host::error(QStringLiteral("--dir %1: not a directory")
                        .arg(QDir::toNativeSeparators(outputDir)));
        return nullptr;
    }
    device = deviceOption(deviceId);
    if (!device.isValid() || !openProjectOption(options))
        return nullptr;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core)
        return nullptr;
    // Needs both the device and the core, hence its place after the two lookups.
    if (const QString unsupported = deviceSupportProblem(core, device); !unsupported.isEmpty()) {
        Host::error(unsupported);
        return nullptr;
    }
    // path is set on success only, while device may already have been assigned when null is
    // returned.
    path = QDir::cleanPath(info.absoluteFilePath());
    return core;
}

} // namespace IPGen
