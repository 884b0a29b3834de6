#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

namespace DEV { class DeviceArg; }

namespace IPCore {

// One IP core of a package: its catalogue texts, device support, and the
// entry points that create or re-open an instance.
class HOST_EXPORT BaseIPCore
{
public:
    virtual ~BaseIPCore();

    virtual void create(const QString& dir, const DEV::DeviceArg& device) = 0;
    virtual void open(const QString& dir, const QString& file) = 0;
    virtual bool init() = 0;
    virtual QString version() = 0;
    virtual QString id() = 0;
    virtual QString name() = 0;
    virtual QStringList category() = 0;
    virtual QString summary() = 0;
    virtual bool supportsDevice(const DEV::DeviceArg& device) = 0;
};

} // namespace IPCore
