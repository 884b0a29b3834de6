#include "windowcommands.h"

#include "commonoptions.h"
#include "createcommand.h"
#include "dialogdriver.h"
#include "mainwindow.h"
#include "optionrules.h"
#include "scriptedchanges.h"
#include "screenshot.h"

#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace IPGen {

namespace {

// Runs a core's dialog: with a screenshot file, saves a picture of the dialog
// and cancels it; otherwise the user decides. Exit 0 when it closed accepted.
template <typename Run>
int runDialog(const QString& screenshot, const ScriptedChanges& changes, Run run)
{
    QString screenshotError;
    DialogDriver::Action prepare;
    std::unique_ptr<Host::MessageBoxCatcher> catcher;
    if (!screenshot.isEmpty()) {
        // Nobody is there to answer a box.
        catcher.reset(new Host::MessageBoxCatcher);
        catcher->setObserver(printBox);
    }
    if (!screenshot.isEmpty() || !changes.isEmpty()) {
        prepare = [&](IPCore::ModuleGenDialog* dialog) {
            const OptionRules rules = OptionRules::fromDialog(dialog);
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
            dialog->reject();
        };
    }
    DialogDriver driver(prepare);
    run();
    if (driver.dialogsShown() == 0) {
        // The core refused the instance and said why; a screenshot needs a dialog.
        if (!screenshot.isEmpty())
            Host::error(QStringLiteral("%1: no dialog was shown to take a picture of")
                            .arg(QDir::toNativeSeparators(screenshot)));
        return ExitFailure;
    }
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

int runCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
              const ScriptedChanges& changes, const QString& screenshot)
{
    Host::PluginLoader loader;
    QString path;
    DEV::DeviceArg device;
    IPCore::BaseIPCore* core = prepareNewInstance(loader, options, dir, deviceId, path, device);
    if (!core)
        return ExitFailure;
    OutputDirectory output;
    if (!output.make(path))
        return ExitFailure;
    return output.keepIf(runDialog(screenshot, changes, [&] { core->create(path, device); }));
}

int runOpen(const CommonOptions& options, const QString& file, const QString& screenshot)
{
    const QFileInfo info(file);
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
    QTimer::singleShot(0, &window, [&] {
        const QString error = saveScreenshot(&window, screenshot);
        if (!error.isEmpty()) {
            Host::error(error);
            status = ExitFailure;
        }
        window.close();
        QCoreApplication::quit();
    });
    QApplication::exec();
    return status;
}

} // namespace IPGen
