#pragma once

#include "dev/devicearg.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace IPCore { class BaseIPCore; }

namespace IPGen {

// The target device, chosen from the device catalogue, with a note that says
// whether the selected IP core supports it.
class DeviceChooser : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceChooser(QWidget* parent = nullptr);

    DEV::DeviceArg currentDevice() const;
    // False when the catalogue has no device with this identifier.
    bool selectDevice(const QString& id);

    // The core whose support the note shows; null: none selected.
    void setCore(IPCore::BaseIPCore* core);
    // True when a core and a device are selected and the core supports it.
    bool isSupported() const { return m_supported; }
    QString supportText() const;

signals:
    void currentDeviceChanged(const DEV::DeviceArg& device);

private:
    void showSupport();

    QComboBox* m_combo;
    QLabel* m_support;
    QList<DEV::DeviceArg> m_devices;
    IPCore::BaseIPCore* m_core = nullptr;
    bool m_supported = false;
};

} // namespace IPGen
