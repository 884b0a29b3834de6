// Catalogues: any bytes as the core's "rsdp.ipspec", read by Ram_RSDP::init
// through the host's processIPInfoSpec and checkCommonInfo, then every
// question the host asks a core; the same bytes as the device catalogue.

#include "fuzzcheck.h"
#include "qtfuzzsupport.h"

#include "devicecatalogue.h"
#include "ram_rsdp.h"

#include "dev/devicearg.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::writeInput(QStringLiteral("rsdp.ipspec"), data, size);
    ModRsdp::Ram_RSDP core(FuzzSupport::scratchDir()->path());
    if (core.init()) {
        // A catalogue that the host accepts gives the core a usable face.
        FUZZ_CHECK(!core.id().trimmed().isEmpty());
        FUZZ_CHECK(!core.name().trimmed().isEmpty());
        FUZZ_CHECK(!core.category().join(QString()).trimmed().isEmpty());
        core.version();
        core.summary();
        for (const DEV::DeviceArg& device : DEV::DeviceLibrary::devices())
            core.supportsDevice(device);
        core.supportsDevice(DEV::DeviceArg());
    }

    const QByteArray json(reinterpret_cast<const char*>(data), int(size));
    const Host::DeviceCatalogue catalogue = Host::parseDeviceCatalogue(json, QStringLiteral("fuzz.json"));
    if (!catalogue.error.isEmpty()) {
        FUZZ_CHECK(catalogue.error.startsWith(QLatin1String("fuzz.json")));
        FUZZ_CHECK(catalogue.families.empty() && catalogue.devices.empty());
    }
    for (const rsdp::Device& d : catalogue.devices) {
        const rsdp::DeviceFamily* family = catalogue.findFamily(QString::fromStdString(d.family));
        FUZZ_CHECK(family != nullptr);
        FUZZ_CHECK(catalogue.findDevice(QString::fromStdString(d.id)) != nullptr);
    }
    return 0;
}
