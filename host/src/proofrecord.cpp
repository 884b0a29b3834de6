/*
 * Keeps the verdict of a proof beside its instance file and later tells whether that verdict still
 * applies. proofInputs() follows the names from the instance file to the mod file, and from there
 * to the module and its initialization data, and takes a SHA-256 digest of each file it finds.
 * writeProofRecord() stores such a list with the verdict and the program's version as JSON.
 * proofState() reads the record back, collects the inputs anew and compares digests by role. The
 * list written is the one the caller passes in, so the digests date from when the caller collected
 * them, not from the write.
 */
#include "host/proofrecord.h"

#include "atomicwrite.h"
#include "modgen/initfilereading.h"
#include "modgen/modfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "ipcore/ipcorefunctions.h"

#include <QSettings>

#include <string>

namespace Host {

namespace {

// proofState() accepts a record only if both the schema name and the version match, so raising the
// version makes it refuse the records already on disk.
const char kSchema[] = "rsdp-proof-record";
constexpr int kSchemaVersion = 1;

// A path as the messages name it: cleaned ("ip/c/../c.memh" is "ip/c.memh").
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// The digest of the file, read in pieces; empty with `error` set when it cannot be read.
QString digestOf(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1: no such file").arg(shown(path));
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(shown(path), file.errorString());
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData() hashes from the device until its end, so a large module or initialization file is
    // not held in memory whole. Both its result and the file's error state are checked, so that a
    // read that breaks off does not yield the digest of a part.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(shown(path), file.errorString());
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Appends one file under its role, or leaves the list as it was and returns false with the reason.
// An empty digest can stand for failure because a SHA-256 in hex has 64 characters even for an
// empty file.
bool add(QList<ProofInput>& inputs, const QString& role, const QString& path, QString* error)
{
    const QString digest = digestOf(path, error);
    if (digest.isEmpty())
        return false;
    inputs.append({role, QFileInfo(path).absoluteFilePath(), digest});
    return true;
}

// These words are stored in the records and compared exactly by proofState(): changing one turns
// existing records with that verdict into ones of an unknown verdict.
const char* verdictKey(ProofVerdict verdict)
{
    switch (verdict) {
    case ProofVerdict::Proven: return "proven";
    case ProofVerdict::Refuted: return "refuted";
    case ProofVerdict::NotProven: break;
    }
    return "not proven";
}

} // namespace

QString proofVerdictName(ProofVerdict verdict)
{
    return QLatin1String(verdictKey(verdict));
}

// Returns the inputs in the order instance, mod, module, then data and init where they apply. An
// empty list means failure, with the reason in `error`; a successful one holds at least the first
// three. Each role occurs at most once, which the comparison in proofState() relies on.
QList<ProofInput> proofInputs(const QString& instanceFile, QString* error)
{
    QList<ProofInput> inputs;
    QString why;
    if (!add(inputs, QStringLiteral("instance"), instanceFile, &why)) {
        *error = why;
        return {};
    }
    const QDir dir = QFileInfo(instanceFile).absoluteDir();
    // Comes before QSettings reads the file, because QSettings would turn a serialized value back
    // into an object. A result of 0 means that no such line was found.
    if (const int line = IPCore::serializedValueLine(instanceFile)) {
        *error = QStringLiteral("%1:%2: a serialized Qt value, which no instance file holds")
                     .arg(shown(instanceFile))
                     .arg(line);
        return {};
    }
    const QSettings settings(instanceFile, QSettings::IniFormat);
    const QString fileName = settings.value(QStringLiteral("file")).toString();
    // The name is joined to the instance's directory below, so it must stay a bare name: "ram"
    // leads to "ram.mod" beside the instance, while "../ram" is refused. A missing key reads as an
    // empty string and is refused too.
    if (settings.status() != QSettings::NoError || fileName.isEmpty()
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        *error = QStringLiteral("%1: file: expected the instance's file name without "
                                "directory, got \"%2\"").arg(shown(instanceFile), fileName);
        return {};
    }
    const QString modPath = dir.filePath(fileName + QStringLiteral(".mod"));
    QFile modFile(modPath);
    if (!modFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(shown(modPath), modFile.errorString());
        return {};
    }
    const QByteArray text = modFile.readAll();
    if (modFile.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(shown(modPath), modFile.errorString());
        return {};
    }
    const rsdp::ModFileReading reading = rsdp::readModFile(
        std::string_view(text.constData(), std::size_t(text.size())), modPath.toStdString());
    // Only the first fault of the mod file is passed on.
    if (!reading.errors.empty()) {
        *error = QString::fromStdString(reading.errors.front());
        return {};
    }
    if (!add(inputs, QStringLiteral("mod"), modPath, error))
        return {};
    const rsdp::ModFile& mod = reading.modFile;
    const QString modulePath = dir.filePath(
        fileName + (mod.language == rsdp::HdlLanguage::Verilog ? QStringLiteral(".v")
                                                               : QStringLiteral(".vhd")));
    if (!add(inputs, QStringLiteral("module"), modulePath, error))
        return {};
    // The module's content file exists only for a Verilog module with an
    // initialization file; one that appears or goes changes the proof's input.
    const QString dataPath = modulePath + QStringLiteral(".memh");
    if (QFileInfo::exists(dataPath) && !add(inputs, QStringLiteral("data"), dataPath, error))
        return {};
    // Unlike the data file, which may be absent, an initialization file that the mod file names
    // must be readable, or the whole list fails.
    if (!mod.initFile.empty()
        && !add(inputs, QStringLiteral("init"),
                initFilePath(QString::fromStdString(mod.initFile), dir.path()), error))
        return {};
    return inputs;
}

QString proofRecordPath(const QString& instanceFile)
{
    // Only the last suffix is replaced: "ram.a.ipc" gives "ram.a.verify.json".
    const QFileInfo info(instanceFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".verify.json"));
}

// Returns an empty string on success, else the reason why the record could not be written.
QString writeProofRecord(const QString& instanceFile, const QList<ProofInput>& inputs,
                         ProofVerdict verdict, const QString& detail, double seconds)
{
    const QDir dir = QFileInfo(instanceFile).absoluteDir();
    QJsonArray files;
    for (const ProofInput& input : inputs) {
        QJsonObject entry;
        entry.insert(QStringLiteral("role"), input.role);
        // Stored relative to the instance's directory, so that the record still reads correctly
        // after the project moves. proofState() compares only role and digest, not this path.
        entry.insert(QStringLiteral("path"), dir.relativeFilePath(input.path));
        entry.insert(QStringLiteral("sha256"), input.sha256);
        files.append(entry);
    }
    QJsonObject record;
    record.insert(QStringLiteral("schema"), QLatin1String(kSchema));
    record.insert(QStringLiteral("version"), kSchemaVersion);
    record.insert(QStringLiteral("ipgen"), QStringLiteral(RSDP_VERSION));
    record.insert(QStringLiteral("verdict"), proofVerdictName(verdict));
    record.insert(QStringLiteral("detail"), detail);
    record.insert(QStringLiteral("seconds"), seconds);
    record.insert(QStringLiteral("files"), files);
    return writeFileAtomically(proofRecordPath(instanceFile), QJsonDocument(record).toJson());
}

// Having no record to remove counts as success, so this may be called without a check.
QString removeProofRecord(const QString& instanceFile)
{
    const QString path = proofRecordPath(instanceFile);
    QFile file(path);
    // isFile() follows symbolic links and is false for one whose target is gone; the second test
    // lets such a link be removed as well.
    if (!QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
        return QString();
    if (!file.remove())
        return QStringLiteral("%1: cannot be removed: %2").arg(shown(path), file.errorString());
    return QString();
}

// Has three kinds of result: `recorded` not set, with `why` telling what is wrong with the record;
// `recorded` and `stale`, with `why` naming the first difference; or `recorded` alone, when
// everything still matches. The cheap checks of the record and its version come before the
// digests, which read every input in full.
ProofState proofState(const QString& instanceFile)
{
    ProofState state;
    const QString path = proofRecordPath(instanceFile);
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        state.why = QStringLiteral("%1: no record").arg(shown(path));
        return state;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        state.why = QStringLiteral("%1: cannot be read: %2").arg(shown(path), file.errorString());
        return state;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject record = doc.object();
    // A missing or non-numeric version reads as 0 and so fails the comparison with 1, as a missing
    // schema does with its name.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || record.value(QStringLiteral("schema")).toString() != QLatin1String(kSchema)
        || record.value(QStringLiteral("version")).toInt() != kSchemaVersion) {
        state.why = QStringLiteral("%1: not a proof record of version %2")
                        .arg(shown(path)).arg(kSchemaVersion);
        return state;
    }
    const QString verdict = record.value(QStringLiteral("verdict")).toString();
    if (verdict == QLatin1String(verdictKey(ProofVerdict::Proven)))
        state.verdict = ProofVerdict::Proven;
    else if (verdict == QLatin1String(verdictKey(ProofVerdict::Refuted)))
        state.verdict = ProofVerdict::Refuted;
    else if (verdict == QLatin1String(verdictKey(ProofVerdict::NotProven)))
        state.verdict = ProofVerdict::NotProven;
    else {
        state.why = QStringLiteral("%1: verdict: unknown \"%2\"").arg(shown(path), verdict);
        return state;
    }
    // From here on the verdict, detail and time are filled in even if the record turns out stale,
    // so a caller can still show the old result.
    state.recorded = true;
    state.detail = record.value(QStringLiteral("detail")).toString();
    state.seconds = record.value(QStringLiteral("seconds")).toDouble();

    const QString version = record.value(QStringLiteral("ipgen")).toString();
    if (version != QLatin1String(RSDP_VERSION)) {
        state.stale = true;
        state.why = QStringLiteral("recorded by ipgen %1, this is %2")
                        .arg(version, QLatin1String(RSDP_VERSION));
        return state;
    }
    QString error;
    // An input that can no longer be read, such as a deleted module, makes the record stale rather
    // than unrecorded, with the read fault as the reason.
    const QList<ProofInput> now = proofInputs(instanceFile, &error);
    if (now.isEmpty()) {
        state.stale = true;
        state.why = error;
        return state;
    }
    const QJsonArray files = record.value(QStringLiteral("files")).toArray();
    for (const ProofInput& input : now) {
        // `listed` only selects the message: a role with another digest has changed, while a role
        // absent from the record, such as an initialization file added later, was not there at the
        // proof.
        bool same = false;
        bool listed = false;
        for (const QJsonValue& value : files) {
            const QJsonObject entry = value.toObject();
            if (entry.value(QStringLiteral("role")).toString() != input.role)
                continue;
            // Which file the proof read follows from the digests of the
            // instance and mod files that name it; a copy of the project
            // elsewhere keeps its records.
            listed = true;
            same = entry.value(QStringLiteral("sha256")).toString() == input.sha256;
        }
        if (!same) {
            state.stale = true;
            state.why = listed ? QStringLiteral("%1 changed since the proof").arg(shown(input.path))
                               : QStringLiteral("%1 was not there at the proof").arg(shown(input.path));
            return state;
        }
    }
    // Every present input has matched by now, so a differing count means that the record lists
    // more. With instance, mod, module and data recorded and the data file since deleted, 4 stands
    // against 3.
    if (files.size() != now.size()) {
        state.stale = true;
        state.why = QStringLiteral("a file of the proof is no longer there");
    }
    return state;
}

} // namespace Host
