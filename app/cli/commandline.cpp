/*
 * Turns the argument list into an Invocation that says which command to run with which options, or
 * that carries the first error found. parseCommandLine() has the Qt parser split the arguments,
 * copies the option values, finds the command and then checks what that command needs. The
 * checking helpers answer with a message, and an empty one means no objection, so their results go
 * straight into inv.error. needsWidgets() and runsScripted() read the Invocation afterwards to
 * tell what kind of application and run it asks for.
 */
#include "commandline.h"

#include "commandoptions.h"
#include "commandtable.h"

#include "ipcore/ipcorefunctions.h"

#include <QCommandLineParser>

#include <algorithm>
#include <vector>

namespace IPGen {

namespace {

// More processes than this at a time help no machine.
constexpr int kMostJobs = 1024;

// Levenshtein distance, for the nearest command to a mistyped one.
int distance(const QString& a, const QString& b)
{
    // One row stands in for the whole matrix: after round i, row[j] is the distance between the
    // first i characters of a and the first j of b. The extra element is for the empty prefix.
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's value for j - 1, which the loop is about to overwrite and
        // still needs for the replace step.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // The cheapest of dropping a character of a, inserting one of b, and replacing or
            // keeping one. "verfy" and "verify" end at 1, for the one missing letter.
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
    const QString name = typed.toLower();
    for (const QString& candidate : candidates) {
        const int d = candidate.startsWith(name) ? 0 : distance(name, candidate);
        // Strictly smaller, so on a tie the earlier candidate stays: "re" begins both "regenerate"
        // and "report" and gives "regenerate", the earlier row.
        if (best.isEmpty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // Up to 8 characters allow a distance of 2, and 9 to 11 allow 3. Without candidates the
    // distance is still 0 and the empty string is returned.
    return bestDistance <= std::max(2, int(name.size()) / 3) ? best : QString();
}

QString unknownCommand(const QString& name)
{
    QStringList names;
    for (const CommandInfo& c : commands())
        names << QLatin1String(c.name);
    QString text = QStringLiteral("unknown command '%1'").arg(name);
    const QString meant = nearest(name, names);
    if (!meant.isEmpty())
        text += QStringLiteral("; did you mean '%1'?").arg(meant);
    return text;
}

// The parser's error, with the nearest option to an unknown one.
QString parseError(const QCommandLineParser& parser)
{
    QString text = parser.errorText();
    const QStringList unknown = parser.unknownOptionNames();
    // Other errors, such as a missing value, name no unknown option and keep Qt's text as it is.
    if (unknown.isEmpty())
        return text;
    QStringList names;
    for (const OptionInfo& o : options())
        if (!o.hidden)
            names << QLatin1String(o.name);
    const QString meant = nearest(unknown.first(), names);
    if (!meant.isEmpty())
        text += QStringLiteral(" Did you mean '--%1'?").arg(meant);
    return text;
}

// Words the owners for a message: the mask of --cycles gives "'testbench' only", that of --set
// "'create', 'regenerate' and 'estimate' only". The mask must hold at least one command that has a
// row, because takeLast() may not be called on an empty list.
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
    for (const OptionInfo& o : options()) {
        if (o.owners == kAllCommands || !parser.isSet(QLatin1String(o.name))
            || (o.owners & bit(command)))
            continue;
        // The window has no row in the command table, so ownersText() would leave it out; the
        // hidden option's owners are therefore spelled out.
        if (o.hidden)
            return QStringLiteral("--%1 applies to the window, 'create' and 'open'")
                .arg(QLatin1String(o.name));
        return QStringLiteral("--%1 belongs to %2")
            .arg(QLatin1String(o.name), ownersText(o.owners));
    }
    return QString();
}

// Each --set is KEY=VALUE; whether the core's dialog knows the key is learned
// from the dialog itself.
QString checkSets(const QStringList& sets)
{
    for (const QString& set : sets) {
        // The first equals sign ends the key, so "A=B=C" has the key "A", and "KEY=" passes with
        // an empty value. Position 0 means an empty key and -1 that there is no sign at all.
        const int equals = set.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return QStringLiteral("--set %1: expected KEY=VALUE, with a key of the instance "
                                  "file's \"Config\" group").arg(set);
    }
    return QString();
}

QString checkLanguage(const QString& language)
{
    // An empty language means that the option was not given and the choice is left to the dialog.
    // The comparison is case-sensitive.
    if (language.isEmpty() || language == IPCore::fileTypeString(IPCore::Verilog)
        || language == IPCore::fileTypeString(IPCore::VHDL))
        return QString();
    return QStringLiteral("--language %1: expected %2 or %3")
        .arg(language, IPCore::fileTypeString(IPCore::Verilog),
             IPCore::fileTypeString(IPCore::VHDL));
}

// --jobs N: a whole number of processes, 1 or more.
QString readJobs(const QCommandLineParser& parser, int& jobs)
{
    // Without the option, jobs is left as the caller set it.
    if (!parser.isSet(QStringLiteral("jobs")))
        return QString();
    const QString text = parser.value(QStringLiteral("jobs"));
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt() also clears ok for a number too large for an int and for trailing letters, as in
    // "8x". jobs is written only after this test.
    if (!ok || n < 1 || n > kMostJobs)
        return QStringLiteral("--jobs %1: expected a whole number from 1 to %2")
            .arg(text)
            .arg(kMostJobs);
    jobs = n;
    return QString();
}

// Every option given, as given, but those that the run of several instances
// keeps to itself.
QStringList instanceOptions(const QCommandLineParser& parser)
{
    // Rebuilt in table order, with repeated values in the order given: '--force --jobs 4 --set A=1
    // --set B=2' becomes '--set A=1 --set B=2 --force'.
    QStringList args;
    for (const OptionInfo& o : options()) {
        const QString name = QLatin1String(o.name);
        if (name == QLatin1String("all") || name == QLatin1String("jobs")
            || name == QLatin1String("depfile") || name == QLatin1String("shard")
            || !parser.isSet(name))
            continue;
        if (!*o.valueName) {
            args << QStringLiteral("--") + name;
            continue;
        }
        for (const QString& value : parser.values(name))
            args << QStringLiteral("--") + name << value;
    }
    return args;
}

// verify, testbench --project FILE --all [--jobs N] [--shard K/N].
QString readProjectRun(const QCommandLineParser& parser, Invocation& inv, const QStringList& args)
{
    const QString command = commandName(inv.command);
    // --jobs or --shard alone also leads here, so both --all and --project have to be tested.
    if (!inv.all || inv.project.isEmpty())
        return QStringLiteral("--jobs and --shard run the instances of a project: '%1 "
                              "--project FILE --all'").arg(command);
    if (!args.isEmpty())
        return QStringLiteral("'%1 --all' takes the instances of --project FILE, got '%2'")
            .arg(command, args.join(QLatin1Char(' ')));
    if (parser.isSet(QStringLiteral("module")) || parser.isSet(QStringLiteral("lib")))
        return QStringLiteral("--module and --lib replace one instance's module: give one "
                              "FILE.ipc");
    if (parser.isSet(QStringLiteral("shard"))) {
        const QString error = readShard(parser.value(QStringLiteral("shard")), inv.shard,
                                        inv.shards);
        if (!error.isEmpty())
            return error;
    }
    return readJobs(parser, inv.jobs);
}

} // namespace

// Gives the name as typed, or an empty string for the window, which has no row.
QString commandName(Command command)
{
    const CommandInfo* info = infoOf(command);
    return info ? QLatin1String(info->name) : QString();
}

// The order of the steps decides which error is reported: first an unknown command, then the
// parser's own error, then missing or surplus arguments, and last the checks on option values. The
// caller must look at error before it uses the rest, since an early return leaves later fields,
// such as files, unfilled.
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

