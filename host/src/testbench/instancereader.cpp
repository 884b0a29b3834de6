/*
 * Turns an rSDP instance file in INI format into the instance part of a test bench model, stopping
 * at the first fault. read() takes the keys in a fixed order and lets number() and choice() check
 * one key each; faults go through fail(), which stores the message and returns false, so the
 * result passes straight up to the caller. Values read before a fault stay in the model, so it is
 * complete only after read() has returned true.
 */
#include "instancereader.h"

#include "modgen/modulenames.h"

namespace Host {

namespace {

constexpr qint64 kMaxValue = 2147483647;
const char kFormatVersion[] = "3.0";
const char kCoreType[] = "RAM_SDP";
const int kMatchPortA = 65; // 'A'
const int kMatchPortB = 66; // 'B'

// `text` as a whole decimal number from `min` to `max`, without blanks or "+".
bool readWholeNumber(const QString& text, qint64 min, qint64 max, qint64& value)
{
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    // toLongLong() skips surrounding blanks and accepts a plus sign, so both are refused here
    // separately. Parsing in 64 bits lets 2147483648 arrive intact and fail on the range; "007"
    // passes as 7.
    if (!ok || parsed < min || parsed > max || text.trimmed() != text || text.startsWith('+'))
        return false;
    value = parsed;
    return true;
}

} // namespace

InstanceReader::InstanceReader(const QString& path, const QString& shown)
    : m_path(shown), m_settings(path, QSettings::IniFormat)
{
    // Has to come before the first value is read, or non-ASCII names would be decoded wrongly.
    m_settings.setIniCodec("UTF-8");
}

bool InstanceReader::fail(const QString& key, const QString& reason)
{
    m_error = key.isEmpty() ? QStringLiteral("%1: %2").arg(m_path, reason)
                            : QStringLiteral("%1: %2: %3").arg(m_path, key, reason);
    return false;
}

bool InstanceReader::number(const QString& key, qint64 min, qint64 max, std::int64_t& value)
{
    if (!m_settings.contains(key))
        return fail(key, QStringLiteral("missing"));
    // A separate qint64, because std::int64_t may be a different type of the same size (long
    // against long long), to which a qint64 reference does not bind.
    qint64 parsed = 0;
    if (!readWholeNumber(text(key), min, max, parsed))
        return fail(key, QStringLiteral("expected a whole number from %1 to %2, got \"%3\"")
                             .arg(min).arg(max).arg(text(key)));
    value = parsed;
    return true;
}

// `index` is the position in `allowed`, so callers depend on the order of their list; an unlisted
// value leaves it at -1. The match is exact: "True" is refused where "true" is allowed.
bool InstanceReader::choice(const QString& key, const QStringList& allowed, int& index)
{
    if (!m_settings.contains(key))
        return fail(key, QStringLiteral("missing"));
    index = allowed.indexOf(text(key));
    if (index < 0)
        return fail(key, QStringLiteral("expected %1, got \"%2\"")
                             .arg(allowed.join(QStringLiteral(" or ")), text(key)));
    return true;
}

bool InstanceReader::read(rsdp::TestbenchModel& model, QString& initFile)
{
    if (m_settings.status() != QSettings::NoError)
        return fail(QString(), QStringLiteral("not an IP configuration file (INI format)"));
    if (text(QStringLiteral("version")) != QLatin1String(kFormatVersion))
        return fail(QStringLiteral("version"),
                    QStringLiteral("expected %1, got \"%2\"")
                        .arg(QLatin1String(kFormatVersion), text(QStringLiteral("version"))));
    if (text(QStringLiteral("type")) != QLatin1String(kCoreType))
        return fail(QStringLiteral("type"),
                    QStringLiteral("expected %1 (an rSDP instance), got \"%2\"")
                        .arg(QLatin1String(kCoreType), text(QStringLiteral("type"))));
    const QString fileName = text(QStringLiteral("file"));
    if (fileName.isEmpty() || fileName.contains('/') || fileName.contains('\\')
        || fileName == QLatin1String("..") || fileName == QLatin1String("."))
        return fail(QStringLiteral("file"),
                    QStringLiteral("expected a file name without directory, got \"%1\"")
                        .arg(fileName));
    model.fileName = fileName.toStdString();

    // The language is settled before the module name, whose check depends on it.
    int language = 0;
    const QString config = QStringLiteral("Config/");
    if (!choice(config + "LANG", {QStringLiteral("0"), QStringLiteral("1")}, language))
        return false;
    model.language = language == 0 ? rsdp::HdlLanguage::Verilog : rsdp::HdlLanguage::Vhdl;
    model.moduleName = text(QStringLiteral("module")).toStdString();
    const std::string nameProblem = rsdp::moduleNameProblem(model.moduleName, model.language);
    if (!nameProblem.empty())
        return fail(QStringLiteral("module"), QString::fromStdString(nameProblem));

    rsdp::SdpConfig& m = model.memory;
    if (!number(config + "DEPTH_A", 1, kMaxValue, m.depthA)
        || !number(config + "DEPTH_B", 1, kMaxValue, m.depthB)
        || !number(config + "WIDTH_A", 1, kMaxValue, m.widthA)
        || !number(config + "WIDTH_B", 1, kMaxValue, m.widthB))
        return false;
    int read = 0;
    int reset = 0;
    if (!choice(config + "READ", {QStringLiteral("0"), QStringLiteral("1")}, read)
        || !choice(config + "RESET_MODE", {QStringLiteral("true"), QStringLiteral("false")},
                   reset))
        return false;
    m.pipeline = read == 1;
    // "true" stands first in the list above, so it gives index 0 and Sync; "false" gives 1 and
    // Async.
    model.resetMode = reset == 0 ? rsdp::ResetMode::Sync : rsdp::ResetMode::Async;
    const std::string rules = rsdp::checkSdpRules(m);
    if (!rules.empty())
        return fail(QStringLiteral("[Config]"), QString::fromStdString(rules));

    // A missing key reads as empty text and counts as no initialization file; DIMENSION_MATCH is
    // then not looked at and initMatch keeps its value.
    initFile = text(config + "MEM_FILE");
    model.hasInit = !initFile.isEmpty();
    if (model.hasInit) {
        // Without the key port A applies; with it only 65 and 66 pass, so 67 is a fault.
        std::int64_t match = kMatchPortA;
        if (m_settings.contains(config + "DIMENSION_MATCH")
            && !number(config + "DIMENSION_MATCH", kMatchPortA, kMatchPortB, match))
            return false;
        model.initMatch = match == kMatchPortA ? rsdp::InitMatch::PortA : rsdp::InitMatch::PortB;
    }
    return true;
}

} // namespace Host
