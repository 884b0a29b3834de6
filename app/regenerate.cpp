/*
 * Runs an IP core's configuration dialog from a script, either on an existing instance file or for
 * a new instance in a directory. Both entry points check their arguments, open the project option
 * and load the core, then fill a ScriptedDialog and a Wording for driveAndReport(). That function
 * starts the core and turns the state the dialog run leaves behind into messages and an exit code.
 * Each way out of a run passes through the finish() of its BatchReport. Apart from this, a Qt
 * message handler filters two warnings out of the log.
 */
#include "regenerate.h"

#include "batchreport.h"
#include "instancecheck.h"
#include "instancefile.h"
#include "scripteddialog.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "host/writtenfiles.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

namespace {

// Set by quietOffscreenNotes() and read by dropOffscreenNotes(), which passes on to it whatever it
// does not drop.
QtMessageHandler previousHandler = nullptr;

void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The first text must match as a whole. The second is matched by its start only, so whatever
    // follows "not set" makes no difference. The same words at another severity still get through.
    if (type == QtWarningMsg
        && (text == QLatin1String("This plugin does not support propagateSizeHints()")
            || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

// How a command speaks of its outcome.
struct Wording {
    QString notDone;      // "not regenerated"
    QString refused;      // why no dialog was shown
    QString filesExist;   // what to do when the instance's files exist
};

// Runs the scripted dialog that `start` shows and reports it: the exit code.
// `shown` names the instance in messages.
int driveAndReport(BatchReport& report, ScriptedDialog& scripted, const QString& shown,
                   const Wording& words, const std::function<void()>& start)
{
    // Emptied before the start, so that the list read after the run holds nothing from earlier
    // work in this process.
    Host::clearWrittenFiles();
    scripted.run(report, start);
    // Replaces the path the caller may have set: a changed name makes the dialog write another
    // instance than the file that was opened. It stays empty when the options were rejected, and
    // the caller's path then stands.
    if (!scripted.instance.isEmpty())
        report.setInstance(scripted.instance);
    // What this run wrote is reported whatever the outcome: a failed
    // generation may still have rewritten the configuration file.
    report.setWritten(Host::writtenFiles());

    // Gives one closing line such as "a.ipc: not regenerated: the instance's files exist; --force
    // overwrites them". The three texts go into a single arg() call, so a "%2" inside a file name
    // is not taken for a placeholder.
    const auto fail = [&](const QString& why, int exitCode = ExitFailure) {
        Host::error(QStringLiteral("%1: %2: %3").arg(shown, words.notDone, why));
        return report.finish(exitCode);
    };
    // The order of these tests matters. Without a dialog none of the later fields was filled, and
    // without rules neither the file nor the --set values were checked, so their empty lists would
    // prove nothing.
    if (scripted.dialogsShown == 0)
        return fail(words.refused);
    if (!scripted.noRules.isEmpty())
        return fail(scripted.noRules);
    // Comes before the --set problems: when both lists have entries, only those of the file are
    // printed and the exit code is ExitFailure, not ExitUsage.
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
    // Reached only when the options passed the checks, so the cause lies in the confirmation:
    // either the overwrite question was answered No, or the dialog stayed unaccepted for a reason
    // of its own.
    if (!scripted.accepted) {
        if (scripted.overwriteRefused)
            return fail(QStringLiteral("the instance's files exist; %1").arg(words.filesExist));
        return fail(QStringLiteral("the dialog did not accept the configuration (see the "
                                   "messages above)"));
    }
    report.setUsage(scripted.usage);
    return report.finish(ExitOk);
}

} // namespace

// To be called once per process: a second call would get dropOffscreenNotes() back as the previous
// handler, and the next message passed on would recurse without end.
void quietOffscreenNotes()
{
    previousHandler = qInstallMessageHandler(dropOffscreenNotes);
}

} // namespace IPGen

namespace IPGen {

// Messages name the file as the caller gave it, while the report and the core get the cleaned
// absolute path. The checks run from cheap to costly, and the first that fails ends the run before
// a core is loaded.
int runRegenerate(const CommonOptions& options, const QString& file, bool force,
                  const ScriptedChanges& changes, bool json)
{
    BatchReport report(QStringLiteral("regenerate"), json);
    report.setWritten(QStringList());
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    // Set ahead of the checks, so that a run that fails early still names its instance.
    report.setInstance(path);
    if (!info.exists()) {
        Host::error(QStringLiteral("%1: no such file").arg(shown));
        return report.finish(ExitFailure);
    }
    if (!info.isFile() || !info.isReadable()) {
        Host::error(QStringLiteral("%1: not a readable file").arg(shown));
        return report.finish(ExitFailure);
    }
    // A copied or renamed file would regenerate the instance it came from.
    const InstanceFile text = InstanceFile::read(file);
    const QString mismatch = fileKeyMismatch(text);
    if (!mismatch.isEmpty()) {
        Host::error(mismatch);
        return report.finish(ExitFailure);
    }
    const QString version = versionProblem(text);
    if (!version.isEmpty()) {
        Host::error(QStringLiteral("%1: %2").arg(shown, version));
        return report.finish(ExitFailure);
    }
    if (!openProjectOption(options))
        return report.finish(ExitFailure);

    // Stays alive until the return, past the last use of `core` in the lambda below.
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, path);
    if (!core)
        return report.finish(ExitFailure);

