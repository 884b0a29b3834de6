#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace IPGen {

namespace {

const char kDescription[] =
    "IP core generator.\n"
    "\n"
    "Without a command, ipgen opens its main window.\n"
    "\n"
    "Commands:\n"
    "  list                       the IP cores of the loaded plug-ins\n"
    "  devices                    the device catalogue\n"
    "  create --dir DIR --device ID\n"
    "                             a new instance: runs the core's dialog\n"
    "  open FILE.ipc              an existing instance: runs the core's dialog on it\n"
    "  regenerate FILE.ipc [--force]\n"
    "                             regenerates an instance without a display, as if OK\n"
    "                             were pressed in its dialog; message boxes are answered\n"
    "                             with their default button and printed to standard error\n"
    "  testbench FILE.ipc [--cycles N] [--seed S]\n"
    "                             writes the instance's self-checking test bench beside\n"
    "                             its module";

struct CommandName {
    const char* name;
    Command command;
};

const CommandName kCommandNames[] = {
    {"list", Command::List},         {"devices", Command::Devices},
    {"create", Command::Create},     {"open", Command::Open},
    {"regenerate", Command::Regenerate}, {"testbench", Command::Testbench},
};

void setUp(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("plugins"),
                      QStringLiteral("Load the IP plug-ins from <dir> (default: ../plugins "
                                     "beside the program)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("project"),
                      QStringLiteral("Open the project <file> first; generated files are "
                                     "added to it."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("core"),
                      QStringLiteral("The IP core to use (default: the type named in the "
                                     "instance file, else RAM_SDP)."),
                      QStringLiteral("id")});
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("create: the output directory (default: the current "
                                     "directory)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("device"),
                      QStringLiteral("create: the target device, an identifier from "
                                     "'ipgen devices'."),
                      QStringLiteral("id")});
    parser.addOption({QStringLiteral("force"),
                      QStringLiteral("regenerate: overwrite the instance's existing files.")});
    addTestbenchOptions(parser);
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a picture of the window or dialog to "
                                                 "<file> (PNG) and close it."),
                                  QStringLiteral("file"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, devices, create, open, regenerate or "
                                                "testbench; none opens the window."),
                                 QStringLiteral("[command]"));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The instance file of open, regenerate and "
                                                "testbench."),
                                 QStringLiteral("[FILE.ipc]"));
}

QString nameOf(Command command)
{
    for (const CommandName& c : kCommandNames)
        if (c.command == command)
            return QString::fromLatin1(c.name);
    return QString();
}

// The options that belong to one command only.
QString misplacedOption(const QCommandLineParser& parser, Command command)
{
    struct Owner {
        const char* option;
        Command command;
    };
    static const Owner owners[] = {
        {"dir", Command::Create},
        {"device", Command::Create},
        {"force", Command::Regenerate},
        {"cycles", Command::Testbench},
        {"seed", Command::Testbench},
    };
    for (const Owner& o : owners)
        if (parser.isSet(QLatin1String(o.option)) && command != o.command)
            return QStringLiteral("--%1 belongs to '%2' only")
                .arg(QLatin1String(o.option), nameOf(o.command));
    if (parser.isSet(QStringLiteral("screenshot"))
        && (command == Command::List || command == Command::Devices
            || command == Command::Regenerate || command == Command::Testbench))
        return QStringLiteral("--screenshot applies to the window, 'create' and 'open'");
    return QString();
}

} // namespace

Invocation parseCommandLine(const QStringList& arguments)
{
    Invocation inv;
    QCommandLineParser parser;
    setUp(parser);
    // On an error, parse() still collects what it can: the command is known
    // even then, so that the caller can pick the kind of application.
    const bool parsed = parser.parse(arguments);
    inv.showHelp = parser.isSet(QStringLiteral("help"));
    inv.showVersion = parser.isSet(QStringLiteral("version"));

    inv.pluginDir = parser.value(QStringLiteral("plugins"));
    inv.project = parser.value(QStringLiteral("project"));
    inv.coreId = parser.value(QStringLiteral("core"));
    inv.dir = parser.value(QStringLiteral("dir"));
    inv.device = parser.value(QStringLiteral("device"));
    inv.force = parser.isSet(QStringLiteral("force"));
    inv.screenshot = parser.value(QStringLiteral("screenshot"));

    QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        bool known = false;
        for (const CommandName& c : kCommandNames) {
            if (name == QLatin1String(c.name)) {
                inv.command = c.command;
                known = true;
            }
        }
        if (!known) {
            inv.error = QStringLiteral("unknown command '%1'").arg(name);
            return inv;
        }
    }
    if (!parsed) {
        inv.error = parser.errorText();
        return inv;
    }

    const QString command = nameOf(inv.command);
    switch (inv.command) {
    case Command::Window:
    case Command::List:
    case Command::Devices:
    case Command::Create:
        if (!args.isEmpty()) {
            inv.error = command.isEmpty()
                            ? QStringLiteral("unexpected argument '%1'").arg(args.first())
                            : QStringLiteral("'%1' takes no arguments, got '%2'")
                                  .arg(command, args.join(QLatin1Char(' ')));
            return inv;
        }
        if (inv.command == Command::Create && inv.device.isEmpty()) {
            inv.error = QStringLiteral("'create' needs --device ID (see 'ipgen devices')");
            return inv;
        }
        break;
    case Command::Open:
    case Command::Regenerate:
    case Command::Testbench:
        if (args.size() != 1) {
            inv.error = args.isEmpty()
                            ? QStringLiteral("'%1' needs the instance file (FILE.ipc)").arg(command)
                            : QStringLiteral("'%1' takes one instance file, got '%2'")
                                  .arg(command, args.join(QLatin1Char(' ')));
            return inv;
        }
        inv.file = args.first();
        break;
    }
    inv.error = misplacedOption(parser, inv.command);
    if (inv.error.isEmpty() && inv.command == Command::Testbench)
        inv.error = readTestbenchOptions(parser, inv.testbench);
    return inv;
}

QString helpText()
{
    QCommandLineParser parser;
    setUp(parser);
    return parser.helpText();
}

bool needsWidgets(const Invocation& invocation)
{
    if (invocation.showHelp || invocation.showVersion)
        return false;
    return invocation.command != Command::List && invocation.command != Command::Devices
           && invocation.command != Command::Testbench;
}

} // namespace IPGen
