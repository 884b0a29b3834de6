/*
 * Presents the metadata read from rsdp.ipspec as an IP core and runs the configuration dialog for
 * it. init() has to succeed first, because it fills the map that the getters, the device check and
 * both dialogs read. create() and open() run the dialog modally and do not report how it ended.
 */
#include "ram_rsdp.h"

#include "ram_rsdp_dialog.h"

#include "core/viewmanager.h"
#include "dev/devicearg.h"
#include "ipcore/ipcorefunctions.h"

namespace ModRsdp {

Ram_RSDP::Ram_RSDP(const QString& packageDir) : packageDir(packageDir) {}

// Members go in reverse order of declaration: packageDir, then info.
Ram_RSDP::~Ram_RSDP() = default;

void Ram_RSDP::create(const QString& dir, const DEV::DeviceArg& device)
{
    QWidget* parent = Core::ViewManager::dialogParent();
    Ram_Rsdp_Dialog dialog(info, parent);
    dialog.setCreating(dir, device);
    dialog.exec();
}

void Ram_RSDP::open(const QString& dir, const QString& file)
{
    QWidget* parent = Core::ViewManager::dialogParent();
    Ram_Rsdp_Dialog dialog(info, parent);
    // A file that setOpening() refuses ends the call here, without a dialog being run.
    if (dialog.setOpening(dir, file))
        dialog.exec();
}

bool Ram_RSDP::init()
{
    const QString path = packageDir + QLatin1String("/rsdp.ipspec");
    info = IPCore::processIPInfoSpec(path);
    if (!IPCore::checkCommonInfo(info))
        return false;
    // Stores the version back as a plain string; a missing entry becomes an empty one.
    info.insert(QStringLiteral("ipcore.version"), QVariant(version()));
    return true;
}

QString Ram_RSDP::version()
{
    return info.value(QStringLiteral("ipcore.version")).toString();
}

QString Ram_RSDP::id()
{
    return info.value(QStringLiteral("ipcore.id")).toString();
}

QString Ram_RSDP::name()
{
    return info.value(QStringLiteral("ipcore.name")).toString();
}

QStringList Ram_RSDP::category()
{
    return info.value(QStringLiteral("ipcore.category")).toStringList();
}

QString Ram_RSDP::summary()
{
    return info.value(QStringLiteral("ipcore.doc.summary")).toString();
}

bool Ram_RSDP::supportsDevice(const DEV::DeviceArg& device)
{
    const QStringList supported = info.value(QStringLiteral("ipcore.device.supported")).toStringList();
    const QStringList unsupported =
        info.value(QStringLiteral("ipcore.device.unsupported")).toStringList();
    // The unsupported list goes first. Both are string lists, so swapping them would still
    // compile.
    return IPCore::isSupported(device, unsupported, supported);
}

} // namespace ModRsdp
