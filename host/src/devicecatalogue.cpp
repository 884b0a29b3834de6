/*
 * Reads the device catalogue from JSON, checks it and serves it to the DEV classes. Families are
 * parsed before devices, because a device is accepted only if it names a family already in the
 * list. The first entry that breaks a rule rejects the whole catalogue: both lists come back empty
 * and only the error text is filled. One parsed catalogue is kept for the life of the process; the
 * DeviceLibrary functions look into it and hand out DeviceArg values built from its entries.
 */
#include "devicecatalogue.h"

#include "dev/devicearg.h"
#include "host/messages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Host {

namespace {

// Appends to `out`, which must start empty because the ascending check compares with its last
// entry. An empty array passes here; parseBlock() refuses it afterwards.
bool readWidthList(const QJsonObject& obj, const char* key, std::vector<int>& out,
                   QString& why)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (!v.isArray()) {
        why = QStringLiteral("\"%1\" must be an array of widths").arg(QLatin1String(key));
        return false;
    }
    for (const QJsonValue& w : v.toArray()) {
        // A value that is no number becomes -1 and fails the range test. The range is tested
        // before int(d), so the conversion cannot overflow; 2.5 fails because int(2.5) is 2.
        const double d = w.toDouble(-1);
        if (!w.isDouble() || d < 1 || d > 4096 || d != int(d)) {
            why = QStringLiteral("\"%1\" holds a width that is not a whole number from 1 to 4096")
                      .arg(QLatin1String(key));
            return false;
        }
        // Equal neighbours are refused too, so a list that passes holds no duplicates.
        if (!out.empty() && int(d) <= out.back()) {
            why = QStringLiteral("\"%1\" must be ascending").arg(QLatin1String(key));
            return false;
        }
        out.push_back(int(d));
    }
    return true;
}

// True for an empty `part`, which is why parseBlock() tests for empty lists separately.
bool isSubset(const std::vector<int>& part, const std::vector<int>& all)
{
    for (int w : part) {
        bool found = false;
        for (int a : all)
            found = found || a == w;
        if (!found)
            return false;
    }
    return true;
}

// The caller ignores the result and looks at `why`, so every failing path must set it. On failure
// `block` may be partly filled; the caller then drops the family.
bool parseBlock(const QJsonValue& value, rsdp::BlockModel& block, QString& why)
{
    // A missing key arrives as undefined and counts like null: `block` keeps its initial state.
    if (value.isNull() || value.isUndefined())
        return true; // no rSDP blocks in this family
    if (!value.isObject()) {
        why = QStringLiteral("\"rsdp\" must be an object or null");
        return false;
    }
    const QJsonObject obj = value.toObject();
    const double bits = obj.value(QLatin1String("addressBits")).toDouble(-1);
    if (bits < 1 || bits > 30 || bits != int(bits)) {
        why = QStringLiteral("\"addressBits\" must be a whole number from 1 to 30");
        return false;
    }
    block.addressBits = int(bits);
    if (!readWidthList(obj, "widths", block.widths, why)
        || !readWidthList(obj, "writeWidths", block.writeWidths, why)
        || !readWidthList(obj, "readWidths", block.readWidths, why))
        return false;
    // With addressBits 2, for example, three widths such as 1, 2, 4 pass and a fourth is refused.
    if (block.widths.empty() || int(block.widths.size()) > block.addressBits + 1) {
        why = QStringLiteral("\"widths\" needs 1 to addressBits + 1 entries");
        return false;
    }
    for (std::size_t i = 1; i < block.widths.size(); ++i) {
        // After 16, a width of 18 is refused (18 < 32), while 9 followed by 18 passes.
        if (block.widths[i] < 2 * block.widths[i - 1]) {
            why = QStringLiteral("each entry of \"widths\" must be at least twice the one before");
            return false;
        }
    }
    if (block.writeWidths.empty() || block.readWidths.empty()
        || !isSubset(block.writeWidths, block.widths) || !isSubset(block.readWidths, block.widths)) {
        why = QStringLiteral("\"writeWidths\" and \"readWidths\" must be non-empty subsets of \"widths\"");
        return false;
    }
    // A missing or non-boolean value counts as false.
    block.outputRegister = obj.value(QLatin1String("outputRegister")).toBool(false);
    return true;
}

} // namespace

// All ids are tried before any name, so an id wins even over an equal name earlier in the list.
// The pointer goes into `devices` and is valid only while that vector is unchanged.
const rsdp::Device* DeviceCatalogue::findDevice(const QString& idOrName) const
{
    const std::string key = idOrName.toStdString();
    for (const rsdp::Device& d : devices)
        if (d.id == key)
            return &d;
    for (const rsdp::Device& d : devices)
        if (d.name == key)
            return &d;
    return nullptr;
}

const rsdp::DeviceFamily* DeviceCatalogue::findFamily(const QString& name) const
{
    const std::string key = name.toStdString();
    for (const rsdp::DeviceFamily& f : families)
        if (f.name == key)
            return &f;
    return nullptr;
}

