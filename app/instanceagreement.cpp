/*
 * Decides whether the module file of an instance matches what the core's dialog would generate
 * from it. The file's options are checked against rules taken from the dialog, then the dialog is
 * confirmed under a DryConfirmation, which yields the settings and module lines. The settings are
 * compared with the instance file, and the module lines with the module file if nothing was wrong
 * before.
 */
#include "instanceagreement.h"

#include "instancecheck.h"
#include "instancefile.h"
#include "optionrules.h"
#include "settingsroundtrip.h"

#include "host/dryconfirmation.h"
#include "host/messageboxcatcher.h"
#include "host/testbench.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>

namespace IPGen {

InstanceAgreement checkInstanceAgreement(IPCore::ModuleGenDialog* dialog,
                                         const InstanceFile& file,
                                         Host::MessageBoxCatcher& catcher)
{
    InstanceAgreement result;
    const QString shown = QDir::toNativeSeparators(file.path);
    const OptionRules rules = OptionRules::fromDialog(dialog);
    for (const QString& p : optionProblems(file, rules))
        result.problems << QStringLiteral("%1: %2").arg(shown, p);

    SavedConfig kept;
    QStringList modLines;
    {
        Host::DryConfirmation dry;
        // Confirming may delete the dialog; the QPointer then turns null, and the code below does
        // not touch a dead object.
        QPointer<IPCore::ModuleGenDialog> guard(dialog);
        // Drops boxes caught earlier, so that only what accept() raises is quoted as the reason
        // for a refusal.
        catcher.clear();
        // As the OK button reaches it: the core's whole confirmation sequence.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        if (!guard) {
            result.problems << QStringLiteral("%1: the dialog closed while it was confirmed")
                                   .arg(shown);
            return result;
        }
        if (dry.saved()) {
            kept.saved = true;
            kept.header = dry.header();
            for (auto it = dry.options().cbegin(); it != dry.options().cend(); ++it)
                kept.options.insert(it.key(), settingText(it.value()));
        }
        modLines = dry.modLines();
    }
    result.fileName = dialog->fileName();
    result.modPath = QDir(dialog->createPath()).filePath(result.fileName + QLatin1String(".mod"));
    if (kept.saved)
        for (const QString& p :
             roundTripProblems(file, rules, kept, dialog->createPath()))
            result.problems << QStringLiteral("%1: %2").arg(shown, p);
    // Without module lines the dialog has refused. A caught box titled Error with the text Bad
    // depth makes the message end in ": Error: Bad depth"; several are joined by semicolons.
    if (modLines.isEmpty()) {
        QStringList said;
        for (const Host::CaughtBox& box : catcher.boxes())
            said << QStringLiteral("%1: %2").arg(box.title, box.text);
        result.problems << QStringLiteral("%1: the dialog of its IP core would not generate the "
                                          "module from it%2")
                               .arg(shown, said.isEmpty()
                                               ? QString()
                                               : QStringLiteral(": ") + said.join(QStringLiteral("; ")));
        return result;
    }
    // Any problem so far ends the check here, before the module file is compared.
    if (!result.problems.isEmpty())
        return result;
    const QString disagreement =
        Host::modFileDisagreement(result.modPath, modLines, file.path);
    if (!disagreement.isEmpty()) {
        result.problems << disagreement;
        return result;
    }
    result.agrees = true;
    return result;
}

} // namespace IPGen
