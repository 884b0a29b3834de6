#include "scripteddialog.h"

#include "batchreport.h"
#include "commands.h"
#include "dialogdriver.h"
#include "instancecheck.h"
#include "optionrules.h"

#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/writtenfiles.h"
#include "ipcore/modulegendialog.h"

namespace IPGen {

namespace {

// The base dialog asks before it overwrites an instance's files: the one
// Yes/No question of the confirmation sequence.
bool isOverwriteQuestion(const Host::CaughtBox& box)
{
    return box.buttons.testFlag(QMessageBox::Yes) && box.buttons.testFlag(QMessageBox::No);
}

} // namespace

void ScriptedDialog::run(BatchReport& report, const std::function<void()>& start)
{
    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([this](const Host::CaughtBox& box) {
        if (!isOverwriteQuestion(box))
            return QMessageBox::NoButton;  // its default button
        if (force)
            return QMessageBox::Yes;
        overwriteRefused = true;
        return QMessageBox::No;
    });
    // The boxes of the loading are held back until the options have passed
    // the checks: otherwise they speak of values the file does not hold.
    bool holding = true;
    QList<Host::CaughtBox> held;
    catcher.setObserver([&](const Host::CaughtBox& box) {
        if (holding)
            held << box;
        else
            report.addBox(box);
    });

    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        const OptionRules rules = OptionRules::fromDialog(dialog);
        if (!rules.isValid()) {
            noRules = rules.error();
        } else {
            if (file)
                fileProblems = optionProblems(*file, rules, dialog, changes.keys());
            changeProblems = setProblems(changes, rules);
        }
        if (!noRules.isEmpty() || !fileProblems.isEmpty() || !changeProblems.isEmpty()) {
            dialog->reject();
            return;
        }
        holding = false;
        for (const Host::CaughtBox& box : held)
            report.addBox(box);
        applyChanges(dialog, rules, changes);
        instance = dialog->createPath() + QLatin1Char('/') + dialog->fileName()
                   + QStringLiteral(".ipc");
        accepted = confirmDialog(dialog);
        if (accepted)
            usage = usageLines(dialog);
    });
    start();
    dialogsShown = driver.dialogsShown();
}

int runAndReport(ScriptedDialog& scripted, BatchReport& report, const QString& shown,
                 const ScriptedWording& words, const std::function<void()>& start)
{
    Host::clearWrittenFiles();
    const int errorsBefore = report.errorCount();
    scripted.run(report, start);
    if (!scripted.instance.isEmpty())
        report.setInstance(scripted.instance);
    // What this run wrote is reported whatever the outcome: a failed
    // generation may still have rewritten the configuration file.
    report.setWritten(Host::writtenFiles());

    const auto fail = [&](const QString& why, int exitCode = ExitFailure) {
        Host::error(QStringLiteral("%1: %2: %3").arg(shown, words.notDone, why));
        return report.finish(exitCode);
    };
    if (scripted.dialogsShown == 0)
        return fail(words.refused);
    if (!scripted.noRules.isEmpty())
        return fail(scripted.noRules);
    if (!scripted.fileProblems.isEmpty()) {
        for (const QString& p : scripted.fileProblems)
            Host::error(QStringLiteral("%1: %2").arg(shown, p));
        return fail(QStringLiteral("the dialog would not take %1 of its options as written; "
                                   "correct them and run again")
                        .arg(scripted.fileProblems.size()));
    }
    if (!scripted.changeProblems.isEmpty()) {
        for (const QString& p : scripted.changeProblems)
            Host::error(p);
        return fail(QStringLiteral("the dialog would not take %1 of the --set values as "
                                   "written; nothing was written")
                        .arg(scripted.changeProblems.size()),
                    ExitUsage);
    }
    if (!scripted.accepted) {
        if (scripted.overwriteRefused)
            return fail(QStringLiteral("the instance's files exist; %1").arg(words.filesExist));
        return fail(QStringLiteral("the dialog did not accept the configuration (see the "
                                   "messages above)"));
    }
    report.setUsage(scripted.usage);
    // The dialog closes accepted once the module is written; a later step
    // that failed (the project file, say) has said so, and the run must too.
    if (report.errorCount() > errorsBefore)
        return fail(QStringLiteral("the module was generated, but a later step failed (see the "
                                   "messages above)"));
    if (scripted.finishing) {
        const QString problem = scripted.finishing();
        report.setWritten(Host::writtenFiles());
        if (!problem.isEmpty())
            return fail(problem);
    }
    return report.finish(ExitOk);
}

} // namespace IPGen
