#pragma once

#include "testbenchcommand.h"

#include <QString>
#include <QStringList>

namespace IPGen {

// The commands of ipgen.
enum class Command {
    Window,      // no command: the main window
    List,        // the IP cores of the loaded plug-ins
    Devices,     // the device catalogue
    Create,      // the core's dialog for a new instance
    Open,        // the core's dialog on an existing instance
    Regenerate,  // an instance regenerated without a user
    Testbench    // an instance's self-checking test bench
};

// What the command line asks for, once parsed.
struct Invocation {
    Command command = Command::Window;
    QString pluginDir;   // --plugins; empty: <appdir>/../plugins
    QString project;     // --project; empty: no project
    QString coreId;      // --core; empty: the default core
    QString dir;         // --dir (create)
    QString device;      // --device (create)
    QString file;        // the instance file (open, regenerate)
    bool force = false;  // --force (regenerate)
    TestbenchOptions testbench; // --cycles, --seed (testbench)
    QString screenshot;  // --screenshot: grab the window or dialog into this PNG and close it

    bool showHelp = false;
    bool showVersion = false;
    QString error;       // non-empty: the command line is wrong, and why
};

// Parses the arguments (argv[0] first). Needs no application object, so that
// the kind of application can follow from the command.
Invocation parseCommandLine(const QStringList& arguments);

// The help text.
QString helpText();

// True when the command needs a GUI application (widgets), false when a core
// application will do. Also meaningful when the command line has an error.
bool needsWidgets(const Invocation& invocation);

} // namespace IPGen