    // No option has a default value in setUp(), so an empty string means "not given" in the checks
    // below. When such an option is repeated, value() gives the last one.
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
    inv.all = parser.isSet(QStringLiteral("all"));
    inv.depfile = parser.value(QStringLiteral("depfile"));
    inv.instanceOptions = instanceOptions(parser);
    inv.add = parser.values(QStringLiteral("add"));
    inv.remove = parser.values(QStringLiteral("remove"));
    inv.merge = parser.values(QStringLiteral("merge"));
    inv.newProject = parser.value(QStringLiteral("new"));
    inv.html = parser.value(QStringLiteral("html"));
    inv.requireProofs = parser.isSet(QStringLiteral("require-proofs"));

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
        if (!known) {
            inv.error = unknownCommand(name);
            return inv;
        }
    }
    if (!parsed) {
        inv.error = parseError(parser);
        return inv;
    }
    // Comes before the checks on arguments, so that 'create --help' works without --device, but
    // after the parser's error, so that help does not hide an unknown option.
    if (inv.showHelp || inv.showVersion)
        return inv;

    const QString command = commandName(inv.command);
    switch (inv.command) {
    case Command::Window:
    case Command::List:
    case Command::Devices:
    case Command::Create:
    case Command::Estimate:
    case Command::Project:
    case Command::Report:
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
        inv.error = projectCommandError(inv);
        if (!inv.error.isEmpty())
            return inv;
        // The two sides are equal exactly when neither or both options are given: with neither it
        // is true == true, with both false == false. One option alone makes them differ and
        // passes.
        if (inv.command == Command::Estimate && inv.device.isEmpty() == !inv.allDevices) {
            inv.error = QStringLiteral("'estimate' needs either --device ID or --all-devices");
            return inv;
        }
        break;
    case Command::Regenerate:
        if (args.isEmpty() && !inv.all) {
            inv.error = QStringLiteral("'regenerate' needs the instance files (FILE.ipc), or "
                                       "--project FILE --all");
            return inv;
        }
        if (inv.all && inv.project.isEmpty()) {
            inv.error = QStringLiteral("--all needs --project FILE: the instances it lists");
            return inv;
        }
        if (!inv.depfile.isEmpty() && (inv.all || args.size() > 1)) {
            inv.error = QStringLiteral("--depfile names the dependencies of one instance: give "
                                       "it with one FILE.ipc (a build system runs one rule per "
                                       "instance)");
            return inv;
        }
        inv.files = args;
        // value(0) gives an empty string when --all is used without files, where first() would
        // need an element.
        inv.file = args.value(0);
        inv.error = readJobs(parser, inv.jobs);
        if (!inv.error.isEmpty())
            return inv;
        break;
    case Command::Testbench:
    case Command::Verify:
        if (inv.all || parser.isSet(QStringLiteral("shard")) || parser.isSet(QStringLiteral("jobs"))) {
            inv.error = readProjectRun(parser, inv, args);
            if (!inv.error.isEmpty())
                return inv;
            // file and files stay unset on this path, because the instances come from the project.
            break;
        }
        Q_FALLTHROUGH();
    case Command::Open:
        if (args.size() != 1) {
            inv.error = args.isEmpty()
                            ? QStringLiteral("'%1' needs the instance file (FILE.ipc)").arg(command)
                            : QStringLiteral("'%1' takes one instance file, got '%2'")
                                  .arg(command, args.join(QLatin1Char(' ')));
            return inv;
        }
        inv.file = args.first();
        inv.files = args;
        break;
    }
    // May overwrite inv.error because the paths that reach this line left it empty. The checks
    // that follow run only while it is still empty, so the first message is kept.
    inv.error = misplacedOption(parser, inv.command);
    if (inv.error.isEmpty())
        inv.error = checkSets(inv.sets);
    if (inv.error.isEmpty())
        inv.error = checkLanguage(inv.language);
    if (inv.error.isEmpty() && inv.command == Command::Testbench)
        inv.error = readTestbenchOptions(parser, inv.testbench);
    if (inv.error.isEmpty() && inv.command == Command::Verify)
        inv.error = readVerifyOptions(parser, inv.verify);
    return inv;
}

