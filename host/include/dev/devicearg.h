#pragma once

#include "host/host_global.h"

#include <QList>
#include <QString>

namespace DEV {

// A target device of the device catalogue. A default-constructed DeviceArg
// names no device (isValid() is false).
class HOST_EXPORT DeviceArg
{
public:
    DeviceArg();
    DeviceArg(const QString& id, const QString& device, const QString& family, qint64 blocks);

    QString id() const;      // full part identifier, e.g. "MX40-CS256-C6"
    QString device() const;  // device name for the estimator, e.g. "MX40"
    QString family() const;  // device family
    qint64 blocks() const;   // rSDP blocks on the device
    bool isValid() const;

    bool operator==(const DeviceArg& other) const { return m_id == other.m_id; }

private:
    QString m_id;
    QString m_device;
    QString m_family;
    qint64 m_blocks = 0;
};

// The device catalogue shipped with the host, read once on first use.
class HOST_EXPORT DeviceLibrary
{
public:
    static QList<DeviceArg> devices();
    // The device with this identifier or device name; invalid when unknown.
    static DeviceArg find(const QString& idOrName);
    // Where the catalogue was read from and why it failed; empty when it loaded.
    static QString loadError();
};

} // namespace DEV
