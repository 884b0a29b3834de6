#include "commands.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QTextStream>

#include <cstdio>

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

} // namespace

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
