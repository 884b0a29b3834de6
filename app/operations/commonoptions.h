#pragma once

#include <QString>
#include <QStringList>

namespace Host { class PluginLoader; }
namespace IPCore { class BaseIPCore; }
namespace DEV { class DeviceArg; }

namespace IPGen {

// Exit statuses of ipgen.
enum ExitCode {
    ExitOk = 0,
    ExitFailure = 1,   // the command ran and failed
    ExitUsage = 2      // the command line was wrong
};

// Options shared by every command.
struct CommonOptions {
    QString pluginDir;  // --plugins, else <appdir>/../plugins
    QString project;    // --project; empty: none
    QString coreId;     // --core; empty: the instance's type, else the default core
};

// Opens the --project file, if one was given; false (after a host message)
// when it cannot be opened.
bool openProjectOption(const CommonOptions& options);

// Loads the plug-ins into loader, unless it holds some already, and picks
// the core for a command (see chooseCore; ipcFile may be empty; fallbackId
// empty: the default core). Null, after an error message, when there is none.
IPCore::BaseIPCore* loadCore(Host::PluginLoader& loader, const CommonOptions& options,
                             const QString& ipcFile, const QString& fallbackId = QString());

// The catalogue's device of --device ID; an invalid one, after an error
// message, when the catalogue has none of that identifier.
DEV::DeviceArg deviceOption(const QString& deviceId);

// What a new instance needs before its dialog opens: the output directory
// `dir` (empty: the current one) as an absolute path, the --device, the
// --project opened, and the core (--core, else the default one) from
// `loader`, which must support the device. Null, after an error message, when one of them is missing.
IPCore::BaseIPCore* prepareNewInstance(Host::PluginLoader& loader, const CommonOptions& options,
                                       const QString& dir, const QString& deviceId,
                                       QString& path, DEV::DeviceArg& device);

} // namespace IPGen
