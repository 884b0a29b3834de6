/*
 * Estimates the resources that one memory configuration takes on one or more devices. runEstimate
 * settles the devices, the project and the core; probe then opens the core's dialog, applies the
 * changes, reads the options back and rejects the dialog. The values read feed both the reported
 * configuration and the calSdp call for each supported device.
 */
#include "estimate.h"

#include "batchreport.h"
#include "dialogdriver.h"
#include "optionrules.h"
#include "scriptedchanges.h"

#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <cstdio>

namespace IPGen {

namespace {

// The configuration that the core's dialog holds once the changes are made:
// each option as the instance file would store it. Empty, after messages,
// when the changes are refused or no dialog was shown.
struct ProbedConfiguration {
    QMap<QString, QString> values;
    QStringList problems;
    bool shown = false;
};

// The work happens in the driver's callback while create() runs, so the catcher and the driver are
// set up before that call. The callback fills result by reference; if no dialog comes up, shown
// stays false and the rest stays empty.
ProbedConfiguration probe(IPCore::BaseIPCore* core, const DEV::DeviceArg& device,
                          const ScriptedChanges& changes, BatchReport& report)
{
    ProbedConfiguration result;
    Host::MessageBoxCatcher catcher;
    catcher.setObserver([&report](const Host::CaughtBox& box) { report.addBox(box); });
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        result.shown = true;
        const OptionRules rules = OptionRules::fromDialog(dialog);
        if (!rules.isValid()) {
            result.problems << rules.error();
        } else {
            // The changes are checked as a whole before any is applied: one problem leaves the
            // dialog untouched and values empty.
            result.problems = setProblems(changes, rules);
            if (result.problems.isEmpty()) {
                applyChanges(dialog, rules, changes);
                // Values are read back after the changes, so options that the changes do not name
                // are included as the dialog shows them.
                for (const OptionRule& rule : rules.rules())
                    result.values.insert(rule.key, OptionRules::shownValue(dialog, rule));
            }
        }
        dialog->reject();  // nothing is generated
    });
    core->create(QDir::currentPath(), device);
    return result;
}

// Gives true and false as booleans, decimal integers that fit 64 bits as numbers, and the rest as
// text: "16" becomes 16 and "007" becomes 7, while "0x10" and an empty value stay text.
QJsonValue jsonValue(const QString& text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return QJsonValue(text == QLatin1String("true"));
    bool number = false;
    const qint64 n = text.toLongLong(&number);
    return number ? QJsonValue(n) : QJsonValue(text);
}

// Keeps a value within one column of one output line by turning tabs and line breaks into spaces.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

