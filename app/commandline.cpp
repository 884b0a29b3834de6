/*
 * Turns the argument list into an Invocation and writes the help text, both from two static
 * tables: the commands, and the options with a bit mask of the commands that own them. The tables
 * feed the parser, the help, the ownership check and the suggestions for mistyped names, so a new
 * command or option starts with a row there. parseCommandLine() copies the option values, finds
 * the command, then checks in stages and stops at the first mistake, which it leaves as text in
 * Invocation::error. Two predicates at the end read a parsed Invocation: whether it needs widgets,
 * and whether it runs without the user.
 */
#include "commandline.h"

#include "optionrules.h"

#include "ipcore/ipcorefunctions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace IPGen {

namespace {

// Bit masks of commands, for the options that belong to some of them.
constexpr unsigned bit(Command c) { return 1u << unsigned(c); }
// Has every bit set, so a test against bit() holds for each command, also for one added later.
constexpr unsigned kAllCommands = ~0u;

// The commands: name, synopsis, what it does, examples.
struct CommandInfo {
    const char* name;
    Command command;
    const char* synopsis;
    const char* summary;
    // Needs at least one entry: description() takes front() without looking.
    std::vector<const char*> examples;
};

// Built on the first call and kept until the program ends, so the pointers infoOf() hands out stay
// valid. The order of the rows is the order in the help, and it breaks ties in nearest().
// Command::Window has no row, because no word on the command line selects it.
const std::vector<CommandInfo>& commands()
{
    static const std::vector<CommandInfo> table = {
        {"list", Command::List, "list [--json]", "The IP cores of the loaded plug-ins.",
         {"ipgen list", "ipgen list --json"}},
        {"devices", Command::Devices, "devices [--json]",
         "The device catalogue: identifier, device, blocks, family.",
         {"ipgen devices", "ipgen devices --json"}},
        {"create", Command::Create,
         "create --dir DIR --device ID [--name NAME] [--language verilog|vhdl] "
         "[--set KEY=VALUE ...] [--json]",
         "A new instance in DIR. With a display and without --set or --json it opens the core's "
         "dialog; otherwise the dialog runs offscreen with the core's defaults, takes each --set "
         "and is confirmed as OK would, and the run prints what 'regenerate' prints.",
         {"ipgen create --dir ip --device MX40-CS256-C6 --name ram1k --set DEPTH_A=1024 "
          "--set WIDTH_A=8 --set DEPTH_B=256 --set WIDTH_B=32 --set READ=1",
          "ipgen create --dir ip --device MX40-CS256-C6 --language vhdl --json"}},
        {"open", Command::Open, "open FILE.ipc",
         "An existing instance: runs the core's dialog on it.", {"ipgen open ip/ram1k.ipc"}},
        {"regenerate", Command::Regenerate,
         "regenerate FILE.ipc [--force] [--set KEY=VALUE ...] [--json]",
         "Regenerates an instance without a display, as if OK were pressed in its dialog, after "
         "each --set; message boxes are answered with their default button and printed to "
         "standard error.",
         {"ipgen regenerate ip/ram1k.ipc --force",
          "ipgen regenerate ip/ram1k.ipc --force --set READ=0 --json"}},
        {"estimate", Command::Estimate,
         "estimate --device ID|--all-devices [--set KEY=VALUE ...] [--json]",
         "The resource estimate of a configuration (the core's defaults and each --set) on one "
         "device or on every device of the catalogue, without generating anything: one line per "
         "device with its identifier, family and the rSDP, DFF, LUT and MUX usage, or why the "
         "memory does not fit.",
         {"ipgen estimate --all-devices --set DEPTH_A=4096 --set DEPTH_B=4096 --set WIDTH_A=16 "
          "--set WIDTH_B=16",
          "ipgen estimate --device MX40-CS256-C6 --set DEPTH_A=1024 --set DEPTH_B=1024 --json"}},
        {"testbench", Command::Testbench,
         "testbench FILE.ipc [--cycles N] [--seed S] [--force] [--json]",
         "Writes the instance's self-checking test bench, <file>_tb.v or <file>_tb.vhd, beside "
         "its module: both clocks run independently through directed phases and random "
         "stimulus against its own model of the RAM, ending with its coverage and PASS or "
         "the first mismatch. An existing bench is kept without --force.",
         {"ipgen testbench ip/ram1k.ipc",
          "ipgen testbench ip/ram1k.ipc --cycles 20000 --seed 7 --force --json"}},
    };
    return table;
}

// The options: name, value name (empty: a flag), description, example, the
// commands it belongs to.
struct OptionInfo {
    const char* name;
    // An empty string for a flag, not a null pointer: setUp() and helpText() read its first
    // character to tell a flag from an option with a value.
    const char* valueName;
    const char* description;
    const char* example;
    // The bit() of each command that accepts the option, joined with |, or kAllCommands.
    unsigned owners;
    // Still parsed, but left out of both help texts and of the suggestions in parseError().
    bool hidden;
};

// The names must match the literals parseCommandLine() asks the parser for, since these rows are
// what setUp() registers. --help and --version have no row: the parser adds them itself.
const std::vector<OptionInfo>& options()
{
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
                         "devices'.", "--device MX40-CS256-C6",
         bit(Command::Create) | bit(Command::Estimate), false},
        {"all-devices", "", "estimate: every device of the catalogue.", "--all-devices",
         bit(Command::Estimate), false},
        {"name", "name", "create: the module name and the file name (default: the dialog's).",
         "--name ram1k", bit(Command::Create), false},
        {"language", "verilog|vhdl", "create: the output language (default: the dialog's).",
         "--language vhdl", bit(Command::Create), false},
        {"set", "KEY=VALUE", "create, regenerate, estimate: sets the option KEY (a key of the "
                             "instance file's \"Config\" group) to VALUE, as written in that "
                             "file; repeat it for more.",
         "--set DEPTH_A=1024 --set READ=1 --set MEM_FILE=init.mi",
         bit(Command::Create) | bit(Command::Regenerate) | bit(Command::Estimate), false},
        {"force", "", "regenerate, testbench: overwrite the existing files.", "--force",
         bit(Command::Regenerate) | bit(Command::Testbench), false},
        {"json", "", "list, devices, create, regenerate, estimate, testbench: one JSON "
                     "document on standard output instead of text lines; messages still go "
                     "to standard error.", "--json",
         bit(Command::List) | bit(Command::Devices) | bit(Command::Create)
             | bit(Command::Regenerate) | bit(Command::Estimate) | bit(Command::Testbench), false},
        {"cycles", "n", "testbench: the clock cycles the bench runs (default 5000).",
         "--cycles 20000", bit(Command::Testbench), false},
        {"seed", "s", "testbench: the seed of the bench's random stimulus (default 1).",
         "--seed 7", bit(Command::Testbench), false},
        {"screenshot", "file", "Save a picture of the window or dialog to <file> (PNG) and "
                               "close it.", "--screenshot dialog.png",
         bit(Command::Window) | bit(Command::Create) | bit(Command::Open), true},
    };
    return table;
}

