/*
 * Prints the loaded IP cores or the device catalogue, as tab-separated lines or as a JSON list
 * handed to the recorder. Both commands take the same path: a renderer made from the json flag, a
 * recorder built on it, a loop that either appends an object or writes a line, then a flush and
 * finish(), whose result is the exit code.
 */
#include "catalogcommands.h"

#include "commonoptions.h"
#include "operationrecorder.h"
#include "reportrendering.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

namespace IPGen {

namespace {

QTextStream& out()
{
    // Made on first use and shared by both commands. It buffers, hence the flush before each
    // report is finished.
    static QTextStream stream(stdout);
    return stream;
}

// Tabs and line breaks inside a field would break the tab-separated output.
QString field(QString text)
{
    // One space per character keeps the length: a carriage return and line feed become two spaces.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

int runList(const CommonOptions& options, bool json)
{
    // Declared before the recorder built on it, so it is destroyed after it.
    CommandLineRenderer renderer(json);
    OperationRecorder report(QStringLiteral("list"), renderer);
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
    // The empty list is already in the report here, so a failed run still hands over its "cores"
    // entry.
    if (cores.isEmpty()) {
        Host::error(QStringLiteral("no IP core found in %1").arg(options.pluginDir));
        return report.finish(ExitFailure);
    }
    // A plug-in that failed to load fails the run even though the cores that did load have been
    // listed.
    return report.finish(loader.errors().isEmpty() ? ExitOk : ExitFailure);
}

int runDevices(const CommonOptions&, bool json)
{
    CommandLineRenderer renderer(json);
    OperationRecorder report(QStringLiteral("devices"), renderer);
    const QList<DEV::DeviceArg> devices = DEV::DeviceLibrary::devices();
    QJsonArray list;
    // Inserted while empty so that the early return below also reports "devices"; the filled list
    // follows under the same key.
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

} // namespace IPGen
