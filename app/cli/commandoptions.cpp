/*
 * Checks option values that the command-line parser holds only as text, and turns them into
 * numbers and paths. The readers return an empty text on success and otherwise the message for the
 * user, so the caller must look at that text before using the output. The test bench and proof
 * readers first reset their output to defaults, then overwrite what was given. The last check
 * parses nothing: it looks at which options of an already filled Invocation go together.
 */
#include "commandoptions.h"

#include "commandline.h"

#include <QCommandLineParser>

#include <optional>

namespace IPGen {

namespace {

// Returns nothing unless the whole text is a plain number within min and max, both included. The
// conversion itself accepts surrounding blanks and a leading plus, so these are refused
// separately: "+5" and " 5" convert to 5 but are rejected. A number too large for 64 bits clears
// ok.
std::optional<qint64> wholeNumber(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max || text.trimmed() != text || text.startsWith('+'))
        return std::nullopt;
    return value;
}

} // namespace

QString readTestbenchOptions(const QCommandLineParser& parser, TestbenchOptions& options)
{
    options = TestbenchOptions();
    struct Option {
        const char* name;
        qint64 min;
        qint64 max;
        qint64& value;
    };
    // The rows hold references into options, so storing into a row's value sets the option
    // directly. When the seed is wrong, a good cycle count has already been stored.
    const Option list[] = {{"cycles", 1, Host::kMaxTestbenchCycles, options.cycles},
                           {"seed", 0, Host::kMaxTestbenchSeed, options.seed}};
    for (const Option& o : list) {
        const QString name = QLatin1String(o.name);
        if (!parser.isSet(name))
            continue;
        const QString text = parser.value(name);
        const std::optional<qint64> value = wholeNumber(text, o.min, o.max);
        // The user's text goes in last, so a percent marker inside it is not replaced by a later
        // argument.
        if (!value)
            return QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                .arg(name).arg(o.min).arg(o.max).arg(text);
        o.value = *value;
    }
    return QString();
}

QString readVerifyOptions(const QCommandLineParser& parser, Host::VerifyOptions& options)
{
    options = Host::VerifyOptions();
    if (parser.isSet(QStringLiteral("timeout"))) {
        const QString text = parser.value(QStringLiteral("timeout"));
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > Host::kMaxVerifyTimeout || text.trimmed() != text
            || text.startsWith('+'))
            return QStringLiteral("--timeout: expected a whole number of seconds from 1 to %1, "
                                  "got '%2'").arg(Host::kMaxVerifyTimeout).arg(text);
        options.timeoutSeconds = value;
    }
    options.moduleFile = parser.value(QStringLiteral("module"));
    options.libFile = parser.value(QStringLiteral("lib"));
    // The test is on the values, so --lib with an empty value counts as not given.
    if (!options.libFile.isEmpty() && options.moduleFile.isEmpty())
        return QStringLiteral("--lib: the cell models of a netlist given with --module FILE");
    return QString();
}

// Writes the outputs only when the text is good, so a refused one leaves both as they were. "2/4"
// gives 2 and 4; "0/4" and "5/4" fail the range test.
QString readShard(const QString& text, int& shard, int& shards)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    bool okShard = false;
    bool okShards = false;
    // With other than two parts, as in "3" or "1/2/3", nothing is converted and both flags stay
    // false, which refuses the text below.
    const int k = parts.size() == 2 ? parts.at(0).toInt(&okShard) : 0;
    const int n = parts.size() == 2 ? parts.at(1).toInt(&okShards) : 0;
    const bool plain = !text.contains(QLatin1Char('+')) && !text.contains(QLatin1Char(' '));
    if (!okShard || !okShards || !plain || n < 1 || k < 1 || k > n)
        return QStringLiteral("--shard %1: expected K/N, the share K from 1 to N of the "
                              "instances split in N (e.g. --shard 2/4)").arg(text);
    shard = k;
    shards = n;
    return QString();
}

QString projectCommandError(const Invocation& inv)
{
    if (inv.command == Command::Report) {
        if (inv.project.isEmpty())
            return QStringLiteral("'report' needs --project FILE");
        return QString();
    }
    if (inv.command != Command::Project)
        return QString();
    // From here on the command is Project. Without --new it works on an existing project, so
    // --project is required; with --new that same option is refused.
    if (inv.newProject.isEmpty()) {
        if (inv.project.isEmpty())
            return QStringLiteral("'project' needs --project FILE, or --new FILE to make one");
        return QString();
    }
    if (!inv.project.isEmpty())
        return QStringLiteral("--new FILE names the project to make; give no --project with it");
    if (!inv.add.isEmpty() || !inv.remove.isEmpty() || !inv.merge.isEmpty())
        return QStringLiteral("--new makes an empty project; add files to it afterwards with "
                              "'ipgen project --project FILE --add ...'");
    return QString();
}

} // namespace IPGen
