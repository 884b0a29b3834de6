#include "commands.h"

#include "corechoice.h"
#include "dialogdriver.h"
#include "mainwindow.h"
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
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace IPGen {

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Tabs and line breaks inside a field would break the tab-separated output.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// Runs a core's dialog: with a screenshot file, saves a picture of the dialog
// and cancels it; otherwise the user decides. Exit 0 when it closed accepted.
template <typename Run>
int runDialog(const QString& screenshot, Run run)
{
    QString screenshotError;
    DialogDriver::Action grab;
    std::unique_ptr<Host::MessageBoxCatcher> catcher;
    if (!screenshot.isEmpty()) {
        // Nobody is there to answer a box.
        catcher.reset(new Host::MessageBoxCatcher);
        catcher->setObserver(printBox);
        grab = [&](IPCore::ModuleGenDialog* dialog) {
            showCorePage(dialog);
            screenshotError = saveScreenshot(dialog, screenshot);
            dialog->reject();
        };
    }
    DialogDriver driver(grab);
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

bool openProjectOption(const CommonOptions& options)
{
    return options.project.isEmpty() || Core::ProjectManager::openProject(options.project);
}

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

int runList(const CommonOptions& options)
{
    Host::PluginLoader loader;
    loader.loadDirectory(options.pluginDir);
    const QList<IPCore::BaseIPCore*> cores = loader.cores();
    for (IPCore::BaseIPCore* core : cores) {
        out() << field(core->id()) << '\t' << field(core->name()) << '\t'
              << field(core->version()) << '\t' << field(core->category().join(QLatin1Char('/')))
              << '\t' << field(core->summary()) << '\n';
    }
    out().flush();
    if (cores.isEmpty()) {
        Host::error(QStringLiteral("no IP core found in %1").arg(options.pluginDir));
        return ExitFailure;
    }
    return loader.errors().isEmpty() ? ExitOk : ExitFailure;
}

int runDevices(const CommonOptions&)
{
    const QList<DEV::DeviceArg> devices = DEV::DeviceLibrary::devices();
    if (devices.isEmpty()) {
        Host::error(QStringLiteral("the device catalogue is empty or unreadable: %1")
                        .arg(DEV::DeviceLibrary::loadError()));
        return ExitFailure;
    }
    for (const DEV::DeviceArg& d : devices)
        out() << d.id() << '\t' << d.device() << '\t' << d.blocks() << '\t' << d.family() << '\n';
    out().flush();
    return ExitOk;
}

} // namespace IPGen

namespace IPGen {

int runCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
              const QString& screenshot)
{
    const QString outputDir = dir.isEmpty() ? QDir::currentPath() : dir;
    const QFileInfo info(outputDir);
    if (!info.isDir()) {
        Host::error(QStringLiteral("--dir %1: not a directory").arg(QDir::toNativeSeparators(outputDir)));
        return ExitFailure;
    }
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    if (!device.isValid()) {
        Host::error(QStringLiteral("--device %1: not in the device catalogue (see 'ipgen devices')")
                        .arg(deviceId));
        return ExitFailure;
    }
    if (!openProjectOption(options))
        return ExitFailure;
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core)
        return ExitFailure;
    if (!core->supportsDevice(device)) {
        Host::error(QStringLiteral("%1 does not support %2 (family %3)")
                        .arg(core->name(), device.id(), device.family()));
        return ExitFailure;
    }
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    return runDialog(screenshot, [&] { core->create(path, device); });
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
    return runDialog(screenshot, [&] { core->open(info.absolutePath(), path); });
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
