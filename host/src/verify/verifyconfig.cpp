/*
 * Turns an instance file into the configuration that a proof works from, and refuses when the
 * module on disk may not match its inputs. The reader goes from the instance file to the mod file,
 * then to the module's existence and age, and last to the initialization file, stopping at the
 * first problem with an error message. Power-up content is cut into storage words with the same
 * narrow-word geometry that the small width and depth helpers derive from the two ports.
 */
#include "verifyconfig.h"

#include "host/initfilestamp.h"
#include "host/messages.h"
#include "modgen/initfilereading.h"
#include "testbench/modulecheck.h"

#include "modgen/mifile.h"
#include "modgen/modfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace Host {

std::int64_t VerifyConfig::narrowWidth() const
{
    return std::min(memory.widthA, memory.widthB);
}

// The deeper port is taken to be the narrower one: 1024 x 32 with 4096 x 8 gives 4096 storage
// words of 8 bits.
std::int64_t VerifyConfig::narrowDepth() const
{
    return std::max(memory.depthA, memory.depthB);
}

// Needs nonzero widths. The division is exact only when the wider width is a multiple of the
// narrower; equal widths give 1.
std::int64_t VerifyConfig::ratio() const
{
    return std::max(memory.widthA, memory.widthB) / narrowWidth();
}

int VerifyConfig::ratioBits() const
{
    // Counts up to the first power of two that reaches the ratio: 1 gives 0 bits, 4 gives 2.
    int bits = 0;
    while ((std::int64_t(1) << bits) < ratio())
        ++bits;
    return bits;
}

int addressBits(std::int64_t depth)
{
    // Starting at 1 gives even a depth of 1 an address bit; 1024 gives 10 and 1025 gives 11. The
    // limit of 62 keeps the shift within a signed 64-bit value.
    int bits = 1;
    while (bits < 62 && (std::int64_t(1) << bits) < depth)
        ++bits;
    return bits;
}

namespace {

constexpr int kStaleMarginSeconds = 2;

// Bits [from, from + count) of `word` as hexadecimal digits, most significant first.
std::string hexBits(const rsdp::PackedWords::Word& word, std::int64_t from, std::int64_t count)
{
    std::string digits;
    // `top` is the lowest bit of each digit. For a count of 9 it runs 8, 4, 0; bits 9 to 11 lie
    // past the count and read as 0, so the neighbouring lane does not leak into the first digit.
    for (std::int64_t top = ((count + 3) / 4) * 4 - 4; top >= 0; top -= 4) {
        int digit = 0;
        for (int b = 3; b >= 0; --b) {
            const std::int64_t bit = top + b;
            digit = digit * 2 + (bit < count && word.bit(from + bit) ? 1 : 0);
        }
        digits += "0123456789abcdef"[digit];
    }
    return digits;
}

// The result is false in every case, so that a caller can report and fail in one return statement.
bool refuseStale(const QString& shownIpc, const QString& modulePath, const QString& newer,
                 const QString& what)
{
    Host::error(QStringLiteral("%1: the module %2 is older than %3 %4; generate it again "
                               "(ipgen regenerate %1 --force)")
                    .arg(shownIpc, QDir::toNativeSeparators(modulePath), what,
                         QDir::toNativeSeparators(newer)));
    return false;
}

} // namespace

