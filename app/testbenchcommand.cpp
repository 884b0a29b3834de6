/*
 * Checks the test bench options from the command line, then writes a test bench for one instance
 * file and reports the outcome. readTestbenchOptions does the range checks; runTestbench uses the
 * numbers as given. The run takes the instance lock, compares the instance's files with it and
 * only then writes, and each way out goes through BatchReport::finish, which gives the exit code.
 */
#include "testbenchcommand.h"

#include "batchreport.h"
#include "commands.h"
#include "instanceagreement.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QCommandLineParser>

#include <optional>

namespace IPGen {

namespace {

// toLongLong accepts spaces around the digits and a leading plus, so both are refused separately:
// "42" gives 42, while " 42" and "+42" give nothing. Both limits are themselves allowed.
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
        // Refers to a field of the caller's options, so storing through the table entry fills that
        // field; an option that is not set keeps its default.
        qint64& value;
    };
    const Option list[] = {{"cycles", 1, Host::kMaxTestbenchCycles, options.cycles},
                           {"seed", 0, Host::kMaxTestbenchSeed, options.seed}};
    for (const Option& o : list) {
        const QString name = QLatin1String(o.name);
        if (!parser.isSet(name))
            continue;
        const QString text = parser.value(name);
        const std::optional<qint64> value = wholeNumber(text, o.min, o.max);
        // The typed text is put in last, so a "%1" within it is not taken for a placeholder.
        if (!value)
            return QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                .arg(name).arg(o.min).arg(o.max).arg(text);
        o.value = *value;
    }
    return QString();
}

int runTestbench(const CommonOptions& common, const QString& file,
                 const TestbenchOptions& options, bool force, bool json)
{
    BatchReport report(QStringLiteral("testbench"), json);
    report.setInstance(file);
    report.insert(QStringLiteral("cycles"), double(options.cycles));
    report.insert(QStringLiteral("seed"), double(options.seed));
    report.setWritten(QStringList());
    QString fileName;
    Host::InstanceLock lock(file);
    const QString locked = lock.take();
    if (!locked.isEmpty())
        Host::error(locked);
    // The lock is tested first, so the files are compared only while it is held. The comparison
    // gets fileName to fill for the writer below.
    if (!locked.isEmpty() || !instanceFilesAgree(common, file, QStringLiteral("no test bench"), &fileName))
        return report.finish(ExitFailure);
    // The list of written files is kept in Host, outside this function; it is emptied so that the
    // report names this run's files only.
    Host::clearWrittenFiles();
    const bool written = Host::writeInstanceTestbench(file, fileName, options.cycles,
                                                      options.seed, force);
    // Set before the result is looked at, so a failed run also reports the files recorded up to
    // then.
    report.setWritten(Host::writtenFiles());
    return report.finish(written ? ExitOk : ExitFailure);
}

} // namespace IPGen