int runEstimate(const CommonOptions& options, const QString& deviceId,
                const ScriptedChanges& changes, bool json)
{
    BatchReport report(QStringLiteral("estimate"), json);
    // Present from the start, so the early exits below also finish with a devices list; the
    // results replace it at the end.
    report.insert(QStringLiteral("devices"), QJsonArray());
    QList<DEV::DeviceArg> devices;
    if (deviceId.isEmpty()) {
        devices = DEV::DeviceLibrary::devices();
        if (devices.isEmpty()) {
            Host::error(QStringLiteral("the device catalogue is empty or unreadable: %1")
                            .arg(DEV::DeviceLibrary::loadError()));
            return report.finish(ExitFailure);
        }
    } else {
        const DEV::DeviceArg device = deviceOption(deviceId);
        if (!device.isValid())
            return report.finish(ExitFailure);
        devices << device;
    }
    if (!openProjectOption(options))
        return report.finish(ExitFailure);
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core)
        return report.finish(ExitFailure);

    // The dialog needs a device the core supports; its options do not depend on it.
    DEV::DeviceArg probeDevice;
    // Searches the whole catalogue, not just the requested devices: a requested device that the
    // core does not support still gets its own message in the loop below.
    for (const DEV::DeviceArg& d : DEV::DeviceLibrary::devices()) {
        if (core->supportsDevice(d)) {
            probeDevice = d;
            break;
        }
    }
    if (!probeDevice.isValid()) {
        Host::error(QStringLiteral("%1 supports no device of the catalogue").arg(core->name()));
        return report.finish(ExitFailure);
    }
    const ProbedConfiguration config = probe(core, probeDevice, changes, report);
    // Tested before the problems, because the problem list is also empty when no dialog appeared.
    if (!config.shown) {
        Host::error(QStringLiteral("the IP core %1 showed no dialog").arg(core->id()));
        return report.finish(ExitFailure);
    }
    // Each problem is printed before the summary, and the exit code is the usage one, since the
    // values given were at fault and not the run.
    if (!config.problems.isEmpty()) {
        for (const QString& p : config.problems)
            Host::error(p);
        Host::error(QStringLiteral("not estimated: the dialog would not take %1 of the --set "
                                   "values as written")
                        .arg(config.problems.size()));
        return report.finish(ExitUsage);
    }
    // As the instance file would hold it: the port of the memory file only with one.
    QJsonObject configuration;
    // With an empty memory file, both kMemoryFileKey and kDimensionMatchKey are left out of the
    // reported configuration.
    const bool memoryFile = !config.values.value(QLatin1String(kMemoryFileKey)).isEmpty();
    for (auto it = config.values.begin(); it != config.values.end(); ++it) {
        const bool withMemoryFile = it.key() == QLatin1String(kMemoryFileKey)
                                    || it.key() == QLatin1String(kDimensionMatchKey);
        if (memoryFile || !withMemoryFile)
            configuration.insert(it.key(), jsonValue(it.value()));
    }
    report.insert(QStringLiteral("configuration"), configuration);

    // The arguments of the dialog's own estimate: the four spin boxes, and
    // Pipeline for any read mode but the first.
    const int depthA = config.values.value(QStringLiteral("DEPTH_A")).toInt();
    const int widthA = config.values.value(QStringLiteral("WIDTH_A")).toInt();
    const int depthB = config.values.value(QStringLiteral("DEPTH_B")).toInt();
    const int widthB = config.values.value(QStringLiteral("WIDTH_B")).toInt();
    // toInt gives 0 for an absent key or text that is not a number, so those count as the first
    // mode: "0" gives false, "1" and "2" give true.
    const bool pipeline = config.values.value(QStringLiteral("READ")).toInt() != 0;

    QJsonArray results;
    int fitting = 0;
    for (const DEV::DeviceArg& d : devices) {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), d.id());
        entry.insert(QStringLiteral("device"), d.device());
        entry.insert(QStringLiteral("family"), d.family());
        // This text decides the outcome: while it is empty the device counts as fitting, and the
        // fits flag, the columns and the exit code all follow from that.
        QString message;
        IPCore::numRecord usage;
        if (!core->supportsDevice(d)) {
            message = QStringLiteral("%1 does not support this device").arg(core->name());
        } else {
            usage = IPCore::calSdp(d.device().toStdString(), depthA, widthA, depthB, widthB,
                                   pipeline, 0, false, false);
            if (usage.hasError)
                message = QString::fromStdString(usage.message);
        }
        entry.insert(QStringLiteral("fits"), message.isEmpty());
        // A fitting device gets six columns, identifier, family and four counts; any other gets
        // three, with the message last.
        QString line = field(d.id()) + QLatin1Char('\t') + field(d.family());
        if (message.isEmpty()) {
            ++fitting;
            QJsonObject figures;
            figures.insert(QStringLiteral("rSDP"), usage.rsdpCount);
            figures.insert(QStringLiteral("DFF"), usage.dffCount);
            figures.insert(QStringLiteral("LUT"), usage.lutCount);
            figures.insert(QStringLiteral("MUX"), usage.muxCount);
            entry.insert(QStringLiteral("usage"), figures);
            line += QStringLiteral("\t%1\t%2\t%3\t%4")
                        .arg(usage.rsdpCount)
                        .arg(usage.dffCount)
                        .arg(usage.lutCount)
                        .arg(usage.muxCount);
        } else {
            entry.insert(QStringLiteral("message"), message);
            line += QLatin1Char('\t') + field(message);
        }
        results.append(entry);
        if (!json)
            std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    }
    // Standard output may be buffered, so the rows are pushed out before the message that can
    // follow.
    std::fflush(stdout);
    report.insert(QStringLiteral("devices"), results);
    // One fitting device is enough for success: one out of three still exits with ExitOk.
    if (fitting == 0) {
        // The list cannot be empty here, since an empty catalogue has already returned, so first()
        // is valid.
        Host::error(devices.size() == 1
                        ? QStringLiteral("the memory does not fit %1").arg(devices.first().id())
                        : QStringLiteral("the memory fits none of the devices"));
        return report.finish(ExitFailure);
    }
    return report.finish(ExitOk);
}

} // namespace IPGen