// Tells whether the run needs an application that can hold widgets: a normal run does, except for
// list, devices and project. Help is tested before version, so with both given the help decides.
bool needsWidgets(const Invocation& invocation)
{
    // The help of a command with --set asks the core's dialog for its keys.
    if (invocation.showHelp)
        return invocation.command == Command::Window || invocation.command == Command::Create
               || invocation.command == Command::Regenerate
               || invocation.command == Command::Estimate;
    if (invocation.showVersion)
        return false;
    return invocation.command != Command::List && invocation.command != Command::Devices
           && invocation.command != Command::Project;
}

// Tells whether the run goes through without a user at the dialog. The window and 'open' give
// false, and so do list, devices and project, which need no widgets at all.
bool runsScripted(const Invocation& invocation, bool haveDisplay)
{
    if (invocation.showHelp)
        return true;
    switch (invocation.command) {
    case Command::Regenerate:
    case Command::Estimate:
    case Command::Testbench:  // the instance's core checks it in its dialog
    case Command::Verify:
    case Command::Report:
        return true;
    case Command::Create:
        // With a display, a plain 'create --device ID' gives false and leaves the dialog to the
        // user; adding --json or --set gives true. A screenshot gives false in any case, even
        // without a display.
        return invocation.screenshot.isEmpty()
               && (!haveDisplay || !invocation.sets.isEmpty() || invocation.json
                   || !invocation.depfile.isEmpty() || invocation.force);
    default:
        return false;
    }
}

} // namespace IPGen
