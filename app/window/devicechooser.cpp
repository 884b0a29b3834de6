/*
 * Offers the devices of the device library in a combo box and keeps a note below it on whether the
 * selected core supports the chosen one. Entry i of the box stands for m_devices at i, so both
 * must keep the same order. A change of device or of core leads to showSupport, which works out
 * m_supported and the note together.
 */
#include "devicechooser.h"

#include "ipcore/baseipcore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace IPGen {

DeviceChooser::DeviceChooser(QWidget* parent)
    : QWidget(parent), m_combo(new QComboBox(this)), m_support(new QLabel(this)),
      m_devices(DEV::DeviceLibrary::devices())
{
    setObjectName(QStringLiteral("deviceChooser"));
    m_combo->setObjectName(QStringLiteral("deviceCombo"));
    // Long entries must not widen the whole catalogue panel.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(24);
    m_support->setObjectName(QStringLiteral("supportLabel"));
    m_support->setWordWrap(true);
    for (const DEV::DeviceArg& d : m_devices) {
        // The device name is mostly the start of the identifier; shown only when not.
        QStringList details;
        // For an identifier "AB12-C" with device "AB12" and family "F", the entry reads "AB12-C
        // (F, ...)"; the device is added only if the identifier starts differently.
        if (!d.id().startsWith(d.device()))
            details << d.device();
        details << d.family();
        if (d.blocks() > 0)
            details << tr("%1 rSDP blocks").arg(d.blocks());
        else
            details << tr("no rSDP blocks");
        // The identifier is also stored as the entry's data, which selectDevice searches, so the
        // visible text can change freely.
        m_combo->addItem(QStringLiteral("%1 (%2)").arg(d.id(), details.join(QStringLiteral(", "))),
                         d.id());
    }
    if (m_devices.isEmpty()) {
        // This entry has no device behind it: index 0 is then outside the empty m_devices, and
        // currentDevice returns a default DeviceArg.
        m_combo->addItem(tr("(the device catalogue is empty)"));
        m_combo->setEnabled(false);
        m_combo->setToolTip(DEV::DeviceLibrary::loadError());
    }

    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    layout->addRow(tr("Target device:"), m_combo);
    layout->addRow(QString(), m_support);

    // Connected after the box is filled, so filling it emits nothing; the first note is set by the
    // direct call below. On a change the note comes before the signal, so a receiver that asks
    // isSupported gets the new answer.
    connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        showSupport();
        emit currentDeviceChanged(currentDevice());
    });
    showSupport();
}

DEV::DeviceArg DeviceChooser::currentDevice() const
{
    const int index = m_combo->currentIndex();
    return index >= 0 && index < m_devices.size() ? m_devices.at(index) : DEV::DeviceArg();
}

bool DeviceChooser::selectDevice(const QString& id)
{
    const int index = m_combo->findData(id);
    if (index < 0)
        return false;
    // Selecting the device that is already current emits no signal, but still returns true.
    m_combo->setCurrentIndex(index);
    return true;
}

// The pointer is kept, not owned; set it to null before the core goes away.
void DeviceChooser::setCore(IPCore::BaseIPCore* core)
{
    m_core = core;
    showSupport();
}

QString DeviceChooser::supportText() const
{
    return m_support->text();
}

void DeviceChooser::showSupport()
{
    const DEV::DeviceArg device = currentDevice();
    // The order of the tests matters: a null core is never called, nor is a core asked about an
    // invalid device.
    m_supported = m_core && device.isValid() && m_core->supportsDevice(device);
    QString text;
    const char* colour = "#606060";
    if (!m_core) {
        text = tr("Select an IP core to see whether it supports the device.");
    } else if (!device.isValid()) {
        text = tr("No device selected.");
    } else if (m_supported) {
        text = tr("%1 supports %2.").arg(m_core->name(), device.id());
        colour = "#1a7f37";
    } else {
        text = tr("%1 does not support %2 (family %3).")
                   .arg(m_core->name(), device.id(), device.family());
        colour = "#c00000";
    }
    m_support->setText(text);
    m_support->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

} // namespace IPGen
