#include "regenerate.h"

#include "dialogdriver.h"
#include "instancecheck.h"
#include "instancefile.h"
#include "optionrules.h"

#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "host/writtenfiles.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace IPGen {

namespace {

void printLine(std::FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}

// The base dialog asks before it overwrites an instance's files: the one
// Yes/No question of the confirmation sequence.
bool isOverwriteQuestion(const Host::CaughtBox& box)
{
    return box.buttons.testFlag(QMessageBox::Yes) && box.buttons.testFlag(QMessageBox::No);
}

QtMessageHandler previousHandler = nullptr;

void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg
        && (text == QLatin1String("This plugin does not support propagateSizeHints()")
            || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

void quietOffscreenNotes()
{
    previousHandler = qInstallMessageHandler(dropOffscreenNotes);
}

int runRegenerate(const CommonOptions& options, const QString& file, bool force)
{
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    if (!info.exists()) {
        Host::error(QStringLiteral("%1: no such file").arg(shown));
        return ExitFailure;
    }
    if (!info.isFile() || !info.isReadable()) {
        Host::error(QStringLiteral("%1: not a readable file").arg(shown));
        return ExitFailure;
    }
    // A copied or renamed file would regenerate the instance it came from.
    const InstanceFile text = InstanceFile::read(file);
    const QString mismatch = fileKeyMismatch(text);
    if (!mismatch.isEmpty()) {
        Host::error(mismatch);
        return ExitFailure;
    }
    const QString version = versionProblem(text);
    if (!version.isEmpty()) {
        Host::error(QStringLiteral("%1: %2").arg(shown, version));
        return ExitFailure;
    }
    if (!openProjectOption(options))
        return ExitFailure;

    Host::PluginLoader loader;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    IPCore::BaseIPCore* core = loadCore(loader, options, path);
    if (!core)
        return ExitFailure;

    bool overwriteRefused = false;
    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([&](const Host::CaughtBox& box) {
        if (!isOverwriteQuestion(box))
            return QMessageBox::NoButton;  // its default button
        if (force)
            return QMessageBox::Yes;
        overwriteRefused = true;
        return QMessageBox::No;
    });
    // The boxes of the loading are held back until the file's options have
    // passed the check: they speak of values the file does not hold.
    bool holding = true;
    QList<Host::CaughtBox> held;
    catcher.setObserver([&](const Host::CaughtBox& box) {
        if (holding)
            held << box;
        else
            printBox(box);
    });

    bool accepted = false;
    QString noRules;
    QStringList problems;
    QStringList usage;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        const OptionRules rules = OptionRules::fromDialog(dialog);
        if (rules.isValid())
            problems = optionProblems(text, rules, dialog);
        else
            noRules = rules.error();
        if (!noRules.isEmpty() || !problems.isEmpty()) {
            dialog->reject();
            return;
        }
        holding = false;
        for (const Host::CaughtBox& box : held)
            printBox(box);
        accepted = confirmDialog(dialog);
        if (accepted)
            usage = usageLines(dialog);
    });

    const QString dir = info.absolutePath();
    Host::clearWrittenFiles();
    core->open(dir, path);
    const QStringList written = Host::writtenFiles();

    // What this run wrote is reported whatever the outcome: a failed
    // generation may still have rewritten the configuration file.
    const auto printWritten = [&written] {
        for (const QString& f : written)
            printLine(stdout, QStringLiteral("wrote: %1").arg(QDir::toNativeSeparators(f)));
    };

    if (driver.dialogsShown() == 0) {
        printWritten();
        Host::error(QStringLiteral("%1: not regenerated: the IP core %2 refused the instance file")
                        .arg(shown, core->id()));
        return ExitFailure;
    }
    if (!noRules.isEmpty()) {
        Host::error(QStringLiteral("%1: not regenerated: %2").arg(shown, noRules));
        return ExitFailure;
    }
    if (!problems.isEmpty()) {
        for (const QString& p : problems)
            Host::error(QStringLiteral("%1: %2").arg(shown, p));
        Host::error(QStringLiteral("%1: not regenerated: the dialog would not take %2 of its "
                                   "options as written; correct them and run again")
                        .arg(shown)
                        .arg(problems.size()));
        return ExitFailure;
    }
    if (!accepted) {
        printWritten();
        if (overwriteRefused)
            Host::error(QStringLiteral("%1: not regenerated: the instance's files exist; "
                                       "--force overwrites them")
                            .arg(shown));
        else
            Host::error(QStringLiteral("%1: not regenerated: the dialog did not accept the "
                                       "configuration (see the messages above)")
                            .arg(shown));
        return ExitFailure;
    }
    for (const QString& line : usage)
        printLine(stdout, line);
    printWritten();
    return ExitOk;
}

} // namespace IPGen
