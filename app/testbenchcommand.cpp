#include "testbenchcommand.h"

#include "commands.h"

#include "host/messages.h"
#include "host/writtenfiles.h"

#include "estimate/estimate.h"
#include "modgen/mifile.h"
#include "modgen/modfile.h"
#include "modgen/modulenames.h"
#include "testbench/testbench.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <cstdio>
#include <optional>
#include <string>

namespace IPGen {

namespace {

constexpr qint64 kMaxValue = 2147483647;
const char kFormatVersion[] = "3.0";
const char kCoreType[] = "RAM_SDP";
const int kMatchPortA = 65; // 'A'
const int kMatchPortB = 66; // 'B'

static_assert(TestbenchOptions{}.cycles == rsdp::kDefaultTestbenchCycles
                  && TestbenchOptions{}.seed == rsdp::kDefaultTestbenchSeed,
              "the command's defaults are the bench's");

std::optional<qint64> wholeNumber(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max || text.trimmed() != text || text.startsWith('+'))
        return std::nullopt;
    return value;
}

// The [Config] values of an instance file, each checked; the first fault is
// kept with the key it concerns.
class InstanceReader
{
public:
    // `shown` names the file in messages.
    InstanceReader(const QString& path, const QString& shown)
        : m_path(shown), m_settings(path, QSettings::IniFormat)
    {
        m_settings.setIniCodec("UTF-8");
    }

    bool read(rsdp::TestbenchModel& model, QString& initFile);
    QString error() const { return m_error; }

private:
    // Records the fault of `key` (empty: of the whole file).
    bool fail(const QString& key, const QString& reason)
    {
        m_error = key.isEmpty() ? QStringLiteral("%1: %2").arg(m_path, reason)
                                : QStringLiteral("%1: %2: %3").arg(m_path, key, reason);
        return false;
    }
    QString text(const QString& key) const { return m_settings.value(key).toString(); }
    bool number(const QString& key, qint64 min, qint64 max, std::int64_t& value);
    bool choice(const QString& key, const QStringList& allowed, int& index);

    QString m_path;
    QSettings m_settings;
    QString m_error;
};

bool InstanceReader::number(const QString& key, qint64 min, qint64 max, std::int64_t& value)
{
    if (!m_settings.contains(key))
        return fail(key, QStringLiteral("missing"));
    const std::optional<qint64> parsed = wholeNumber(text(key), min, max);
    if (!parsed)
        return fail(key, QStringLiteral("expected a whole number from %1 to %2, got \"%3\"")
                             .arg(min).arg(max).arg(text(key)));
    value = *parsed;
    return true;
}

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
    model.resetMode = reset == 0 ? rsdp::ResetMode::Sync : rsdp::ResetMode::Async;
    const std::string rules = rsdp::checkSdpRules(m);
    if (!rules.empty())
        return fail(QStringLiteral("[Config]"), QString::fromStdString(rules));

    initFile = text(config + "MEM_FILE");
    model.hasInit = !initFile.isEmpty();
    if (model.hasInit) {
        std::int64_t match = kMatchPortA;
        if (m_settings.contains(config + "DIMENSION_MATCH")
            && !number(config + "DIMENSION_MATCH", kMatchPortA, kMatchPortB, match))
            return false;
        model.initMatch = match == kMatchPortA ? rsdp::InitMatch::PortA : rsdp::InitMatch::PortB;
    }
    return true;
}

// The words of the initialization file `path` for the matched port of
// `model`, read as the module generator reads them; nothing, after an error
// for each fault, when the file cannot be used.
std::optional<rsdp::PackedWords> readInitWords(const QString& path,
                                               const rsdp::TestbenchModel& model)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        Host::error(QStringLiteral("%1: the initialization file %2")
                        .arg(path, info.isDir() ? QStringLiteral("is a directory")
                                                : QStringLiteral("does not exist")));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Host::error(QStringLiteral("%1: cannot read the initialization file: %2")
                        .arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Host::error(QStringLiteral("%1: cannot read the initialization file: %2")
                        .arg(path, file.errorString()));
        return std::nullopt;
    }
    const bool portA = model.initMatch == rsdp::InitMatch::PortA;
    const rsdp::MiPort port{portA ? "port A" : "port B",
                            portA ? model.memory.depthA : model.memory.depthB,
                            portA ? model.memory.widthA : model.memory.widthB};
    rsdp::MiContent content = rsdp::readMiFile(
        std::string_view(text.constData(), std::size_t(text.size())), path.toStdString(), port);
    if (!content.errors.empty()) {
        for (const std::string& error : content.errors)
            Host::error(QString::fromStdString(error));
        return std::nullopt;
    }
    return std::move(content.words);
}

