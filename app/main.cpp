// ipgen: the IP core generator. Without a command it opens the main window;
// the commands serve scripts and continuous integration.

#include "commands.h"

#include "host/pluginloader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

const char* const kCommands[] = {"list", "devices"};

// The first argument that is not an option (or an option's value) names the command.
QString commandOf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--plugins") || a == QLatin1String("--project")
            || a == QLatin1String("--dir") || a == QLatin1String("--device")) {
            ++i;
            continue;
        }
        if (!a.startsWith(QLatin1Char('-')))
            return a;
    }
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    const QString command = commandOf(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (command == QLatin1String("list") || command == QLatin1String("devices"))
        app.reset(new QCoreApplication(argc, argv));
    else
        app.reset(new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RSDP_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("RSDP"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "IP core generator.\n\nCommands:\n"
        "  list       the IP cores of the loaded plug-ins\n"
        "  devices    the device catalogue"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption pluginsOpt(QStringLiteral("plugins"),
                                  QStringLiteral("Load plug-ins from <dir>."), QStringLiteral("dir"));
    parser.addOption(pluginsOpt);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list or devices"));
    parser.process(*app);

    IPGen::CommonOptions options;
    options.pluginDir = parser.isSet(pluginsOpt) ? parser.value(pluginsOpt)
                                                 : Host::PluginLoader::defaultPluginDir();

    const QStringList args = parser.positionalArguments();
    if (command == QLatin1String("list") && args.size() == 1)
        return IPGen::runList(options);
    if (command == QLatin1String("devices") && args.size() == 1)
        return IPGen::runDevices(options);
    std::fprintf(stderr, "ipgen: unknown command or extra arguments: %s\n",
                 args.join(QLatin1Char(' ')).toLocal8Bit().constData());
    std::fprintf(stderr, "%s", parser.helpText().toLocal8Bit().constData());
    return IPGen::ExitUsage;
}
