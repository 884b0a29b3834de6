#pragma once

#include "ipcore/baseipcore.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace ModRsdp {

// The semi-dual-port RAM core: its catalogue (rsdp.ipspec beside the plug-in)
// and the configuration dialog for new and existing instances.
class Ram_RSDP : public IPCore::BaseIPCore
{
public:
    explicit Ram_RSDP(const QString& packageDir);
    ~Ram_RSDP() override;

    void create(const QString& dir, const DEV::DeviceArg& device) override;
    void open(const QString& dir, const QString& file) override;
    bool init() override;
    QString version() override;
    QString id() override;
    QString name() override;
    QStringList category() override;
    QString summary() override;
    bool supportsDevice(const DEV::DeviceArg& device) override;

private:
    QMap<QString, QVariant> info;
    QString packageDir;
};

} // namespace ModRsdp
