// ipgen: the IP core generator. Without a command it opens the main window;
// the commands serve scripts and continuous integration.

#include "batchrendering.h"
#include "operationrecorder.h"
#include "reportrendering.h"
#include "commandline.h"
#include "commonoptions.h"
#include "corekeys.h"
#include "dispatch.h"

#include <QApplication>
#include <QJsonObject>

#include <csignal>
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

// A display that someone looks at: not one of Qt's platforms that draw nowhere.
bool haveVisibleDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return haveDisplay() && !platform.startsWith("offscreen") && !platform.startsWith("minimal");
}

// A wrong command line: the message, and with --json a document saying so.
int usageError(const IPGen::Invocation& inv)
{
    using namespace IPGen;
    printText(stderr, QStringLiteral("ipgen: %1\nTry 'ipgen --help'.\n").arg(inv.error));
    if (inv.json) {
        CommandLineRenderer renderer(true);
        OperationRecorder report(commandName(inv.command), renderer);
        report.addUsageError(inv.error);
        return report.finish(ExitUsage);
    }
    return ExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace IPGen;

    // A file that grows past the size limit (ulimit -f) or a reader that went
    // away (ipgen ... | head -1) makes write() fail with EFBIG or EPIPE, which
    // the writers report, instead of killing the process midway.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    // The kind of application follows from the command, so the command line
    // is read once before the application exists...
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const Invocation first = parseCommandLine(rawArguments);
    const bool display = haveDisplay();
    const bool visible = haveVisibleDisplay();
    bool widgets = needsWidgets(first);
    if (widgets && runsScripted(first, visible)) {
        renderNothingInBatch();  // batch work: nothing drawn, never a window on screen
        quietOffscreenNotes();
    } else if (widgets && !display) {
        if (!first.error.isEmpty()) {
            widgets = false;  // a wrong command line is reported without a display
        } else {
            printText(stderr,
                      QStringLiteral("ipgen: no display (neither DISPLAY nor WAYLAND_DISPLAY is "
                                     "set).\nRun it on a desktop, set QT_QPA_PLATFORM=offscreen, "
                                     "or use a command that needs none: list, devices, create, "
                                     "regenerate, estimate.\n"));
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
    if (!inv.error.isEmpty())
        return usageError(inv);
    if (inv.showHelp) {
        const bool sets = needsWidgets(inv);
        bool coreMissing = false;
        printText(stdout, helpText(inv.command, sets ? setKeysText(inv, &coreMissing) : QString()));
        return coreMissing ? ExitUsage : ExitOk;
    }
    if (inv.showVersion) {
        if (inv.json) {
            QJsonObject document;
            document.insert(QStringLiteral("name"), QStringLiteral("ipgen"));
            document.insert(QStringLiteral("version"), QCoreApplication::applicationVersion());
            document.insert(QStringLiteral("qt"), QLatin1String(qVersion()));
            stampDocument(document, QStringLiteral("version"));
            printJson(document);
            return ExitOk;
        }
        printText(stdout, QStringLiteral("ipgen %1\n").arg(QCoreApplication::applicationVersion()));
        return ExitOk;
    }
    return runInvocation(inv, visible);
}