// Fields are filled as the steps succeed, so after false `config` may be partly updated and must
// not be used.
bool readVerifyConfig(const QString& instanceFile, VerifyConfig& config)
{
    const QString shown = QDir::toNativeSeparators(instanceFile);
    const QFileInfo info(instanceFile);
    if (!info.isFile() || !info.isReadable()) {
        Host::error(QStringLiteral("%1: %2").arg(
            shown, info.exists() ? QStringLiteral("not a readable file")
                                 : QStringLiteral("no such file")));
        return false;
    }
    QSettings settings(instanceFile, QSettings::IniFormat);
    const QString fileName = settings.value(QStringLiteral("file")).toString();
    // The name is joined to the directory to form the mod file's and the module's paths, so a
    // separator or a dot name could lead elsewhere. A missing key reads as empty and is refused
    // here too.
    if (settings.status() != QSettings::NoError || fileName.isEmpty()
        || fileName.contains('/') || fileName.contains('\\') || fileName == QLatin1String(".")
        || fileName == QLatin1String("..")) {
        Host::error(QStringLiteral("%1: file: expected the instance's file name without "
                                   "directory, got \"%2\"").arg(shown, fileName));
        return false;
    }
    const QDir dir = info.absoluteDir();
    config.instancePath = instanceFile;
    config.directory = dir.path();
    config.fileName = fileName;

    const QString modPath = dir.filePath(fileName + QStringLiteral(".mod"));
    rsdp::ModFile mod;
    if (!readInstanceModFile(modPath, shown, mod))
        return false;
    config.moduleName = QString::fromStdString(mod.moduleName);
    config.language = mod.language;
    config.memory = mod.memory;
    config.asyncReset = mod.resetMode == rsdp::ResetMode::Async;
    config.modulePath = dir.filePath(
        fileName + (mod.language == rsdp::HdlLanguage::Verilog ? QStringLiteral(".v")
                                                               : QStringLiteral(".vhd")));
    const QFileInfo module(config.modulePath);
    if (!module.isFile()) {
        Host::error(QStringLiteral("%1: the module %2 does not exist; generate it first "
                                   "(ipgen regenerate %1)")
                        .arg(shown, QDir::toNativeSeparators(config.modulePath)));
        return false;
    }
    // Generation writes the instance file, the mod file and the module within
    // moments; one written later than that was changed after generation. The
    // margin spares a copy of the directory that wrote them out of order.
    const QDateTime moduleTime = module.lastModified().addSecs(kStaleMarginSeconds);
    // With a module written at 12:00:00, an instance file of 12:00:02 still passes and one of
    // 12:00:03 is refused.
    if (info.lastModified() > moduleTime)
        return refuseStale(shown, config.modulePath, instanceFile, QStringLiteral("its instance file"));
    if (QFileInfo(modPath).lastModified() > moduleTime)
        return refuseStale(shown, config.modulePath, modPath, QStringLiteral("its mod file"));

    // Cleared before the early return, so that a reused `config` keeps no content from an earlier
    // instance.
    config.initWords.clear();
    config.initPath.clear();
    if (mod.initFile.empty())
        return true;
    const QString given = QString::fromStdString(mod.initFile);
    config.initPath = initFilePath(given, dir.path());
    rsdp::MiContent content;
    if (!readInitFile(given, dir.path(), mod.memory, mod.initMatch,
                      QStringLiteral("%1:%2: ").arg(modPath).arg(mod.initFileLine), content))
        return false;
    const QString stale = staleInitFileProblem(
        config.modulePath, config.initPath,
        QStringLiteral("ipgen regenerate %1 --force").arg(shown));
    if (!stale.isEmpty()) {
        Host::error(stale);
        return false;
    }

    // Words of the matched port, as storage words.
    const std::int64_t narrow = config.narrowWidth();
    const std::int64_t portWidth =
        mod.initMatch == rsdp::InitMatch::PortA ? mod.memory.widthA : mod.memory.widthB;
    // 1 when the matched port is the narrower one, otherwise the ratio of the widths.
    const std::int64_t parts = portWidth / narrow;
    for (std::size_t i = 0; i < content.words.size(); ++i) {
        const rsdp::PackedWords::Word word = content.words[i];
        if (word.isZero())
            continue;
        // With 32-bit port words over 8-bit storage, word 3 and part 2 give bits 16 to 23 at
        // storage address 3 * 4 + 2 = 14. Zero parts are dropped, since unlisted words count as 0.
        // The list ascends only if `content.words` does.
        for (std::int64_t p = 0; p < parts; ++p) {
            const std::string hex = hexBits(word, p * narrow, narrow);
            if (hex.find_first_not_of('0') != std::string::npos)
                config.initWords.emplace_back(std::int64_t(word.address) * parts + p, hex);
        }
    }
    return true;
}

} // namespace Host
