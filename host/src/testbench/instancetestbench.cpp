#include "host/testbench.h"

#include "atomicwrite.h"
#include "host/initfilestamp.h"
#include "host/instancelock.h"
#include "host/messages.h"
#include "modgen/initfilereading.h"
#include "modulecheck.h"

#include "testbench/testbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <string>

namespace Host {

namespace {

// Whether the file at `path` holds exactly `text`: read in pieces, so that a
// large file that differs early costs little.
bool sameFileContent(const QString& path, const std::string& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(text.size()))
        return false;
    constexpr qint64 kPiece = 1 << 20;
    for (qint64 at = 0; at < qint64(text.size()); at += kPiece) {
        const QByteArray piece = file.read(kPiece);
        const qint64 n = qMin(kPiece, qint64(text.size()) - at);
        if (piece.size() != n || std::memcmp(piece.constData(), text.data() + at, size_t(n)) != 0)
            return false;
    }
    return file.read(1).isEmpty();
}

} // namespace

// The host and the engine each define these limits. The build stops when they drift apart, so the
// range check on cycles and seed below holds for the engine too.
static_assert(kDefaultTestbenchCycles == rsdp::kDefaultTestbenchCycles
                  && kMaxTestbenchCycles == rsdp::kMaxTestbenchCycles
                  && kDefaultTestbenchSeed == rsdp::kDefaultTestbenchSeed
                  && kMaxTestbenchSeed == rsdp::kMaxTestbenchSeed,
              "the host's bench limits are the engine's");

bool writeInstanceTestbench(const QString& instanceFile, const QString& fileName, qint64 cycles,
                            qint64 seed, bool force)
{
    const QFileInfo info(instanceFile);
    const QString shown = QDir::toNativeSeparators(instanceFile);
    if (!info.exists()) {
        Host::error(QStringLiteral("%1: no such file").arg(shown));
        return false;
    }
    if (!info.isFile() || !info.isReadable()) {
        Host::error(QStringLiteral("%1: not a readable file").arg(shown));
        return false;
    }
    if (cycles < 1 || cycles > kMaxTestbenchCycles || seed < 0 || seed > kMaxTestbenchSeed) {
        Host::error(QStringLiteral("%1: no test bench of %2 cycles from seed %3: cycles are 1 "
                                   "to %4, seeds 0 to %5")
                        .arg(shown).arg(cycles).arg(seed)
                        .arg(kMaxTestbenchCycles).arg(kMaxTestbenchSeed));
        return false;
    }

    // The instance's file name comes from its core's dialog; the configuration
    // from the module's mod file, the generator's own input, which the caller
    // has checked against the dialog (modFileDisagreement()).
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String("..")
        || fileName == QLatin1String(".")) {
        Host::error(QStringLiteral("%1: the instance's file name \"%2\" is empty or holds a "
                                   "path")
                        .arg(shown, fileName));
        return false;
    }
    Host::InstanceLock lock(instanceFile);
    if (const QString locked = lock.take(); !locked.isEmpty()) {
        Host::error(locked);
        return false;
    }
    const QDir dir = info.absoluteDir();
    const QString modPath = dir.filePath(fileName + ".mod");
    rsdp::ModFile mod;
    if (!readInstanceModFile(modPath, shown, mod))
        return false;
    const QString modulePath = dir.filePath(
        fileName + (mod.language == rsdp::HdlLanguage::Verilog ? ".v" : ".vhd"));
    if (!QFileInfo(modulePath).isFile()) {
        Host::error(QStringLiteral("%1: the module %2 does not exist; generate it first "
                                   "(ipgen regenerate %1)")
                        .arg(shown, QDir::toNativeSeparators(modulePath)));
        return false;
    }

    rsdp::TestbenchModel model;
    model.cycles = cycles;
    model.seed = seed;
    model.moduleName = mod.moduleName;
    model.fileName = fileName.toStdString();
    model.language = mod.language;
    model.memory = mod.memory;
    model.resetMode = mod.resetMode;
    model.hasInit = !mod.initFile.empty();
    model.initMatch = mod.initMatch;
    if (model.hasInit) {
        const QString fromMod = initFilePath(QString::fromStdString(mod.initFile), dir.path());
        // As the generator reads it; a relative name is relative to the
        // instance's directory, into which the module was generated.
        const QString initFile = QString::fromStdString(mod.initFile);
        rsdp::MiContent content;
        if (!readInitFile(initFile, dir.path(), model.memory, model.initMatch,
                          QStringLiteral("%1:%2: ").arg(modPath).arg(mod.initFileLine),
                          content))
            return false;
        model.initWords = std::move(content.words);
        const QString problem = staleInitFileProblem(
            modulePath, fromMod,
            QStringLiteral("ipgen regenerate %1 --force").arg(shown));
        if (!problem.isEmpty()) {
            Host::error(problem);
            return false;
        }
    }

    const QString benchPath = dir.filePath(
        QString::fromStdString(rsdp::testbenchFileName(model.fileName, model.language)));
    const std::string text = rsdp::writeTestbench(model);
    if (!force && (QFileInfo::exists(benchPath) || QFileInfo(benchPath).isSymLink())) {
        // The bench is made from the mod file, the initialization file, the
        // cycles and the seed alone: one that holds these very bytes is the
        // bench of this instance as it is now.
        if (sameFileContent(benchPath, text)) {
            Host::info(QStringLiteral("%1: the test bench is up to date; not written")
                           .arg(QDir::toNativeSeparators(benchPath)));
            return true;
        }
        Host::error(QStringLiteral("%1: the test bench exists; not written (--force replaces it)")
                        .arg(QDir::toNativeSeparators(benchPath)));
        return false;
    }
    if (text.size() > std::size_t(INT_MAX)) {
        Host::error(QStringLiteral("%1: cannot write the file: the test bench would be %2 "
                                   "bytes, beyond the 2 GiB that the host writes in one file")
                        .arg(benchPath).arg(qulonglong(text.size())));
        return false;
    }
    // The text is handed over without a copy; `text` outlives the write.
    const QString problem =
        writeFileAtomically(benchPath, QByteArray::fromRawData(text.data(), int(text.size())));
    if (!problem.isEmpty()) {
        Host::error(problem);
        return false;
    }
    return true;
}

} // namespace Host
