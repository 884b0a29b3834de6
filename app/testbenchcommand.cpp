#include "testbenchcommand.h"

#include "batchreport.h"
#include "commands.h"
#include "dialogdriver.h"
#include "instanceagreement.h"
#include "instancefile.h"

#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "host/writtenfiles.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace IPGen {

namespace {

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
    const Option list[] = {{"cycles", 1, Host::kMaxTestbenchCycles, options.cycles},
                           {"seed", 0, Host::kMaxTestbenchSeed, options.seed}};
    for (const Option& o : list) {
        const QString name = QLatin1String(o.name);
        if (!parser.isSet(name))
            continue;
        const QString text = parser.value(name);
        const std::optional<qint64> value = wholeNumber(text, o.min, o.max);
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
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    const QString problem = instanceFileProblem(file);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return report.finish(ExitFailure);
    }
    const InstanceFile text = InstanceFile::read(file);
    if (!openProjectOption(common))
        return report.finish(ExitFailure);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, common, path);
    if (!core)
        return report.finish(ExitFailure);

    // The instance's own core decides what its files must be.
    InstanceAgreement agreement;
    int shownDialogs = 0;
    QStringList refusal;
    {
        Host::MessageBoxCatcher catcher;
        DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
            agreement = checkInstanceAgreement(dialog, text, catcher);
            dialog->reject();
        });
        core->open(info.absolutePath(), path);
        shownDialogs = driver.dialogsShown();
        if (shownDialogs == 0)
            for (const Host::CaughtBox& box : catcher.boxes())
                refusal << QStringLiteral("%1: %2").arg(box.title, box.text);
    }
    if (shownDialogs == 0) {
        Host::error(QStringLiteral("%1: no test bench: the IP core %2 refused the instance "
                                   "file%3")
                        .arg(shown, core->id(),
                             refusal.isEmpty() ? QString()
                                               : QStringLiteral(": ") + refusal.join("; ")));
        return report.finish(ExitFailure);
    }
    if (!agreement.agrees) {
        for (const QString& p : agreement.problems)
            Host::error(p);
        return report.finish(ExitFailure);
    }
    Host::clearWrittenFiles();
    const bool written = Host::writeInstanceTestbench(file, agreement.fileName, options.cycles,
                                                      options.seed, force);
    report.setWritten(Host::writtenFiles());
    return report.finish(written ? ExitOk : ExitFailure);
}

} // namespace IPGen
