#include "instanceagreement.h"
#include "commonoptions.h"
#include "dialogdriver.h"

#include "instancecheck.h"
#include "instancefile.h"
#include "optionrules.h"
#include "settingsroundtrip.h"

#include "host/dryconfirmation.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "host/testbench.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace IPGen {

namespace {

// The lines the dialog would hand to the generator, with each value that
// names the same existing file as the mod file's line at its place, in
// another form, replaced by the mod file's text. Every writer now stores one
// form (IPCore::instanceFilePath()), but an instance written earlier in
// another (an absolute path, or one relative in other words) is still the
// instance its .ipc asks for. An unreadable mod file changes nothing: the
// comparison then names it.
QStringList withStoredFileNames(QStringList lines, const QString& modPath, const QString& dir)
{
    QFile mod(modPath);
    // Only a regular file: opening a FIFO would wait for a writer.
    if (!QFileInfo(modPath).isFile() || !mod.open(QIODevice::ReadOnly))
        return lines;
    const QStringList found = QString::fromUtf8(mod.readAll()).split(QLatin1Char('\n'));
    const auto split = [](QString line, QString* value) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int space = line.indexOf(QLatin1Char(' '));
        *value = space < 0 ? QString() : line.mid(space + 1);
        return space < 0 ? line : line.left(space);
    };
    for (int i = 0; i < qMin(lines.size(), found.size()); ++i) {
        QString asked, stored;
        const QString key = split(lines.at(i), &asked);
        if (!key.startsWith(QLatin1Char('-')) || split(found.at(i), &stored) != key
            || asked == stored || asked.isEmpty() || stored.isEmpty())
            continue;
        // The same file, also when one of the names reaches it through a
        // symbolic link (an instance written before paths took one form).
        const QFileInfo file(IPCore::resolveInstanceFilePath(dir, asked));
        const QFileInfo other(IPCore::resolveInstanceFilePath(dir, stored));
        if (file.isFile() && other.isFile() && file.fileName() == other.fileName()
            && IPCore::canonicalInstanceDir(file.absolutePath())
                   == IPCore::canonicalInstanceDir(other.absolutePath()))
            lines[i] = key + QLatin1Char(' ') + stored;
    }
    return lines;
}

} // namespace

InstanceAgreement checkInstanceAgreement(IPCore::ModuleGenDialog* dialog,
                                         const InstanceFile& file,
                                         Host::MessageBoxCatcher& catcher)
{
    InstanceAgreement result;
    const QString shown = QDir::toNativeSeparators(file.path);
    const OptionRules rules = OptionRules::fromDialog(dialog);
    for (const QString& p : optionProblems(file, rules))
        result.problems << QStringLiteral("%1: %2").arg(shown, p);
    // What the dialog makes of a file with a missing or bad option follows
    // from that fault alone (a width taken as its default no longer matches
    // the depths): it would only add a second, misleading error.
    if (!result.problems.isEmpty())
        return result;

    SavedConfig kept;
    QStringList modLines;
    {
        Host::DryConfirmation dry;
        QPointer<IPCore::ModuleGenDialog> guard(dialog);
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
    if (!result.problems.isEmpty())
        return result;
    const QString disagreement = Host::modFileDisagreement(
        result.modPath, withStoredFileNames(modLines, result.modPath, dialog->createPath()),
        file.path);
    if (!disagreement.isEmpty()) {
        result.problems << disagreement;
        return result;
    }
    result.agrees = true;
    return result;
}

bool instanceFilesAgree(const CommonOptions& common, const QString& file,
                        const QString& refusal, QString* fileName)
{
    const QString problem = instanceFileProblem(file);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return false;
    }
    const InstanceFile text = InstanceFile::read(file);
    if (!openProjectOption(common))
        return false;
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, common, path);
    if (!core)
        return false;

    // The instance's own core decides what its files must be.
    InstanceAgreement agreement;
    int shownDialogs = 0;
    QStringList refusals;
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
                refusals << QStringLiteral("%1: %2").arg(box.title, box.text);
    }
    if (shownDialogs == 0) {
        Host::error(QStringLiteral("%1: %2: the IP core %3 refused the instance file%4")
                        .arg(shown, refusal, core->id(),
                             refusals.isEmpty() ? QString()
                                                : QStringLiteral(": ") + refusals.join("; ")));
        return false;
    }
    if (!agreement.agrees) {
        for (const QString& p : agreement.problems)
            Host::error(p);
        return false;
    }
    if (fileName)
        *fileName = agreement.fileName;
    return true;
}

} // namespace IPGen
