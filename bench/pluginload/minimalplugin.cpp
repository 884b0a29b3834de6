// The smallest plug-in the host accepts: the same two entry points as the
// rSDP plug-in, a package and one core with fixed texts, no catalogue file.
// The baseline of bench_pluginload.

#include "host/pluginexport.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ippackage.h"

namespace {

class MinimalCore : public IPCore::BaseIPCore
{
public:
    void create(const QString&, const DEV::DeviceArg&) override {}
    void open(const QString&, const QString&) override {}
    bool init() override { return true; }
    QString version() override { return QStringLiteral("1.0"); }
    QString id() override { return QStringLiteral("MINIMAL"); }
    QString name() override { return QStringLiteral("minimal"); }
    QStringList category() override { return {QStringLiteral("Memory")}; }
    QString summary() override { return QString(); }
    bool supportsDevice(const DEV::DeviceArg&) override { return true; }
};

} // namespace

class MinimalPackage : public IPCore::IPPackage
{
    Q_OBJECT
    Q_INTERFACES(IPCore::IPPackage)
public:
    QList<IPCore::BaseIPCore*> createCores() override { return {new MinimalCore}; }
};

IPGEN_EXPORT_PLUGIN(MinimalPackage)

#include "minimalplugin.moc"