// Empty when the mod file beside the module, from which the module was
// generated, asks for the module that `model` describes (or when there is no
// mod file); otherwise why the module is not that of the instance file.
QString moduleMismatch(const QString& modPath, const QString& shownIpc,
                       const rsdp::TestbenchModel& model)
{
    QFile file(modPath);
    if (!file.exists())
        return QString();
    // A mod file is a few hundred bytes; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return QStringLiteral("%1: cannot read the mod file of the module: %2")
            .arg(modPath, file.size() > (1 << 20) ? QStringLiteral("too large")
                                                  : file.errorString());
    const QByteArray text = file.readAll();
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(text.constData(), std::size_t(text.size())), modPath.toStdString());
    if (!reading.errors.empty())
        return QString::fromStdString(reading.errors.front());
    const rsdp::ModFile& mod = reading.modFile;
    struct Field {
        const char* name;
        std::string inMod;
        std::string inIpc;
    };
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    const auto match = [](const rsdp::TestbenchModel& m) {
        return !m.hasInit ? std::string("none")
                          : m.initMatch == rsdp::InitMatch::PortA ? "port_A" : "port_B";
    };
    rsdp::TestbenchModel fromMod;
    fromMod.hasInit = !mod.initFile.empty();
    fromMod.initMatch = mod.initMatch;
    const Field fields[] = {
        {"-mod_name", mod.moduleName, model.moduleName},
        {"-file_type", rsdp::fileTypeName(mod.language), rsdp::fileTypeName(model.language)},
        {"-depth_0", n(mod.memory.depthA), n(model.memory.depthA)},
        {"-depth_1", n(mod.memory.depthB), n(model.memory.depthB)},
        {"-width_0", n(mod.memory.widthA), n(model.memory.widthA)},
        {"-width_1", n(mod.memory.widthB), n(model.memory.widthB)},
        {"-read_mode", mod.memory.pipeline ? "pipeline" : "bypass",
         model.memory.pipeline ? "pipeline" : "bypass"},
        {"-reset_mode", mod.resetMode == rsdp::ResetMode::Sync ? "sync" : "async",
         model.resetMode == rsdp::ResetMode::Sync ? "sync" : "async"},
        {"-init_match", match(fromMod), match(model)},
    };
    for (const Field& f : fields) {
        if (f.inMod != f.inIpc)
            return QStringLiteral("%1: the module was generated with %2 %3, but %4 asks for "
                                  "%5; generate it again (ipgen regenerate %4 --force)")
                .arg(modPath, QLatin1String(f.name), QString::fromStdString(f.inMod), shownIpc,
                     QString::fromStdString(f.inIpc));
    }
    return QString();
}

// Writes `text` to `path` whole, or not at all; the reason when it failed.
QString writeWhole(const QString& path, const std::string& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: cannot write the test bench: %2").arg(path, file.errorString());
    const qint64 size = qint64(text.size());
    if (file.write(text.data(), size) != size) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("%1: cannot write the test bench: %2").arg(path, reason);
    }
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("%1: cannot write the test bench: %2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("%1: cannot write the test bench: %2").arg(path, file.errorString());
    return QString();
}

} // namespace

QString readTestbenchOptions(const QCommandLineParser& parser, TestbenchOptions& options)
{
    options = TestbenchOptions();
    struct Option {
        const char* name;
        qint64 min;
        qint64 max;
        qint64& value;
    };
    const Option list[] = {{"cycles", 1, rsdp::kMaxTestbenchCycles, options.cycles},
                           {"seed", 0, rsdp::kMaxTestbenchSeed, options.seed}};
    for (const Option& o : list) {
        const QString name = QLatin1String(o.name);
        if (!parser.isSet(name))
            continue;
        const QString text = parser.value(name);
        const std::optional<qint64> value = wholeNumber(text, o.min, o.max);
        if (!value)
            return QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                .arg(name).arg(o.min).arg(o.max).arg(text);
        o.value = *value;
    }
    return QString();
}

int runTestbench(const QString& file, const TestbenchOptions& options)
{
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    if (!info.exists()) {
        Host::error(QStringLiteral("%1: no such file").arg(shown));
        return ExitFailure;
    }
    if (!info.isFile() || !info.isReadable()) {
        Host::error(QStringLiteral("%1: not a readable file").arg(shown));
        return ExitFailure;
    }

    rsdp::TestbenchModel model;
    model.cycles = options.cycles;
    model.seed = options.seed;
    QString initFile;
    InstanceReader reader(file, shown);
    if (!reader.read(model, initFile)) {
        Host::error(reader.error());
        return ExitFailure;
    }

    const QDir dir = info.absoluteDir();
    const QString fileName = QString::fromStdString(model.fileName);
    const QString modulePath = dir.filePath(
        fileName + (model.language == rsdp::HdlLanguage::Verilog ? ".v" : ".vhd"));
    if (!QFileInfo(modulePath).isFile()) {
        Host::error(QStringLiteral("%1: the module %2 does not exist; generate it first "
                                   "(ipgen regenerate %1)")
                        .arg(shown, QDir::toNativeSeparators(modulePath)));
        return ExitFailure;
    }
    const QString mismatch = moduleMismatch(dir.filePath(fileName + ".mod"), shown, model);
    if (!mismatch.isEmpty()) {
        Host::error(mismatch);
        return ExitFailure;
    }
    if (model.hasInit) {
        // Relative to the instance's directory, as the module generator takes it.
        const QString given = QDir::fromNativeSeparators(initFile);
        const QString initPath = QFileInfo(given).isAbsolute() ? given : dir.filePath(given);
        const std::optional<rsdp::PackedWords> words = readInitWords(initPath, model);
        if (!words)
            return ExitFailure;
        model.initWords = std::move(*words);
    }

    const QString benchPath = dir.filePath(
        QString::fromStdString(rsdp::testbenchFileName(model.fileName, model.language)));
    const QString problem = writeWhole(benchPath, rsdp::writeTestbench(model));
    if (!problem.isEmpty()) {
        Host::error(problem);
        return ExitFailure;
    }
    Host::recordWrittenFile(benchPath);
    const QStringList written = Host::writtenFiles();
    for (const QString& path : written)
        std::printf("wrote: %s\n", QDir::toNativeSeparators(path).toLocal8Bit().constData());
    std::fflush(stdout);
    return ExitOk;
}

} // namespace IPGen
