// ipgen: the IP core generator. Without a command it opens the main window;
// the commands serve scripts and continuous integration.

#include "batchrendering.h"
#include "commandline.h"
#include "commands.h"
#include "regenerate.h"

#include "host/pluginloader.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

void printText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
           || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    using namespace IPGen;

    // The kind of application follows from the command, so the command line
    // is read once before the application exists...
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const Invocation first = parseCommandLine(rawArguments);
    bool widgets = needsWidgets(first);
    if (widgets && first.command == Command::Regenerate) {
        renderNothingInBatch();  // batch work: nothing drawn, never a window on screen
        quietOffscreenNotes();
    }
    if (widgets && !haveDisplay()) {
        if (!first.error.isEmpty()) {
            widgets = false;  // a wrong command line is reported without a display
        } else {
            printText(stderr,
                      QStringLiteral("ipgen: no display (neither DISPLAY nor WAYLAND_DISPLAY is "
                                     "set).\nRun it on a desktop, set QT_QPA_PLATFORM=offscreen, "
                                     "or use a command that needs none: list, devices, "
                                     "regenerate.\n"));
            return ExitFailure;
        }
    }

    std::unique_ptr<QCoreApplication> app(widgets ? new QApplication(argc, argv)
                                                  : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RSDP_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("RSDP"));

    // ...and once more without the options that Qt took for itself.
    const Invocation inv = parseCommandLine(QCoreApplication::arguments());
    if (!inv.error.isEmpty()) {
        printText(stderr, QStringLiteral("ipgen: %1\nTry 'ipgen --help'.\n").arg(inv.error));
        return ExitUsage;
    }
    if (inv.showHelp) {
        printText(stdout, helpText());
        return ExitOk;
    }
    if (inv.showVersion) {
        printText(stdout, QStringLiteral("ipgen %1\n").arg(QCoreApplication::applicationVersion()));
        return ExitOk;
    }

    CommonOptions options;
    options.pluginDir =
        inv.pluginDir.isEmpty() ? Host::PluginLoader::defaultPluginDir() : inv.pluginDir;
    options.project = inv.project;
    options.coreId = inv.coreId;

    switch (inv.command) {
    case Command::Window:
        return runWindow(options, inv.screenshot);
    case Command::List:
        return openProjectOption(options) ? runList(options) : int(ExitFailure);
    case Command::Devices:
        return openProjectOption(options) ? runDevices(options) : int(ExitFailure);
    case Command::Create:
        return runCreate(options, inv.dir, inv.device, inv.screenshot);
    case Command::Open:
        return runOpen(options, inv.file, inv.screenshot);
    case Command::Regenerate:
        return runRegenerate(options, inv.file, inv.force);
    }
    return ExitUsage;
}
