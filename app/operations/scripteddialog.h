#pragma once

#include "instancedialog.h"
#include "scriptedchanges.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace IPGen {

class OperationRecorder;
struct InstanceFile;

// Drives the configuration dialog that a core shows, without a user, as
// create and regenerate need it: once the dialog is shown (it has read the
// instance file, if any), the file's options are checked against the marked
// widgets and the round trip of its settings, the changes go into the
// dialog's settings (applySets()), and OK is pressed. Any problem rejects
// the dialog before anything is written. Message boxes are answered with
// their default button, the overwrite question with Yes only when `force`.
struct ScriptedDialog {
    // What to do.
    const InstanceFile* file = nullptr;  // the instance file the dialog reads, or none
    ScriptedChanges changes;
    bool force = false;
    QString device;  // a target device to move the instance to, or none
    // A last step once the dialog accepted and nothing failed (the dependency
    // file): empty, else why it failed, which fails the run.
    std::function<QString()> finishing;

    // What happened.
    int dialogsShown = 0;
    bool accepted = false;
    bool overwriteRefused = false;
    bool unchanged = true;       // a failed OK left every file as it was
    QString noRules;             // the dialog did not take the --set values' settings
    QStringList fileProblems;    // the file's options it would not take as written
    QStringList changeProblems;  // the --set values it would not take as written
    QStringList usage;           // the usage lines once accepted
    QString instance;            // the instance file the dialog would write, once changed

    // Runs `start`, which must show the core's dialog, and drives it. Boxes
    // go to the report; those of the loading only once the checks passed.
    void run(OperationRecorder& report, const std::function<void()>& start);
};

// How a command speaks of its outcome in its messages.
struct ScriptedWording {
    QString notDone;     // "not regenerated"
    QString refused;     // why no dialog was shown
    QString filesExist;  // what to do when the instance's files exist
};

// Runs the scripted dialog as run() does, then reports the outcome through
// the report: the files written, and the usage lines on success, or each
// problem as an error message naming `shown`. The exit code: 0 accepted, 2
// for refused --set values, 1 for every other failure.
int runAndReport(ScriptedDialog& scripted, OperationRecorder& report, const QString& shown,
                 const ScriptedWording& words, const std::function<void()>& start);

// A script's answer to the core's dialog (runOpenDialog(), runNewDialog()):
// `scripted` run on the dialog of the context (its instance file and the
// device it moves to) and reported by runAndReport() in the command's words.
class ScriptedAnswerer : public DialogAnswerer
{
public:
    ScriptedDialog scripted;   // the changes, force; file and device come from the context
    QString notDoneText;       // "not regenerated"
    QString filesExist;        // what to do when the instance's files exist
    // Why the core showed no dialog, in its words.
    std::function<QString(IPCore::BaseIPCore* core)> refused;
    // The last step once accepted (the dependency file); empty: none.
    std::function<QString(const DialogContext& context)> finishing;

    bool isScripted() const override { return true; }
    QString notDone() const override { return notDoneText; }
    int answer(OperationRecorder& report, const DialogContext& context,
               const std::function<void()>& show) override;
};

} // namespace IPGen
