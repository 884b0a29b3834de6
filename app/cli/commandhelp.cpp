/*
 * Holds the tables of commands and options and turns them into the parser's setup and the help
 * texts. The option table serves three jobs: setUp() registers its rows with a QCommandLineParser,
 * helpText() prints the rows a command owns, and the command line checks read the owner masks to
 * refuse an option given to the wrong command. Both tables are function statics, built on first
 * use and constant afterwards, so references and pointers into them stay good while the program
 * runs. The window has no row among the commands, so looking it up gives null.
 */
#include "commandtable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

// The texts of ipgen's help: the tables of commands and options, the
// application's description and each command's help.

namespace IPGen {

namespace {

// Builds the opening text of the general help from the command table, with a synopsis and one
// example per command. Each row already ends in a line break, so the single one put before the
// keys text makes a blank line between the two.
QString description(const QString& keysText)
{
    QString text = QStringLiteral("IP core generator.\n\nWithout a command, ipgen opens its main "
                                  "window. 'ipgen COMMAND --help' tells more about a command.\n\n"
                                  "Commands:\n");
    for (const CommandInfo& c : commands()) {
        text += QStringLiteral("  %1\n").arg(QLatin1String(c.synopsis));
        // front() needs a row with at least one example; on an empty list it would be undefined
        // behaviour.
        text += QStringLiteral("      e.g. %1\n").arg(QLatin1String(c.examples.front()));
    }
    if (!keysText.isEmpty())
        text += QLatin1Char('\n') + keysText;
    return text;
}

} // namespace

// The order of the rows shows outside: it is the order of the help and of the command names in
// messages, and it settles a tie when a mistyped name is matched, where the earlier row wins. A
// new command needs a row here to be recognized, since parseCommandLine() compares the first
// positional argument with these names.
const std::vector<CommandInfo>& commands()
{
    // A row is filled by position: the name as typed, the enum value, the synopsis, the summary
    // and the examples. The synopsis leaves out the program's name because helpText() puts "ipgen"
    // in front of it, while the examples carry it themselves, as they are printed unchanged.
    static const std::vector<CommandInfo> table = {
        {"list", Command::List, "list [--json]", "The IP cores of the loaded plug-ins.",
         {"ipgen list", "ipgen list --json"}},
        {"devices", Command::Devices, "devices [--json]",
         "The device catalogue: identifier, device, blocks, family.",
         {"ipgen devices", "ipgen devices --json"}},
        {"create", Command::Create,
         "create --dir DIR --device ID [--name NAME] [--language verilog|vhdl] "
         "[--set KEY=VALUE ...] [--force] [--json]",
         "A new instance in DIR. With a display and without --set, --force or --json it opens "
         "the core's dialog; otherwise the dialog runs offscreen with the core's defaults, takes "
         "each --set and is confirmed as OK would, and the run prints what 'regenerate' prints. "
         "An existing instance of the same name is refused; --force replaces it.",
         {"ipgen create --dir ip --device MX40-CS256-C6 --name ram1k --set KEY=VALUE "
          "--set KEY2=VALUE2",
          "ipgen create --dir ip --device MX40-CS256-C6 --language vhdl --json"}},
        {"open", Command::Open, "open FILE.ipc",
         "An existing instance: runs the core's dialog on it.", {"ipgen open ip/ram1k.ipc"}},
        {"regenerate", Command::Regenerate,
         "regenerate FILE.ipc... | --project FILE --all [--jobs N] [--force] [--device ID] "
         "[--set KEY=VALUE ...] [--depfile FILE] [--json]",
         "Regenerates an instance without a display, as if OK were pressed in its dialog, after "
         "each --set; message boxes are answered with their default button and printed to "
         "standard error. Several instances (more than one FILE.ipc, or --all) run in parallel "
         "processes, each report printed as it finishes with its instance in front; the run "
         "fails, naming each instance that failed, once all have finished.",
         {"ipgen regenerate ip/ram1k.ipc --force",
          "ipgen regenerate ip/ram1k.ipc --force --set KEY=VALUE --json",
          "ipgen regenerate --project design.ipproj --all --force --jobs 8",
          "ipgen regenerate ip/ram1k.ipc --force --depfile ip/ram1k.d",
          "ipgen regenerate ip/ram1k.ipc --force --device MX160-FG484-C7"}},
        {"estimate", Command::Estimate,
         "estimate --device ID|--all-devices [--set KEY=VALUE ...] [--json]",
         "The resource estimate of a configuration (the core's defaults and each --set) on one "
         "device or on every device of the catalogue, without generating anything: one line per "
         "device with its identifier, family and the rSDP, DFF, LUT and MUX usage, or why the "
         "memory does not fit.",
         {"ipgen estimate --all-devices --set KEY=VALUE --set KEY2=VALUE2",
          "ipgen estimate --device MX40-CS256-C6 --set KEY=VALUE --json"}},
        {"testbench", Command::Testbench,
         "testbench FILE.ipc | --project FILE --all [--jobs N] [--shard K/N] [--cycles N] "
         "[--seed S] [--force] [--json]",
         "Writes the instance's self-checking test bench, <file>_tb.v or <file>_tb.vhd, beside "
         "its module: both clocks run independently through directed phases and random "
         "stimulus against its own model of the RAM, ending with its coverage and PASS or "
         "the first mismatch. An existing bench is kept without --force. With --all, every "
         "instance of the project (or the share of --shard) in parallel processes, ending with "
         "a summary of each instance's outcome.",
         {"ipgen testbench ip/ram1k.ipc",
          "ipgen testbench ip/ram1k.ipc --cycles 20000 --seed 7 --force --json",
          "ipgen testbench --project design.ipproj --all --force --jobs 4"}},
        {"project", Command::Project,
         "project --project FILE [--add FILE ...] [--remove FILE ...] [--merge PROJECT ...] "
         "[--json] | project --new FILE [--json]",
         "The files the project lists, one per line, after adding each --add, removing each "
         "--remove and adding the files of each --merge project, all in one change of the "
         "project file made under its lock. --new FILE makes a new, empty project.",
         {"ipgen project --project design.ipproj",
          "ipgen project --project design.ipproj --merge job1.ipproj --merge job2.ipproj",
          "ipgen project --project design.ipproj --add ip/ram1k/ram1k.v",
          "ipgen project --new design.ipproj"}},
        {"verify", Command::Verify,
         "verify FILE.ipc [--json] [--timeout S] [--module FILE] [--lib FILE] | "
         "--project FILE --all [--jobs N] [--shard K/N] [--force] [--timeout S] [--json]",
         "Proves that the instance's module is the documented RAM for every input sequence from "
         "power-up (Yosys, yosys-smtbmc and z3): PROVEN with the method and the time, or "
         "COUNTEREXAMPLE with the inputs of each step and the first differing output, written "
         "as <file>_verify.vcd beside the instance. The verdict is recorded beside the instance as "
         "<file>.verify.json with the SHA-256 digests of the files proven. With --all, every "
         "instance of the project (or the share of --shard) in parallel processes; an instance "
         "recorded as proven whose files are unchanged is not proven again (without --force). "
         "Exit 0 only on a proof of every instance.",
         {"ipgen verify ip/ram1k.ipc", "ipgen verify ip/ram1k.ipc --module edited/ram1k.v --json",
          "ipgen verify --project design.ipproj --all --jobs 4 --shard 1/2"}},
        {"report", Command::Report,
         "report --project FILE [--json] [--html FILE] [--require-proofs]",
         "Every instance the project lists, with its device, shape, language, blocks and "
         "logic, as its own core's dialog estimates it; per device, the blocks of all its "
         "instances against what the device has; and each instance that is stale (its "
         "initialization file changed since generation, or its files no longer what its "
         "instance file asks for) or missing; and the proof of each, as 'ipgen verify' "
         "recorded it (proven, refuted, not proven, proof stale, no proof). Exit 1 when the "
         "RAMs do not fit their device or an instance is stale or missing, so that CI can stop "
         "on it; with --require-proofs also when an instance is not proven as its files are "
         "now.",
         {"ipgen report --project design.ipproj",
          "ipgen report --project design.ipproj --json --html report.html",
          "ipgen report --project design.ipproj --require-proofs"}},
    };
    return table;
}

// The order matters here too: misplacedOption() names the first wrong option in table order, not
// in the order typed, and instanceOptions() rebuilds the arguments in this order. With 'list
// --force --dir x', misplacedOption() therefore names --dir, whose row comes first.
const std::vector<OptionInfo>& options()
{
    // A row is filled by position: the name without dashes, the value name, the description, an
    // example, the owner mask and the hidden flag. An empty value name makes the option a plain
    // switch, for the parser and for the help alike. An option with kAllCommands skips the
    // ownership check; for the others the command's bit must be set. A command that starts to
    // honour an option needs its bit added here, or parsing ends in an error.
    static const std::vector<OptionInfo> table = {
        {"plugins", "dir", "Load the IP plug-ins from <dir> (default: ../plugins beside the "
                           "program).", "--plugins /opt/ipgen/plugins", kAllCommands, false},
        {"project", "file", "Open the project <file> first; generated files are added to it.",
         "--project design.ipproj", kAllCommands, false},
        {"core", "id", "The IP core to use (default: the type named in the instance file, else "
                       "RAM_SDP).", "--core RAM_SDP", kAllCommands, false},
        {"dir", "dir", "create: the output directory (default: the current directory).",
         "--dir ip", bit(Command::Create), false},
        {"device", "id", "create, estimate: the target device, an identifier from 'ipgen "
                         "devices'; regenerate: moves the instance to that device.",
         "--device MX40-CS256-C6",
         bit(Command::Create) | bit(Command::Estimate) | bit(Command::Regenerate), false},
        {"all-devices", "", "estimate: every device of the catalogue.", "--all-devices",
         bit(Command::Estimate), false},
        {"name", "name", "create: the module name and the file name (default: the dialog's).",
         "--name ram1k", bit(Command::Create), false},
        {"language", "verilog|vhdl", "create: the output language (default: the dialog's).",
         "--language vhdl", bit(Command::Create), false},
        {"set", "KEY=VALUE", "create, regenerate, estimate: sets the option KEY (a key of the "
                             "instance file's \"Config\" group) to VALUE, as written in that "
                             "file; repeat it for more. The keys are the core's (see below).",
         "--set KEY=VALUE --set KEY2=VALUE2",
         bit(Command::Create) | bit(Command::Regenerate) | bit(Command::Estimate), false},
        {"force", "", "create: replace an existing instance of the same name, all its files in "
                      "one transaction; regenerate, testbench: overwrite the existing files; "
                      "verify --all: prove again the instances recorded as proven.", "--force",
         bit(Command::Create) | bit(Command::Regenerate) | bit(Command::Testbench)
             | bit(Command::Verify),
         false},
        {"all", "", "regenerate, testbench, verify: every instance of the --project (each "
                    "module file it lists with its .ipc beside it).",
         "--project design.ipproj --all",
         bit(Command::Regenerate) | bit(Command::Testbench) | bit(Command::Verify), false},
        {"jobs", "n", "regenerate, testbench, verify: run at most <n> instances at a time, "
                      "each in a process of its own (default: the number of processors ipgen "
                      "may run on, as taskset or a container's CPU set leaves them).",
         "--jobs 8", bit(Command::Regenerate) | bit(Command::Testbench) | bit(Command::Verify),
         false},
        {"shard", "K/N", "testbench, verify with --all: only share K (1 to N) of the "
                         "instances split in N, by the order of their paths relative to the "
                         "project file, the same on every machine: one job of a CI matrix.",
         "--shard 2/4", bit(Command::Testbench) | bit(Command::Verify), false},
        {"depfile", "file", "create, regenerate: write a dependency file in make's syntax (as "
                            "compilers write with -MD -MF): the files written, and the files "
                            "they were made from.", "--depfile ip/ram1k.d",
         bit(Command::Create) | bit(Command::Regenerate), false},
        {"json", "", "list, devices, create, regenerate, estimate, testbench, project, verify, "
                     "report: one JSON document on standard output instead of text lines; "
                     "messages still go to standard error. With --version: the version as a "
                     "document.", "--json",
         bit(Command::List) | bit(Command::Devices) | bit(Command::Create)
             | bit(Command::Regenerate) | bit(Command::Estimate) | bit(Command::Testbench)
             | bit(Command::Project) | bit(Command::Verify) | bit(Command::Report), false},
        {"add", "file", "project: list <file> in the project; repeat it for more.",
         "--add ip/ram1k/ram1k.v", bit(Command::Project), false},
        {"remove", "file", "project: list <file> no more; repeat it for more.",
         "--remove ip/old/old.v", bit(Command::Project), false},
        {"merge", "project", "project: list the files another project file lists; repeat it "
                             "for more.", "--merge job1.ipproj", bit(Command::Project), false},
        {"new", "file", "project: make <file>, a new empty project (never over a file that "
                        "exists).", "--new design.ipproj", bit(Command::Project), false},
        {"html", "file", "report: also write the report as one self-contained HTML page to "
                         "<file>.", "--html report.html", bit(Command::Report), false},
        {"require-proofs", "", "report: exit 1 unless every instance has a proof recorded by "
                               "'ipgen verify' that is still of its files (a missing, stale, "
                               "refuted or unfinished proof fails).", "--require-proofs",
         bit(Command::Report), false},
        {"cycles", "n", "testbench: the clock cycles the bench runs (default 5000).",
         "--cycles 20000", bit(Command::Testbench), false},
        {"seed", "s", "testbench: the seed of the bench's random stimulus (default 1).",
         "--seed 7", bit(Command::Testbench), false},
        {"timeout", "s", "verify: the time limit of the whole proof in seconds (default 600).",
         "--timeout 120", bit(Command::Verify), false},
        {"module", "file", "verify: check this Verilog module, with the instance's name and "
                           "ports, instead of the generated one.", "--module edited/ram1k.v",
         bit(Command::Verify), false},
        {"lib", "file", "verify: Verilog models of the cells that the --module netlist uses.",
         "--lib cells_sim.v", bit(Command::Verify), false},
        {"screenshot", "file", "Save a picture of the window or dialog to <file> (PNG) and "
                               "close it.", "--screenshot dialog.png",
         bit(Command::Window) | bit(Command::Create) | bit(Command::Open), true},
    };
    return table;
}

// Registers the options of all commands at once, because the command is itself a positional
// argument and is known only after parsing. Whether an option fits the command is checked
// afterwards from its owner mask.
void setUp(QCommandLineParser& parser, const QString& keysText)
{
    parser.setApplicationDescription(description(keysText));
    // Qt supplies the help and version options, and they have no row in the table. The loops over
    // options() therefore do not meet them: the ownership check lets them pass with any command,
    // and helpText() has to add its own line for --help.
    parser.addHelpOption();
    parser.addVersionOption();
    for (const OptionInfo& o : options()) {
        // The two-argument arg() fills both places in one pass, so a percent sign followed by a
        // digit inside a description stays text and is not taken for a placeholder.
        const QString text = QStringLiteral("%1 Example: %2")
                                 .arg(QLatin1String(o.description), QLatin1String(o.example));
        QCommandLineOption option(QLatin1String(o.name), text);
        // The parser takes a value for an option only when it has a value name. Without this step
        // 'create --dir ip' would leave "ip" among the positional arguments, and the command would
        // be refused for having an argument it does not take.
        if (*o.valueName)
            option.setValueName(QLatin1String(o.valueName));
        // The flag keeps the option out of Qt's own help listing, but it is still parsed.
        // helpText() has to test o.hidden itself, because it prints a command's options without
        // Qt.
        if (o.hidden)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        // addOption() refuses a name that is already registered and reports it by its return
        // value, which is not looked at here. Names in the table must therefore be unique and
        // differ from those of the help and version options above.
        parser.addOption(option);
    }
    // The command list of the general help comes from the table as well, so a new row appears
    // there without a change here.
    QStringList names;
    for (const CommandInfo& c : commands())
        names << QLatin1String(c.name);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("%1; none opens the window.")
                                     .arg(names.join(QStringLiteral(", "))),
                                 QStringLiteral("[command]"));
    // Positional arguments are declared for the help text alone. parse() does not enforce their
    // number, so parseCommandLine() counts them for each command.
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The instance file of open and regenerate."),
                                 QStringLiteral("[FILE.ipc]"));
}