QString keysText()
{
    // Takes the keys from the same call as checkSets(), so the help names exactly the keys that
    // are accepted.
    return QStringLiteral("Keys of --set: %1.")
        .arg(OptionRules::knownKeys().join(QStringLiteral(", ")));
}

// The text above the parser's own option list. It gives each command its synopsis and first
// example only; the summary and the other examples appear in helpText() for that command.
QString description()
{
    QString text = QStringLiteral("IP core generator.\n\nWithout a command, ipgen opens its main "
                                  "window. 'ipgen COMMAND --help' tells more about a command.\n\n"
                                  "Commands:\n");
    for (const CommandInfo& c : commands()) {
        text += QStringLiteral("  %1\n").arg(QLatin1String(c.synopsis));
        text += QStringLiteral("      e.g. %1\n").arg(QLatin1String(c.examples.front()));
    }
    text += QLatin1Char('\n') + keysText();
    return text;
}

// Parsing and help each build a parser of their own through here, so the general help lists the
// options that parsing accepts, apart from the hidden ones.
void setUp(QCommandLineParser& parser)
{
    parser.setApplicationDescription(description());
    parser.addHelpOption();
    parser.addVersionOption();
    for (const OptionInfo& o : options()) {
        const QString text = QStringLiteral("%1 Example: %2")
                                 .arg(QLatin1String(o.description), QLatin1String(o.example));
        QCommandLineOption option(QLatin1String(o.name), text);
        // The value name is what makes QCommandLineOption expect a value. Without it "--force x"
        // leaves x as a positional argument.
        if (*o.valueName)
            option.setValueName(QLatin1String(o.valueName));
        if (o.hidden)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    QStringList names;
    for (const CommandInfo& c : commands())
        names << QLatin1String(c.name);
    // Positional arguments declared here only shape the usage text. The parser does not enforce
    // their number; parseCommandLine() counts them itself.
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("%1; none opens the window.")
                                     .arg(names.join(QStringLiteral(", "))),
                                 QStringLiteral("[command]"));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The instance file of open and regenerate."),
                                 QStringLiteral("[FILE.ipc]"));
}

