/*
 * Finds out which keys --set accepts by opening the core's own dialog and asking it, since the
 * keys depend on the core. The dialog is opened through the core's create() in a temporary
 * directory, read by a callback and then rejected. The help sentence is built from the keys and
 * defaults collected this way.
 */
#include "corekeys.h"

#include "commandline.h"
#include "commonoptions.h"
#include "dialogdriver.h"
#include "optionrules.h"
#include "settingsroundtrip.h"

#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QTemporaryDir>

namespace IPGen {

// coreId and why must point to strings; only defaults may be null. coreId is written as soon as a
// core is loaded, even if a later step fails, and setKeysText() relies on that to tell a missing
// core from one without keys.
QStringList coreOptionKeys(const Invocation& inv, QString* coreId, QString* why,
                           QMap<QString, QString>* defaults)
{
    CommonOptions options;
    options.pluginDir =
        inv.pluginDir.isEmpty() ? Host::PluginLoader::defaultPluginDir() : inv.pluginDir;
    options.coreId = inv.coreId;
    Host::PluginLoader loader;
    IPCore::BaseIPCore* core = loadCore(loader, options, QString());
    if (!core) {
        *why = QStringLiteral("no IP core could be loaded");
        return QStringList();
    }
    *coreId = core->id();
    DEV::DeviceArg device;
    // Takes the first device in catalogue order that the core supports. If there is none, the
    // default-constructed device stays invalid.
    for (const DEV::DeviceArg& d : DEV::DeviceLibrary::devices()) {
        if (core->supportsDevice(d)) {
            device = d;
            break;
        }
    }
    if (!device.isValid()) {
        *why = QStringLiteral("%1 supports no device of the catalogue").arg(core->id());
        return QStringList();
    }
    QStringList keys;
    bool shown = false;
    QTemporaryDir scratch;
    Host::MessageBoxCatcher catcher;  // its boxes are answered and not shown
    // The callback fills the locals captured by reference, so they must be declared before the
    // driver and outlive create().
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        shown = true;
        keys = OptionRules::fromDialog(dialog).keys();
        const SavedConfig saved = dryConfirm(dialog);
        if (defaults)
            *defaults = saved.options;
        // Keys from the marked widgets come first; saved keys not among them are appended, so no
        // key is listed twice.
        for (auto it = saved.options.cbegin(); it != saved.options.cend(); ++it)
            if (!keys.contains(it.key()))
                keys << it.key();
        dialog->reject();
    });
    core->create(scratch.path(), device);
    if (!shown)
        *why = QStringLiteral("%1 showed no dialog").arg(core->id());
    return keys;
}

QString setKeysText(const Invocation& invocation, bool* coreMissing)
{
    QString id;
    QString why;
    QMap<QString, QString> defaults;
    const QStringList keys = coreOptionKeys(invocation, &id, &why, &defaults);
    // Only a core named with --core counts as missing; failing to load the default core does not.
    if (coreMissing)
        *coreMissing = id.isEmpty() && !invocation.coreId.isEmpty();
    if (keys.isEmpty())
        return QStringLiteral("Keys of --set: those of the core's dialog (%1).").arg(why);
    QStringList values;
    // A key without a saved default is listed among the keys but not here: with keys A, B, C and
    // defaults for A and C, the second sentence names two values.
    for (const QString& key : keys)
        if (defaults.contains(key))
            values << QStringLiteral("%1=%2").arg(key, defaults.value(key));
    return QStringLiteral("Keys of --set: %1 (the options of %2's dialog; another core's with "
                          "--core ID).\nIts defaults: %3.")
        .arg(keys.join(QStringLiteral(", ")), id, values.join(QStringLiteral(", ")));
}

} // namespace IPGen
