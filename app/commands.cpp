/*
 * Carries out a parsed Invocation: runInvocation() gathers the common options and the scripted
 * changes and passes them to the function of the command, whose result is the exit code. Creating
 * or opening an instance in a dialog first checks the path, device and project, then loads the
 * plug-ins and chooses a core. It ends in runDialog(), which can change or photograph the dialog
 * and turns its outcome into an exit code. Each such run has its own PluginLoader, declared before
 * the core pointer taken from it. Failures are reported where they are found, so callers only pass
 * on the exit code.
 */
#include "commands.h"

#include "batchreport.h"
#include "commandline.h"
#include "corechoice.h"
#include "createcommand.h"
#include "dialogdriver.h"
#include "estimate.h"
#include "mainwindow.h"
#include "optionrules.h"
#include "regenerate.h"
#include "verifycommand.h"
#include "projectcommand.h"
#include "reportcommand.h"
#include "regenerateall.h"
#include "projectruns.h"
#include "scriptedchanges.h"
#include "screenshot.h"

#include "core/projectmanager.h"
#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace IPGen {

namespace {

// One buffered stream shared by the listing commands. They flush it before report.finish(), so the
// lines do not linger in the buffer while something else is printed.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Tabs and line breaks inside a field would break the tab-separated output.
QString field(QString text)
{
    // One space per character, so the number of fields in a line stays fixed whatever a plug-in
    // puts in its texts.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// Runs a core's dialog: with a screenshot file, saves a picture of the dialog
// and cancels it; otherwise the user decides. Exit 0 when it closed accepted.
template <typename Run>
int runDialog(const QString& screenshot, const ScriptedChanges& changes, Run run)
{
    // The action below captures these by reference, so they are declared before the driver that
    // receives it and outlive it.
    QString screenshotError;
    DialogDriver::Action prepare;
    std::unique_ptr<Host::MessageBoxCatcher> catcher;
    if (!screenshot.isEmpty()) {
        // Nobody is there to answer a box.
        catcher.reset(new Host::MessageBoxCatcher);
        catcher->setObserver(printBox);
    }
    // With neither a picture nor changes the action stays empty and the dialog is left alone.
    if (!screenshot.isEmpty() || !changes.isEmpty()) {
        prepare = [&](IPCore::ModuleGenDialog* dialog) {
            const OptionRules rules = OptionRules::fromDialog(dialog);
            // All changes are checked against the dialog's rules before the first is applied. One
            // bad --set therefore leaves the name and language unapplied too, and the problems
            // come out as warnings while the dialog stays open for the user.
            QStringList problems = setProblems(changes, rules);
            if (problems.isEmpty())
                applyGeneral(dialog, changes);
            // The round trip presses OK without writing: only for --set values.
            if (problems.isEmpty() && !changes.sets.isEmpty()) {
                const SetRoundTrip trip = applySets(dialog, changes, rules, nullptr);
                problems = trip.problems;
                if (!trip.failure.isEmpty())
                    problems << trip.failure;
            }
            for (const QString& p : problems)
                Host::warning(p);
            if (screenshot.isEmpty())
                return;
            showCorePage(dialog);
            screenshotError = saveScreenshot(dialog, screenshot);
            // Nobody is there to close the dialog, so it is cancelled once the picture is taken.
            dialog->reject();
        };
    }
    // Has to exist before run(), because it follows the dialogs shown during that call. Its
    // counters are read afterwards.
    DialogDriver driver(prepare);
    run();
    if (driver.dialogsShown() == 0) {
        // The core refused the instance and said why; a screenshot needs a dialog.
        if (!screenshot.isEmpty())
            Host::error(QStringLiteral("%1: no dialog was shown to take a picture of")
                            .arg(QDir::toNativeSeparators(screenshot)));
        return ExitFailure;
    }
    // The dialog was rejected on purpose, so only the saving of the picture decides here;
    // lastAccepted() would report a cancelled run.
    if (!screenshot.isEmpty()) {
        if (screenshotError.isEmpty())
            return ExitOk;
        Host::error(screenshotError);
        return ExitFailure;
    }
    if (!driver.lastAccepted()) {
        Host::info(QStringLiteral("cancelled; nothing was generated"));
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

// True without --project, so callers can test it unconditionally.
bool openProjectOption(const CommonOptions& options)
{
    return options.project.isEmpty() || openProjectFile(options.project);
}

// The result comes from the loader's own list, so callers keep the loader in scope while they use
// the core. Null means that the error is already reported. ipcFile is empty for a new instance,
// which has no file to name its core.
IPCore::BaseIPCore* loadCore(Host::PluginLoader& loader, const CommonOptions& options,
                             const QString& ipcFile)
{
    loader.loadDirectory(options.pluginDir);
    if (loader.cores().isEmpty()) {
        Host::error(QStringLiteral("no IP core found in %1")
                        .arg(QDir::toNativeSeparators(options.pluginDir)));
        return nullptr;
    }
    const CoreChoice choice =
        chooseCore(loader.cores(), options.coreId, ipcFile, QString::fromLatin1(kDefaultCoreId));
    if (!choice.core)
        Host::error(choice.error);
    return choice.core;
}

int runList(const CommonOptions& options, bool json)
{
    BatchReport report(QStringLiteral("list"), json);
    Host::PluginLoader loader;
    loader.loadDirectory(options.pluginDir);
    const QList<IPCore::BaseIPCore*> cores = loader.cores();
    QJsonArray list;
    for (IPCore::BaseIPCore* core : cores) {
        if (json) {
            QJsonObject entry;
            entry.insert(QStringLiteral("id"), core->id());
            entry.insert(QStringLiteral("name"), core->name());
            entry.insert(QStringLiteral("version"), core->version());
            entry.insert(QStringLiteral("category"), QJsonArray::fromStringList(core->category()));
            entry.insert(QStringLiteral("summary"), core->summary());
            list.append(entry);
            continue;
        }
        out() << field(core->id()) << '\t' << field(core->name()) << '\t'
              << field(core->version()) << '\t' << field(core->category().join(QLatin1Char('/')))
              << '\t' << field(core->summary()) << '\n';
    }
    out().flush();
    report.insert(QStringLiteral("cores"), list);
    if (cores.isEmpty()) {
        Host::error(QStringLiteral("no IP core found in %1").arg(options.pluginDir));
        return report.finish(ExitFailure);
    }
    // A plug-in that failed to load does not hide the others: with two good and one broken, both
    // cores are listed and the exit code is still ExitFailure.
    return report.finish(loader.errors().isEmpty() ? ExitOk : ExitFailure);
}

int runDevices(const CommonOptions&, bool json)
{
    BatchReport report(QStringLiteral("devices"), json);
    const QList<DEV::DeviceArg> devices = DEV::DeviceLibrary::devices();
    QJsonArray list;
    // Inserted empty first so that the failure below also hands over a "devices" array. QJsonArray
    // is a value, so entries appended later do not reach this copy and the filled list is inserted
    // again at the end.
    report.insert(QStringLiteral("devices"), list);
    if (devices.isEmpty()) {
        Host::error(QStringLiteral("the device catalogue is empty or unreadable: %1")
                        .arg(DEV::DeviceLibrary::loadError()));
        return report.finish(ExitFailure);
    }
    for (const DEV::DeviceArg& d : devices) {
        if (json) {
            QJsonObject entry;
            entry.insert(QStringLiteral("id"), d.id());
            entry.insert(QStringLiteral("device"), d.device());
            entry.insert(QStringLiteral("blocks"), d.blocks());
            entry.insert(QStringLiteral("family"), d.family());
            list.append(entry);
            continue;
        }
        out() << d.id() << '\t' << d.device() << '\t' << d.blocks() << '\t' << d.family() << '\n';
    }
    out().flush();
    report.insert(QStringLiteral("devices"), list);
    return report.finish(ExitOk);
}

// Does not look at error, showHelp or showVersion; the caller deals with those first. haveDisplay
// matters only to 'create'.
int runInvocation(const Invocation& inv, bool haveDisplay)
{
    CommonOptions options;
    options.pluginDir =
        inv.pluginDir.isEmpty() ? Host::PluginLoader::defaultPluginDir() : inv.pluginDir;
    options.project = inv.project;
    options.coreId = inv.coreId;
    ScriptedChanges changes = ScriptedChanges::fromSets(inv.sets);
    changes.name = inv.name;
    changes.language = inv.language;

    switch (inv.command) {
    case Command::Window:
        return runWindow(options, inv.screenshot);
    case Command::List:
        return openProjectOption(options) ? runList(options, inv.json) : int(ExitFailure);
    case Command::Devices:
        return openProjectOption(options) ? runDevices(options, inv.json) : int(ExitFailure);
    case Command::Create:
        if (runsScripted(inv, haveDisplay))
            return runScriptedCreate(options, inv.dir, inv.device, changes, inv.json,
                                     inv.depfile, inv.force);
        return runCreate(options, inv.dir, inv.device, changes, inv.screenshot);
    case Command::Open:
        return runOpen(options, inv.file, inv.screenshot);
    case Command::Regenerate:
        if (inv.all || inv.files.size() > 1) {
            // A target device applies to a single instance, so it is refused for several before
            // any of them is touched.
            if (!inv.device.isEmpty()) {
                Host::error(QStringLiteral("--device moves one instance: give one FILE.ipc"));
                return ExitUsage;
            }
            SeveralInstances several;
            several.files = inv.files;
            several.all = inv.all;
            several.jobs = inv.jobs;
            several.instanceOptions = inv.instanceOptions;
            several.json = inv.json;
            return runRegenerateSeveral(options, several);
        }
        return runRegenerate(options, inv.file, inv.force, changes, inv.json, inv.depfile,
                             inv.device);
    case Command::Estimate:
        // An empty device id stands for the whole catalogue.
        return runEstimate(options, inv.allDevices ? QString() : inv.device, changes, inv.json);
    case Command::Project:
        if (!inv.newProject.isEmpty())
            return runNewProject(inv.newProject, inv.json);
        return runProject(options, inv.add, inv.remove, inv.merge, inv.json);
    case Command::Testbench:
    case Command::Verify:
        // Both commands take their several-instances form from the same fields; only 'verify'
        // passes on inv.force as well.
        if (inv.all) {
            SeveralInstances several;
            several.all = true;
            several.jobs = inv.jobs;
            several.shard = inv.shard;
            several.shards = inv.shards;
            several.instanceOptions = inv.instanceOptions;
            several.json = inv.json;
            return inv.command == Command::Verify ? runVerifySeveral(options, several, inv.force)
                                                  : runTestbenchSeveral(options, several);
        }
        if (inv.command == Command::Testbench)
            return runTestbench(options, inv.file, inv.testbench, inv.force, inv.json);
        return runVerify(options, inv.file, inv.verify, inv.json);
    case Command::Report:
        return runReport(options, inv.json, inv.html, inv.requireProofs);
    }
    // Reached only by a value without a case. There is no default label, so a compiler can warn
    // when a new Command is not handled.
    return ExitUsage;
}

} // namespace IPGen

namespace IPGen {

// Reports an unknown id itself and returns the invalid device, so callers test isValid() and print
// nothing more.
DEV::DeviceArg deviceOption(const QString& deviceId)
{
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    if (!device.isValid())
        Host::error(QStringLiteral("--device %1: not in the device catalogue (see 'ipgen devices')")
                        .arg(deviceId));
    return device;
}

// Does every check that needs no dialog and writes no directory. On success path is absolute and
// clean; on failure the result is null and path is left as it was, though device may already be
// set.
IPCore::BaseIPCore* prepareNewInstance(Host::PluginLoader& loader, const CommonOptions& options,
                                       const QString& dir, const QString& deviceId,
                                       QString& path, DEV::DeviceArg& device)
{
    const QString outputDir = dir.isEmpty() ? QDir::currentPath() : dir;
    const QFileInfo info(outputDir);
    // A missing directory is made once everything else is known to be right.
    if ((info.exists() || info.isSymLink()) && !info.isDir()) {
        Host::error(QStringLiteral("--dir %1: not a directory")
                        .arg(QDir::toNativeSeparators(outputDir)));
        return nullptr;
    }
    device = deviceOption(deviceId);
    // The device is tested first, so an unknown one stops the run before the project is opened.
    if (!device.isValid() || !openProjectOption(options))
        return nullptr;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core)
        return nullptr;
    if (!core->supportsDevice(device)) {
        Host::error(QStringLiteral("%1 does not support %2 (family %3)")
                        .arg(core->name(), device.id(), device.family()));
        return nullptr;
    }
    path = QDir::cleanPath(info.absoluteFilePath());
    return core;
}

int runCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
              const ScriptedChanges& changes, const QString& screenshot)
{
    Host::PluginLoader loader;
    QString path;
    DEV::DeviceArg device;
    IPCore::BaseIPCore* core = prepareNewInstance(loader, options, dir, deviceId, path, device);
    if (!core)
        return ExitFailure;
    // Made only now, so a wrong device or an unsupported core leaves no new directory behind. The
    // exit code of the dialog then decides in keepIf() what becomes of it.
    OutputDirectory output;
    if (!output.make(path))
        return ExitFailure;
    return output.keepIf(runDialog(screenshot, changes, [&] { core->create(path, device); }));
}

int runOpen(const CommonOptions& options, const QString& file, const QString& screenshot)
{
    const QFileInfo info(file);
    // Checked before the project and the plug-ins are loaded, so a wrong path fails early. A
    // directory is refused too.
    if (!info.isFile()) {
        Host::error(QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(file)));
        return ExitFailure;
    }
    if (!openProjectOption(options))
        return ExitFailure;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, path);
    if (!core)
        return ExitFailure;
    // Passes no changes, so the dialog is only touched when a screenshot is asked for.
    return runDialog(screenshot, ScriptedChanges(), [&] { core->open(info.absolutePath(), path); });
}

int runWindow(const CommonOptions& options, const QString& screenshot)
{
    MainWindow window(options.pluginDir);
    if (!options.project.isEmpty() && !window.openProject(options.project))
        return ExitFailure;
    window.show();
    if (screenshot.isEmpty())
        return QApplication::exec();

    int status = ExitOk;
    // A zero timer fires once exec() is running, so the picture is taken inside the event loop and
    // after show(). status is captured by reference and read only after exec() returns.
    QTimer::singleShot(0, &window, [&] {
        const QString error = saveScreenshot(&window, screenshot);
        if (!error.isEmpty()) {
            Host::error(error);
            status = ExitFailure;
        }
        window.close();
        // Ends exec() even if closing the window does not, for instance while another window is
        // open.
        QCoreApplication::quit();
    });
    QApplication::exec();
    return status;
}

} // namespace IPGen
