// The smallest plug-in the host accepts that does the same reading as the
// rSDP plug-in: the same two entry points, a package and one core whose texts
// come from the same catalogue file (rsdp.ipspec, copied beside this
// library), read and checked the same way; no dialog, no generation. The
// baseline of bench_pluginload.

#include "host/pluginexport.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/ippackage.h"

#include <QMap>
#include <QVariant>

namespace {

class MinimalCore : public IPCore::BaseIPCore
{
public:
    explicit MinimalCore(const QString& packageDir) : m_packageDir(packageDir) {}

    void create(const QString&, const DEV::DeviceArg&) override {}
    void open(const QString&, const QString&) override {}
    bool init() override
    {
        m_info = IPCore::processIPInfoSpec(m_packageDir + QLatin1String("/rsdp.ipspec"));
        return IPCore::checkCommonInfo(m_info);
    }
    QString version() override { return text("ipcore.version"); }
    QString id() override { return text("ipcore.id"); }
    QString name() override { return text("ipcore.name"); }
    QStringList category() override
    {
        return m_info.value(QStringLiteral("ipcore.category")).toStringList();
    }
    QString summary() override { return text("ipcore.doc.summary"); }
    bool supportsDevice(const DEV::DeviceArg&) override { return true; }

private:
    QString text(const char* key) const { return m_info.value(QLatin1String(key)).toString(); }

    QString m_packageDir;
    QMap<QString, QVariant> m_info;
};

} // namespace

class MinimalPackage : public IPCore::IPPackage
{
    Q_OBJECT
    Q_INTERFACES(IPCore::IPPackage)
public:
    QList<IPCore::BaseIPCore*> createCores() override
    {
        auto* core = new MinimalCore(packageDir);
        if (core->init())
            return {core};
        delete core;
        return {};
    }
};

IPGEN_EXPORT_PLUGIN(MinimalPackage)

#include "minimalplugin.moc"