// Gives the owner mask of the option with exactly this name, without dashes, or 0 when there is
// none. Zero shares no bit with a command, so a misspelt name passed here reads as an option that
// belongs to no command, without an error.
unsigned ownersOf(const char* name)
{
    // Compares characters and not pointers, since equal string literals need not share an address.
    for (const OptionInfo& o : options())
        if (qstrcmp(o.name, name) == 0)
            return o.owners;
    return 0;
}

// Finds the row of a command. The result points into the static table, so the caller does not own
// it, and it is null for a command without a row, such as the window; callers must test it before
// use.
const CommandInfo* infoOf(Command command)
{
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone once the function returns.
    for (const CommandInfo& c : commands())
        if (c.command == command)
            return &c;
    return nullptr;
}

// Gives one command's help, or the general help when the command has no row. The command's text is
// put together from the tables and not by Qt, whose listing would show the options of all
// commands.
QString helpText(Command command, const QString& keysText)
{
    QCommandLineParser parser;
    // No arguments are parsed here. The parser is filled so that its helpText() can print the
    // general help, and the keys text reaches that help through the application description.
    setUp(parser, keysText);
    const CommandInfo* info = infoOf(command);
    if (!info)
        return parser.helpText();

    QString text = QStringLiteral("Usage: ipgen %1\n\n%2\n\nOptions:\n")
                       .arg(QLatin1String(info->synopsis), QLatin1String(info->summary));
    for (const OptionInfo& o : options()) {
        // An option is listed when its mask holds the command's bit: for 'devices' --json passes,
        // while --force is left out.
        if (o.hidden || !(o.owners & bit(command)))
            continue;
        // Gives "--device <id>" for an option with a value and plain "--force" for a switch,
        // indented by two spaces.
        QString head = QStringLiteral("  --%1").arg(QLatin1String(o.name));
        if (*o.valueName)
            head += QStringLiteral(" <%1>").arg(QLatin1String(o.valueName));
        text += QStringLiteral("%1\n      %2\n      Example: %3\n")
                    .arg(head, QLatin1String(o.description), QLatin1String(o.example));
    }
    // Written by hand because --help comes from Qt and the loop above cannot find it in the table.
    text += QStringLiteral("  -h, --help\n      This help.\n");
    // The keys explain --set, so they are shown for the commands that own it: create, regenerate
    // and estimate. Asking ownersOf() makes this follow the table when the mask of --set changes.
    // needsWidgets() names the same commands by hand, since the keys come from the core's dialog,
    // and has to be changed along with the mask.
    if ((ownersOf("set") & bit(command)) && !keysText.isEmpty())
        text += QLatin1Char('\n') + keysText + QLatin1Char('\n');
    text += QStringLiteral("\nExamples:\n");
    // All the examples of the command are printed here, where the general help takes just the
    // first.
    for (const char* example : info->examples)
        text += QStringLiteral("  %1\n").arg(QLatin1String(example));
    return text;
}

} // namespace IPGen
