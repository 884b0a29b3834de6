#pragma once

#include "model/blockmodel.h"

#include <QString>

#include <vector>

namespace Host {

// The device catalogue as the engine sees it, read once from the JSON file
// that ships with the host.
struct DeviceCatalogue {
    std::vector<rsdp::DeviceFamily> families;
    std::vector<rsdp::Device> devices;
    QString error; // empty when the catalogue loaded

    const rsdp::Device* findDevice(const QString& idOrName) const;
    const rsdp::DeviceFamily* findFamily(const QString& name) const;
};

// The host's catalogue (read from ":/ipgen/devices.json" on first use).
const DeviceCatalogue& deviceCatalogue();

// Parses catalogue JSON; `source` names the file in messages.
DeviceCatalogue parseDeviceCatalogue(const QByteArray& json, const QString& source);

} // namespace Host
