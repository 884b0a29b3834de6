#include "scripteddialog.h"

#include "operationrecorder.h"
#include "commonoptions.h"
#include "dialogdriver.h"
#include "instancecheck.h"
#include "instancefile.h"
#include "optionrules.h"
#include "settingsroundtrip.h"

#include "host/estimaterecorder.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/writtenfiles.h"
#include "host/filetransaction.h"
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

void ScriptedDialog::run(OperationRecorder& report, const std::function<void()>& start)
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
    // Boxes of the confirmations that write nothing are not the run's: the
    // real confirmation shows the same ones again.
    QList<Host::CaughtBox> quietBoxes;
    QList<Host::CaughtBox> held;
    bool quiet = false;
    // Each message once: the confirmation runs the checks that the loading
    // ran, and repeats their warnings word for word.
    QList<QPair<QString, QString>> reported;
    const auto addBox = [&](const Host::CaughtBox& box) {
        const QPair<QString, QString> said(box.title, box.text);
        if (reported.contains(said))
            return;
        reported << said;
        report.addBox(box);
    };
    catcher.setObserver([&](const Host::CaughtBox& box) {
        if (quiet)
            quietBoxes << box;
        else if (holding)
            held << box;
        else
            addBox(box);
    });

    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        const OptionRules rules = OptionRules::fromDialog(dialog);
        SavedConfig fromFile;
        if (file) {
            fileProblems = optionProblems(*file, rules, changes.keys());
            quiet = true;
            const SavedConfig kept = dryConfirm(dialog);
            quiet = false;
            fileProblems += roundTripProblems(*file, rules, kept, dialog->createPath(),
                                              changes.keys());
            fromFile.saved = true;
            for (auto it = file->header.cbegin(); it != file->header.cend(); ++it)
                fromFile.header.insert(it.key(), it.value());
            fromFile.options = file->config;
        }
        changeProblems = setProblems(changes, rules);
        if (!fileProblems.isEmpty() || !changeProblems.isEmpty()) {
            dialog->reject();
            return;
        }
        applyGeneral(dialog, changes);
        quiet = true;
        const SetRoundTrip trip = applySets(dialog, changes, rules, file ? &fromFile : nullptr);
        quiet = false;
        changeProblems = trip.problems;
        noRules = trip.failure;
        if (!noRules.isEmpty() || !changeProblems.isEmpty()) {
            dialog->reject();
            return;
        }
        holding = false;
        for (const Host::CaughtBox& box : held)
            addBox(box);
        if (!device.isEmpty())
            retargetDialog(dialog, device);
        instance = dialog->createPath() + QLatin1Char('/') + dialog->fileName()
                   + QStringLiteral(".ipc");
        Host::EstimateRecorder estimate;
        accepted = confirmDialog(dialog, &unchanged);
        if (accepted)
            usage = usageLines(estimate);
    });
    start();
    dialogsShown = driver.dialogsShown();
    // A core that refused the instance before showing its dialog said why in a box.
    if (dialogsShown == 0)
        for (const Host::CaughtBox& box : held)
            addBox(box);
    // A dialog that refused the settings with the --set values said why too.
    if (!noRules.isEmpty())
        for (const Host::CaughtBox& box : quietBoxes)
            addBox(box);
}

int ScriptedAnswerer::answer(OperationRecorder& report, const DialogContext& context,
                             const std::function<void()>& show)
{
    scripted.file = context.file;
    scripted.device = context.device;
    if (finishing)
        scripted.finishing = [&] { return finishing(context); };
    const ScriptedWording words{notDoneText, refused ? refused(context.core) : QString(),
                                filesExist};
    return runAndReport(scripted, report, context.shown, words, show);
}

int runAndReport(ScriptedDialog& scripted, OperationRecorder& report, const QString& shown,
                 const ScriptedWording& words, const std::function<void()>& start)
{
    Host::clearWrittenFiles();
    Host::FileTransaction::clearRemovedFiles();
    const int errorsBefore = report.errorCount();
    scripted.run(report, start);
    if (!scripted.instance.isEmpty())
        report.setInstance(scripted.instance);
    // What this run wrote is reported whatever the outcome: after a failed
    // confirmation, only the files that could not be put back.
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
        // What the failed confirmation had written is put back by then.
        return fail(scripted.unchanged
                        ? QStringLiteral("the dialog did not accept the configuration (see the "
                                         "messages above); nothing was changed")
                        : QStringLiteral("the dialog did not accept the configuration, and "
                                         "files it had written could not be put back (see the "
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
