#include "scripteddialog.h"

#include "batchreport.h"
#include "dialogdriver.h"
#include "instancecheck.h"
#include "optionrules.h"

#include "host/messageboxcatcher.h"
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

} // namespace IPGen
