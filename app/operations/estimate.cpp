#include "estimate.h"

#include "operationrecorder.h"
#include "dialogdriver.h"
#include "optionrules.h"
#include "settingsroundtrip.h"
#include "scriptedchanges.h"

#include "dev/devicearg.h"
#include "host/estimaterecorder.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>


namespace IPGen {

namespace {

// One device's estimate as the core's dialog made it.
struct DeviceEstimate {
    bool hasRecord = false;
    IPCore::numRecord usage;
    QString message;  // empty: it fits
};

// What the core's dialog makes of the configuration: the configuration it
// would save, and its estimate on each device it supports.
struct Probe {
    bool shown = false;
    QStringList problems;              // refused --set values
    QString failure;                   // the dialog did not take the settings
    QMap<QString, QString> values;     // as the instance file would hold them
    QList<DeviceEstimate> estimates;   // one per device, in order
};

// Sets the dialog's target device as an instance file names it.
void setDevice(IPCore::ModuleGenDialog* dialog, const QString& scratch, const QString& id)
{
    QSettings settings(scratch + QStringLiteral("/device.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("target_device"), id);
    dialog->setDevice(settings);
}

Probe probe(IPCore::BaseIPCore* core, const DEV::DeviceArg& first,
            const QList<DEV::DeviceArg>& devices, const ScriptedChanges& changes,
            OperationRecorder& report)
{
    Probe result;
    QTemporaryDir scratch;
    Host::MessageBoxCatcher catcher;
    // The dialog's boxes while it estimates are the messages of the devices.
    bool quiet = false;
    QString lastBox;
    catcher.setObserver([&](const Host::CaughtBox& box) {
        if (quiet)
            lastBox = box.text;
        else
            report.addBox(box);
    });
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        result.shown = true;
        const OptionRules rules = OptionRules::fromDialog(dialog);
        result.problems = setProblems(changes, rules);
        if (result.problems.isEmpty()) {
            quiet = true;
            const SetRoundTrip trip = applySets(dialog, changes, rules, nullptr);
            result.problems = trip.problems;
            result.failure = trip.failure;
            result.values = trip.settings;
        }
        if (!result.problems.isEmpty() || !result.failure.isEmpty()) {
            dialog->reject();
            return;
        }
        bool haveValues = false;
        for (const DEV::DeviceArg& d : devices) {
            DeviceEstimate e;
            if (!core->supportsDevice(d)) {
                e.message = QStringLiteral("%1 does not support this device").arg(core->name());
                result.estimates << e;
                continue;
            }
            setDevice(dialog, scratch.path(), d.id());
            Host::EstimateRecorder recorder;
            lastBox.clear();
            const SavedConfig kept = dryConfirm(dialog);
            if (kept.saved && !haveValues) {
                result.values = kept.options;
                haveValues = true;
            }
            e.hasRecord = recorder.hasRecord();
            e.usage = recorder.last();
            if (e.hasRecord && e.usage.hasError)
                e.message = QString::fromStdString(e.usage.message);
            else if (!kept.saved)
                e.message = lastBox.isEmpty()
                                ? QStringLiteral("the dialog did not accept the configuration")
                                : lastBox;
            else if (!e.hasRecord)
                e.message = QStringLiteral("the IP core %1 reports no resource usage")
                                .arg(core->id());
            result.estimates << e;
        }
        quiet = false;
        dialog->reject();  // nothing is generated
    });
    core->create(scratch.isValid() ? scratch.path() : QDir::currentPath(), first);
    return result;
}

QJsonValue jsonValue(const QString& text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return QJsonValue(text == QLatin1String("true"));
    bool number = false;
    const qint64 n = text.toLongLong(&number);
    return number ? QJsonValue(n) : QJsonValue(text);
}

} // namespace

int runEstimate(const CommonOptions& options, const QString& deviceId,
                const ScriptedChanges& changes, OperationObserver& observer)
{
    OperationRecorder report(QStringLiteral("estimate"), observer);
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
    const Probe config = probe(core, probeDevice, devices, changes, report);
    if (!config.shown) {
        Host::error(QStringLiteral("the IP core %1 showed no dialog").arg(core->id()));
        return report.finish(ExitFailure);
    }
    if (!config.problems.isEmpty()) {
        for (const QString& p : config.problems)
            Host::error(p);
        Host::error(QStringLiteral("not estimated: the dialog would not take %1 of the --set "
                                   "values as written")
                        .arg(config.problems.size()));
        return report.finish(ExitUsage);
    }
    if (!config.failure.isEmpty()) {
        Host::error(QStringLiteral("not estimated: %1").arg(config.failure));
        return report.finish(ExitFailure);
    }
    QJsonObject configuration;
    for (auto it = config.values.begin(); it != config.values.end(); ++it)
        configuration.insert(it.key(), jsonValue(it.value()));
    report.insert(QStringLiteral("configuration"), configuration);

    QJsonArray results;
    int fitting = 0;
    for (int i = 0; i < devices.size(); ++i) {
        const DEV::DeviceArg& d = devices.at(i);
        const DeviceEstimate& e = config.estimates.at(i);
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), d.id());
        entry.insert(QStringLiteral("device"), d.device());
        entry.insert(QStringLiteral("family"), d.family());
        entry.insert(QStringLiteral("fits"), e.message.isEmpty());
        if (e.message.isEmpty()) {
            ++fitting;
            QJsonObject figures;
            figures.insert(QStringLiteral("rSDP"), e.usage.rsdpCount);
            figures.insert(QStringLiteral("DFF"), e.usage.dffCount);
            figures.insert(QStringLiteral("LUT"), e.usage.lutCount);
            figures.insert(QStringLiteral("MUX"), e.usage.muxCount);
            entry.insert(QStringLiteral("usage"), figures);
        } else {
            entry.insert(QStringLiteral("message"), e.message);
        }
        results.append(entry);
    }
    report.insert(QStringLiteral("devices"), results);
    if (fitting == 0) {
        Host::error(devices.size() == 1
                        ? QStringLiteral("the memory does not fit %1").arg(devices.first().id())
                        : QStringLiteral("the memory fits none of the devices"));
        return report.finish(ExitFailure);
    }
    return report.finish(ExitOk);
}

} // namespace IPGen