DeviceCatalogue parseDeviceCatalogue(const QByteArray& json, const QString& source)
{
    DeviceCatalogue cat;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        cat.error = QStringLiteral("%1: offset %2: %3").arg(source).arg(err.offset).arg(err.errorString());
        return cat;
    }
    if (!doc.isObject()) {
        cat.error = QStringLiteral("%1: the catalogue must be a JSON object").arg(source);
        return cat;
    }
    const QJsonObject root = doc.object();
    // A missing "families" or "devices" key reads as an empty array, not as an error.
    const QJsonArray families = root.value(QLatin1String("families")).toArray();
    for (int i = 0; i < families.size(); ++i) {
        // An entry that is not an object reads as an empty one and is reported as having no name.
        const QJsonObject f = families.at(i).toObject();
        rsdp::DeviceFamily family;
        family.name = f.value(QLatin1String("name")).toString().toStdString();
        QString why;
        if (family.name.empty())
            why = QStringLiteral("\"name\" is missing");
        else if (cat.findFamily(QString::fromStdString(family.name)))
            why = QStringLiteral("the family is listed twice");
        else
            parseBlock(f.value(QLatin1String("rsdp")), family.block, why);
        if (!why.isEmpty()) {
            cat.error = QStringLiteral("%1: families[%2]: %3").arg(source).arg(i).arg(why);
            // Families accepted so far are dropped, so a caller never sees half a catalogue.
            return DeviceCatalogue{{}, {}, cat.error};
        }
        cat.families.push_back(family);
    }
    const QJsonArray devices = root.value(QLatin1String("devices")).toArray();
    for (int i = 0; i < devices.size(); ++i) {
        const QJsonObject d = devices.at(i).toObject();
        rsdp::Device dev;
        dev.id = d.value(QLatin1String("id")).toString().toStdString();
        dev.name = d.value(QLatin1String("name")).toString().toStdString();
        dev.family = d.value(QLatin1String("family")).toString().toStdString();
        // A missing count becomes -1 and is refused below. The upper bound is tested before the
        // conversion to qint64, which keeps that conversion in range.
        const double blocks = d.value(QLatin1String("blocks")).toDouble(-1);
        QString why;
        if (dev.id.empty() || dev.name.empty())
            why = QStringLiteral("\"id\" and \"name\" are required");
        else if (!cat.findFamily(QString::fromStdString(dev.family)))
            why = QStringLiteral("unknown family \"%1\"").arg(QString::fromStdString(dev.family));
        else if (blocks < 0 || blocks > 1e9 || blocks != qint64(blocks))
            why = QStringLiteral("\"blocks\" must be a whole number from 0");
        else if (cat.findDevice(QString::fromStdString(dev.id)))
            why = QStringLiteral("the id is listed twice");
        if (!why.isEmpty()) {
            cat.error = QStringLiteral("%1: devices[%2]: %3").arg(source).arg(i).arg(why);
            return DeviceCatalogue{{}, {}, cat.error};
        }
        dev.blocks = qint64(blocks);
        cat.devices.push_back(dev);
    }
    return cat;
}

const DeviceCatalogue& deviceCatalogue()
{
    // The initializer runs once, on the first call, even with several threads, so a load error is
    // reported once. Nothing it calls may come back to deviceCatalogue().
    static const DeviceCatalogue catalogue = [] {
        const QString source = QStringLiteral(":/ipgen/devices.json");
        QFile file(source);
        DeviceCatalogue cat;
        if (!file.open(QIODevice::ReadOnly))
            cat.error = QStringLiteral("%1: %2").arg(source, file.errorString());
        else
            cat = parseDeviceCatalogue(file.readAll(), source);
        if (!cat.error.isEmpty())
            Host::error(QStringLiteral("device catalogue: %1").arg(cat.error));
        return cat;
    }();
    return catalogue;
}

} // namespace Host

namespace DEV {

DeviceArg::DeviceArg() = default;

DeviceArg::DeviceArg(const QString& id, const QString& device, const QString& family,
                     qint64 blocks)
    : m_id(id), m_device(device), m_family(family), m_blocks(blocks)
{
}

QString DeviceArg::id() const { return m_id; }
QString DeviceArg::device() const { return m_device; }
QString DeviceArg::family() const { return m_family; }
qint64 DeviceArg::blocks() const { return m_blocks; }
// Rests on the id alone; the parser refuses empty ids, so a device found in the catalogue is
// valid.
bool DeviceArg::isValid() const { return !m_id.isEmpty(); }

static DeviceArg toArg(const rsdp::Device& d)
{
    return DeviceArg(QString::fromStdString(d.id), QString::fromStdString(d.name),
                     QString::fromStdString(d.family), d.blocks);
}

// Keeps the catalogue's order; empty when loading failed.
QList<DeviceArg> DeviceLibrary::devices()
{
    QList<DeviceArg> list;
    for (const rsdp::Device& d : Host::deviceCatalogue().devices)
        list.append(toArg(d));
    return list;
}

// An unknown device and a failed load both give an invalid DeviceArg; loadError() tells them
// apart.
DeviceArg DeviceLibrary::find(const QString& idOrName)
{
    const rsdp::Device* d = Host::deviceCatalogue().findDevice(idOrName);
    return d ? toArg(*d) : DeviceArg();
}

// Loads the catalogue if nothing has yet, so it may be called first.
QString DeviceLibrary::loadError()
{
    return Host::deviceCatalogue().error;
}

} // namespace DEV