// A name without a row gives 0, which matches no command's bit.
unsigned ownersOf(const char* name)
{
    for (const OptionInfo& o : options())
        if (qstrcmp(o.name, name) == 0)
            return o.owners;
    return 0;
}

// Null for a command without a row, such as Window, so callers test the result before using it.
const CommandInfo* infoOf(Command command)
{
    for (const CommandInfo& c : commands())
        if (c.command == command)
            return &c;
    return nullptr;
}

// Levenshtein distance, for the nearest command to a mistyped one.
int distance(const QString& a, const QString& b)
{
    // Only one row of the edit table is kept. Before the first letter of a, row[j] is j: the
    // insertions that make the first j letters of b out of nothing. With an empty a the loop below
    // does not run and the result is the length of b.
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // The previous row's value at j - 1. It has to be saved, because row[j - 1] already holds
        // the current row's value when position j needs it.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // The cheapest of dropping a letter of a, inserting a letter of b, and replacing or
            // keeping one. Swapped letters count as two replacements: "opne" is 2 away from
            // "open".
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

// The candidate nearest to a mistyped name (one it begins is nearest), or
// empty when none is near enough to be meant.
QString nearest(const QString& typed, const QStringList& candidates)
{
    QString best;
    int bestDistance = 0;
    // Only the typed name is lowered, so the candidates must be lower case, as the names in both
    // tables are.
    const QString name = typed.toLower();
    for (const QString& candidate : candidates) {
        // A prefix counts as distance 0, because an abbreviation would otherwise be too far off:
        // "reg" is 7 insertions away from "regenerate".
        const int d = candidate.startsWith(name) ? 0 : distance(name, candidate);
        // The first candidate is taken whatever its distance, as a start for the comparison. After
        // that only a strictly smaller distance wins, so the earlier row keeps a tie: "s" begins
        // both "set" and "seed" and gives "set".
        if (best.isEmpty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // A third of the typed length may be wrong, but at least 2 letters: a name of 4 letters allows
    // 2, one of 9 allows 3. With no candidates best is still empty, and so is the result.
    return bestDistance <= std::max(2, int(name.size()) / 3) ? best : QString();
}

QString unknownCommand(const QString& name)
{
    QStringList names;
    for (const CommandInfo& c : commands())
        names << QLatin1String(c.name);
    QString text = QStringLiteral("unknown command '%1'").arg(name);
    // For "opne" the nearest name is "open" at distance 2, just within the limit for 4 letters, so
    // the text ends with "did you mean 'open'?".
    const QString meant = nearest(name, names);
    if (!meant.isEmpty())
        text += QStringLiteral("; did you mean '%1'?").arg(meant);
    return text;
}

// The parser's error, with the nearest option to an unknown one.
QString parseError(const QCommandLineParser& parser)
{
    QString text = parser.errorText();
    // Empty when the error is of another kind, such as an option without its value; the parser's
    // text then stands alone.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return text;
    QStringList names;
    for (const OptionInfo& o : options())
        if (!o.hidden)
            names << QLatin1String(o.name);
    // Only the first unknown option gets a suggestion, while the parser's text may name several.
    const QString meant = nearest(unknown.first(), names);
    if (!meant.isEmpty())
        text += QStringLiteral(" Did you mean '--%1'?").arg(meant);
    return text;
}

// Needs a mask with at least one command that has a row, since takeLast() must not meet an empty
// list. The owners of --dir give "'create' only", those of --device "'create' and 'estimate'
// only", and those of --set "'create', 'regenerate' and 'estimate' only".
QString ownersText(unsigned owners)
{
    QStringList names;
    for (const CommandInfo& c : commands())
        if (owners & bit(c.command))
            names << QStringLiteral("'%1'").arg(QLatin1String(c.name));
    if (names.size() == 1)
        return names.first() + QStringLiteral(" only");
    const QString last = names.takeLast();
    return QStringLiteral("%1 and %2 only").arg(names.join(QStringLiteral(", ")), last);
}

// An option given to a command it does not belong to.
QString misplacedOption(const QCommandLineParser& parser, Command command)
{
    // Reports the first misplaced option in table order, not in the order typed; an empty result
    // means none.
    for (const OptionInfo& o : options()) {
        if (o.owners == kAllCommands || !parser.isSet(QLatin1String(o.name))
            || (o.owners & bit(command)))
            continue;
        // The window is an owner here but has no command name, so ownersText() would leave it out.
        // The fixed sentence has to follow the owners of the hidden row if they change.
        if (o.hidden)
            return QStringLiteral("--%1 applies to the window, 'create' and 'open'")
                .arg(QLatin1String(o.name));
        return QStringLiteral("--%1 belongs to %2")
            .arg(QLatin1String(o.name), ownersText(o.owners));
    }
    return QString();
}

// Each --set is KEY=VALUE with a key of the instance file's options.
QString checkSets(const QStringList& sets)
{
    const QStringList keys = OptionRules::knownKeys();
    for (const QString& set : sets) {
        // The first '=' ends the key, so a value may contain more of them: "MEM_FILE=a=b" has the
        // key MEM_FILE. A position of 0 is an empty key ("=8") and -1 a missing '='; both are
        // refused. An empty value ("READ=") passes, as values are not checked here.
        const int equals = set.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return QStringLiteral("--set %1: expected KEY=VALUE, e.g. --set DEPTH_A=1024").arg(set);
        const QString key = set.left(equals);
        // The comparison is case-sensitive.
        if (!keys.contains(key))
            return QStringLiteral("--set %1: unknown key '%2'; the keys are %3")
                .arg(set, key, keys.join(QStringLiteral(", ")));
    }
    return QString();
}

QString checkLanguage(const QString& language)
{
    // Empty means that --language was not given. Otherwise the spelling must match exactly,
    // including case.
    if (language.isEmpty() || language == IPCore::fileTypeString(IPCore::Verilog)
        || language == IPCore::fileTypeString(IPCore::VHDL))
        return QString();
    return QStringLiteral("--language %1: expected %2 or %3")
        .arg(language, IPCore::fileTypeString(IPCore::Verilog),
             IPCore::fileTypeString(IPCore::VHDL));
}

} // namespace

// Empty for Command::Window, which has no row.
QString commandName(Command command)
{
    const CommandInfo* info = infoOf(command);
    return info ? QLatin1String(info->name) : QString();
}

// The order of the checks decides which message a line with several mistakes gets: unknown
// command, parser error, wrong arguments, misplaced option, then bad values. An error does not
// undo the fields filled before it.
Invocation parseCommandLine(const QStringList& arguments)
{
    Invocation inv;
    QCommandLineParser parser;
    setUp(parser);
    // On an error, parse() still collects what it can: the command is known
    // even then, so that the caller can pick the kind of application.
    const bool parsed = parser.parse(arguments);
    // parse(), unlike process(), neither prints nor exits, so these requests are only recorded and
    // the caller acts on them.
    inv.showHelp = parser.isSet(QStringLiteral("help"));
    inv.showVersion = parser.isSet(QStringLiteral("version"));

    // value() is empty for an option that was not given, and the last one for an option given
    // twice. Only --set is read with values(), which keeps every occurrence in order.
    inv.pluginDir = parser.value(QStringLiteral("plugins"));
    inv.project = parser.value(QStringLiteral("project"));
    inv.coreId = parser.value(QStringLiteral("core"));
    inv.dir = parser.value(QStringLiteral("dir"));
    inv.device = parser.value(QStringLiteral("device"));
    inv.allDevices = parser.isSet(QStringLiteral("all-devices"));
    inv.name = parser.value(QStringLiteral("name"));
    inv.language = parser.value(QStringLiteral("language"));
    inv.sets = parser.values(QStringLiteral("set"));
    inv.json = parser.isSet(QStringLiteral("json"));
    inv.force = parser.isSet(QStringLiteral("force"));
    inv.screenshot = parser.value(QStringLiteral("screenshot"));

    // The first positional argument is the command and the rest are its arguments. With none,
    // inv.command keeps its default, the window.
    QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        bool known = false;
        for (const CommandInfo& c : commands()) {
            if (name == QLatin1String(c.name)) {
                inv.command = c.command;
                known = true;
            }
        }
        // Comes before the parser's error, so a mistyped command is reported even when an option
        // is wrong too. inv.command is still Window here.
        if (!known) {
            inv.error = unknownCommand(name);
            return inv;
        }
    }
    if (!parsed) {
        inv.error = parseError(parser);
        return inv;
    }
    // Leaves before the arguments are checked, so 'ipgen create --help' works without --device.
    if (inv.showHelp || inv.showVersion)
        return inv;

    const QString command = commandName(inv.command);
    switch (inv.command) {
    case Command::Window:
    case Command::List:
    case Command::Devices:
    case Command::Create:
    case Command::Estimate:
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
        // True when neither or both are given. Neither: true == true; both: false == false;
        // --device alone: false == true, which passes.
        if (inv.command == Command::Estimate && inv.device.isEmpty() == !inv.allDevices) {
            inv.error = QStringLiteral("'estimate' needs either --device ID or --all-devices");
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
        // Kept as typed; whether the file exists is left to the command.
        inv.file = args.first();
        break;
    }
    // Each later check runs only while the error is empty, so the first message is not
    // overwritten. A misplaced option comes first: --set with 'list' is reported as misplaced, not
    // for its key.
    inv.error = misplacedOption(parser, inv.command);
    if (inv.error.isEmpty())
        inv.error = checkSets(inv.sets);
    if (inv.error.isEmpty())
        inv.error = checkLanguage(inv.language);
    if (inv.error.isEmpty() && inv.command == Command::Testbench)
        inv.error = readTestbenchOptions(parser, inv.testbench);
    return inv;
}

// Without a row, as for the window, this is the parser's general help. For a command the text is
// put together from the tables instead, because the parser's help would list the options of all
// commands.
QString helpText(Command command)
{
    QCommandLineParser parser;
    setUp(parser);
    const CommandInfo* info = infoOf(command);
    if (!info)
        return parser.helpText();

    QString text = QStringLiteral("Usage: ipgen %1\n\n%2\n\nOptions:\n")
                       .arg(QLatin1String(info->synopsis), QLatin1String(info->summary));
    for (const OptionInfo& o : options()) {
        // The common options pass this test too, since kAllCommands contains every bit.
        if (o.hidden || !(o.owners & bit(command)))
            continue;
        QString head = QStringLiteral("  --%1").arg(QLatin1String(o.name));
        if (*o.valueName)
            head += QStringLiteral(" <%1>").arg(QLatin1String(o.valueName));
        text += QStringLiteral("%1\n      %2\n      Example: %3\n")
                    .arg(head, QLatin1String(o.description), QLatin1String(o.example));
    }
    // Written by hand because --help is not in options().
    text += QStringLiteral("  -h, --help\n      This help.\n");
    if (ownersOf("set") & bit(command))
        text += QLatin1Char('\n') + keysText() + QLatin1Char('\n');
    text += QStringLiteral("\nExamples:\n");
    for (const char* example : info->examples)
        text += QStringLiteral("  %1\n").arg(QLatin1String(example));
    return text;
}

// For a line with an error the command found so far decides, which is the window for an unknown
// command. A new command counts as needing widgets until it is excluded here.
bool needsWidgets(const Invocation& invocation)
{
    if (invocation.showHelp || invocation.showVersion)
        return false;
    return invocation.command != Command::List && invocation.command != Command::Devices
           && invocation.command != Command::Testbench;
}

// True when the command goes through without a user at the dialog.
bool runsScripted(const Invocation& invocation, bool haveDisplay)
{
    switch (invocation.command) {
    case Command::Regenerate:
    case Command::Estimate:
        return true;
    case Command::Create:
        // A screenshot always takes the dialog path, even with --set or --json. Otherwise a
        // missing display, a --set or --json is enough to do without the user: with a display,
        // --name alone still opens the dialog, and adding --set READ=1 makes the run scripted.
        return invocation.screenshot.isEmpty()
               && (!haveDisplay || !invocation.sets.isEmpty() || invocation.json);
    default:
        return false;
    }
}

} // namespace IPGen