    ScriptedDialog scripted;
    // Only a pointer is kept, so `text` has to outlive the dialog run.
    scripted.file = &text;
    scripted.changes = changes;
    scripted.force = force;
    const Wording words{QStringLiteral("not regenerated"),
                        QStringLiteral("the IP core %1 refused the instance file").arg(core->id()),
                        QStringLiteral("--force overwrites them")};
    const QString dir = info.absolutePath();
    return driveAndReport(report, scripted, shown, words, [&] { core->open(dir, path); });
}

// Takes the current directory when `dir` is empty. No instance is reported up front, because its
// file name is known only once the dialog has its values.
int runScriptedCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
                      const ScriptedChanges& changes, bool json)
{
    BatchReport report(QStringLiteral("create"), json);
    report.setWritten(QStringList());
    const QString outputDir = dir.isEmpty() ? QDir::currentPath() : dir;
    const QFileInfo info(outputDir);
    const QString shown = QDir::toNativeSeparators(outputDir);
    if (!info.isDir()) {
        Host::error(QStringLiteral("--dir %1: not a directory").arg(shown));
        return report.finish(ExitFailure);
    }
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    if (!device.isValid()) {
        Host::error(QStringLiteral("--device %1: not in the device catalogue (see 'ipgen devices')")
                        .arg(deviceId));
        return report.finish(ExitFailure);
    }
    if (!openProjectOption(options))
        return report.finish(ExitFailure);
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core)
        return report.finish(ExitFailure);
    // Asked before the dialog is started, so an unsupported device gets a message with its family
    // instead of the general one for a missing dialog.
    if (!core->supportsDevice(device)) {
        Host::error(QStringLiteral("%1 does not support %2 (family %3)")
                        .arg(core->name(), device.id(), device.family()));
        return report.finish(ExitFailure);
    }

    const QString path = QDir::cleanPath(info.absoluteFilePath());
    ScriptedDialog scripted;
    // Neither an instance file nor `force` is handed over: there are no stored options to check,
    // and the advice for existing files is another name or directory, or a regenerate.
    scripted.changes = changes;
    const QString where = QDir::toNativeSeparators(path);
    const Wording words{QStringLiteral("not created"),
                        QStringLiteral("the IP core %1 showed no dialog").arg(core->id()),
                        QStringLiteral("choose another --name or --dir, or use 'ipgen "
                                       "regenerate' on the existing instance")};
    return driveAndReport(report, scripted, where, words, [&] { core->create(path, device); });
}

} // namespace IPGen
