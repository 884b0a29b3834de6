#pragma once

#include "testbenchcommand.h"

#include "host/verify.h"

#include <QString>
#include <QStringList>

namespace IPGen {

// The commands of ipgen.
enum class Command {
    Window,      // no command: the main window
    List,        // the IP cores of the loaded plug-ins
    Devices,     // the device catalogue
    Create,      // a new instance: the core's dialog, or scripted with --set
    Open,        // the core's dialog on an existing instance
    Regenerate,  // an instance regenerated without a user
    Estimate,    // the resource estimate of a configuration, per device
    Testbench,   // an instance's self-checking test bench
    Project,     // the files a project lists: shown, added, removed, merged
    Verify,      // a formal proof of an instance's module
    Report       // the instances of a project: their resources, whether they fit and are current
};

// What the command line asks for, once parsed.
struct Invocation {
    Command command = Command::Window;
    QString pluginDir;   // --plugins; empty: <appdir>/../plugins
    QString project;     // --project; empty: no project
    QString coreId;      // --core; empty: the default core
    QString dir;         // --dir (create)
    QString device;      // --device (create, estimate)
    bool allDevices = false;  // --all-devices (estimate)
    QString name;        // --name (create): module and file name
    QString language;    // --language (create): "verilog" or "vhdl"; empty: the dialog's
    QStringList sets;    // --set KEY=VALUE, in order (create, regenerate, estimate)
    bool json = false;   // --json: one JSON document on standard output
    QString file;        // the instance file (open, regenerate, testbench): the first of files
    QStringList files;   // the instance files (regenerate: one or more)
    bool all = false;    // --all (regenerate): every instance of the --project
    int jobs = 0;        // --jobs (regenerate); 0: one per processor core
    int shard = 0;       // --shard K/N (verify, testbench with --all): K, from 1 to N
    int shards = 0;      // N; 0: every instance
    QString depfile;     // --depfile (create, regenerate); empty: none
    // The options to hand on to the run of each instance when regenerate runs
    // several: every option given but --all, --jobs and --depfile, as given.
    QStringList instanceOptions;
    QStringList add;     // --add (project): files to list
    QStringList remove;  // --remove (project): files to list no more
    QStringList merge;   // --merge (project): project files whose files to list
    QString newProject;  // --new (project): the project file to make; empty: none
    QString html;        // --html (report): write the report as a page to this file
    bool requireProofs = false; // --require-proofs (report): fail unless each instance is proven
    bool force = false;  // --force (regenerate)
    TestbenchOptions testbench; // --cycles, --seed (testbench)
    Host::VerifyOptions verify; // --timeout, --module, --lib (verify)
    QString screenshot;  // --screenshot: grab the window or dialog into this PNG and close it

    bool showHelp = false;
    bool showVersion = false;
    QString error;       // non-empty: the command line is wrong, and why
};

// Parses the arguments (argv[0] first). Needs no application object, so that
// the kind of application can follow from the command.
Invocation parseCommandLine(const QStringList& arguments);

// The help text: of ipgen as a whole for Command::Window, else of the command.
// `keysText` is the sentence on the keys of --set, which the loaded core's
// dialog tells (see setKeysText()); empty: none.
QString helpText(Command command = Command::Window, const QString& keysText = QString());

// The name of a command on the command line ("regenerate"); empty for Window.
QString commandName(Command command);

// True when the command needs a GUI application (widgets), false when a core
// application will do. Also meaningful when the command line has an error.
bool needsWidgets(const Invocation& invocation);

// True when the command runs without a user: its dialogs, if any, are driven
// offscreen. `haveDisplay` tells whether a desktop is there.
bool runsScripted(const Invocation& invocation, bool haveDisplay);

} // namespace IPGen
