// IPCore::calSdp: the host's resource estimator for the rSDP core, an adapter
// from the device catalogue to the engine's tiling model (estimate/estimate.h).
//
// Arguments 7 to 9 (an int and two bools) are reserved: callers pass 0, false,
// false, and any other value gives an error record, so that a later meaning
// cannot be mistaken for today's estimate.

#include "host/estimatorhook.h"
#include "host/estimaterecorder.h"
#include "ipcore/ipcorefunctions.h"

#include "devicecatalogue.h"
#include "estimate/estimate.h"

#include <QMutex>
#include <QMutexLocker>

#include <climits>
#include <utility>

namespace Host {

namespace {

QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

CalSdpHook& currentHook()
{
    static CalSdpHook hook;
    return hook;
}

int clampToInt(std::int64_t value, bool& clamped)
{
    if (value > INT_MAX) {
        clamped = true;
        return INT_MAX;
    }
    return int(value);
}

IPCore::numRecord failure(const std::string& message)
{
    IPCore::numRecord r;
    r.hasError = 1;
    r.message = message;
    return r;
}

const char* boolText(bool b) { return b ? "true" : "false"; }

// The engine's estimate as the host's record: counts beyond INT_MAX are shown
// as INT_MAX, with the true figures in the message.
IPCore::numRecord toRecord(const rsdp::Estimate& e)
{
    IPCore::numRecord r;
    bool clamped = false;
    r.rsdpCount = clampToInt(e.blocks, clamped);
    r.dffCount = clampToInt(e.dff, clamped);
    r.lutCount = clampToInt(e.lut, clamped);
    r.muxCount = clampToInt(e.mux, clamped);
    r.hasError = e.ok && !clamped ? 0 : 1;
    r.message = e.error;
    if (clamped) {
        if (!r.message.empty())
            r.message += ' ';
        r.message += "The usage figures exceed the largest number shown ("
            + std::to_string(INT_MAX) + "): " + std::to_string(e.blocks) + " rSDP, "
            + std::to_string(e.dff) + " DFF, " + std::to_string(e.lut) + " LUT, "
            + std::to_string(e.mux) + " MUX.";
    }
    return r;
}

IPCore::numRecord estimate(const CalSdpCall& c)
{
    if (c.reserved0 != 0 || c.reserved1 || c.reserved2) {
        return failure("The seventh to ninth arguments of the estimator are reserved and "
                       "must be 0, false, false; got " + std::to_string(c.reserved0) + ", "
                       + boolText(c.reserved1) + ", " + boolText(c.reserved2) + ".");
    }
    const DeviceCatalogue& catalogue = deviceCatalogue();
    if (!catalogue.error.isEmpty())
        return failure("The device catalogue could not be read: "
                       + catalogue.error.toStdString());
    const QString name = QString::fromStdString(c.device);
    const rsdp::Device* device = catalogue.findDevice(name);
    if (!device)
        return failure("Unknown device \"" + c.device + "\": it is not in the device catalogue.");
    const rsdp::DeviceFamily* family = catalogue.findFamily(QString::fromStdString(device->family));
    if (!family)
        return failure("Device " + device->name + " names the unknown family \""
                       + device->family + "\".");
    rsdp::SdpConfig config;
    config.depthA = c.depthA;
    config.widthA = c.widthA;
    config.depthB = c.depthB;
    config.widthB = c.widthB;
    config.pipeline = c.pipeline;
    return toRecord(rsdp::estimateOnDevice(*device, *family, config));
}

} // namespace

void setCalSdpHook(CalSdpHook hook)
{
    QMutexLocker lock(&hookMutex());
    currentHook() = std::move(hook);
}

} // namespace Host

namespace IPCore {

numRecord calSdp(std::string device, int depthA, int widthA, int depthB, int widthB,
                 bool pipeline, int reserved0, bool reserved1, bool reserved2)
{
    const Host::CalSdpCall call{std::move(device), depthA, widthA, depthB, widthB,
                                pipeline, reserved0, reserved1, reserved2};
    Host::CalSdpHook hook;
    {
        QMutexLocker lock(&Host::hookMutex());
        hook = Host::currentHook();
    }
    numRecord record;
    if (!hook || !hook(call, record))
        record = Host::estimate(call);
    if (Host::EstimateRecorder* recorder = Host::EstimateRecorder::active())
        recorder->record(record);
    return record;
}

} // namespace IPCore
