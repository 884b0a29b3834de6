#pragma once

#include <QString>
#include <QStringList>

namespace Host { class PluginLoader; }
namespace IPGen { struct Invocation; struct ScriptedChanges; }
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

// Loads the plug-ins into loader and picks the core for a command (see
// chooseCore; ipcFile may be empty). Null, after an error message, when there
// is none.
IPCore::BaseIPCore* loadCore(Host::PluginLoader& loader, const CommonOptions& options,
                             const QString& ipcFile);

// The catalogue's device of --device ID; an invalid one, after an error
// message, when the catalogue has none of that identifier.
DEV::DeviceArg deviceOption(const QString& deviceId);

// What a new instance needs before its dialog opens: the output directory
// `dir` (empty: the current one) as an absolute path, the --device, the
// --project opened, and the core loaded into `loader`, which must support the
// device. Null, after an error message, when one of them is missing.
IPCore::BaseIPCore* prepareNewInstance(Host::PluginLoader& loader, const CommonOptions& options,
                                       const QString& dir, const QString& deviceId,
                                       QString& path, DEV::DeviceArg& device);

// Runs the command of a parsed command line (without an error); the exit code.
// `haveDisplay` tells whether a desktop is there (create without one is scripted).
int runInvocation(const Invocation& invocation, bool haveDisplay);

int runList(const CommonOptions& options, bool json);
int runDevices(const CommonOptions& options, bool json);

// The core's dialog for a new instance in dir for the device, with the
// changes (name, language, options) already made. Exit 0 when the dialog
// closed accepted. With a screenshot file, the dialog is saved as a picture
// and cancelled instead.
int runCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
              const ScriptedChanges& changes, const QString& screenshot);
// The core's dialog on an existing instance file; as runCreate.
int runOpen(const CommonOptions& options, const QString& file, const QString& screenshot);

// The main window; with a screenshot file, the window is saved as a picture
// and closed once it is laid out.
int runWindow(const CommonOptions& options, const QString& screenshot);

} // namespace IPGen
