#pragma once

#include "atomicwrite.h"

#include "model/blockmodel.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <string>

namespace Host {

// The files that hand a generated instance to a designer's flow, written with
// its module in one write: the file list "<file>.f" (engine/flow/filelist.h),
// the FuseSoC core "<file>.core" (corefile.h) and the datasheet "<file>.html"
// (datasheet.h).
//
// Calling sequence: construct with everything generation knows, add the
// module's own files with addGenerated() (their contents must stay alive
// until the write is done), then addTo() the list of files to write, after
// those files. The datasheet is formatted as it is written, last, so that it
// can give the digests of the files written before it; the data file's digest
// is taken as its pieces pass through teeDataFile().
class InstanceFlowFiles
{
public:
    struct Inputs {
        const rsdp::ModFile* mod = nullptr;
        const rsdp::ModuleModel* model = nullptr;
        const rsdp::ModuleFiles* files = nullptr;
        const rsdp::Device* device = nullptr;
        const rsdp::DeviceFamily* family = nullptr;
        std::string initFormat;   // the format the initialization file was read in
        QString initStamp;        // Host::initFileStamp() of it
        std::uint64_t initWords = 0;
    };

    explicit InstanceFlowFiles(const Inputs& inputs);

    // A file of the module written before the flow files, under its name in
    // the instance directory, with what it is.
    void addGenerated(const std::string& name, const char* role, const QByteArray& content);

    // The data file's pieces on their way to `write`, hashed as they pass.
    bool teeDataFile(const PieceWriter& write);

    // Appends the file list (unless a file name cannot stand in one; then
    // `note` says why, for a warning), the core file and the datasheet, in
    // that order.
    void addTo(QVector<FileToWrite>& outputs, QString* note);

    // The names of the files addTo() added, in the instance directory.
    QStringList names() const { return m_names; }

private:
    struct Written {
        std::string name;
        std::string role;
        QByteArray content; // empty for the data file
    };

    std::string datasheetText();

    Inputs m_in;
    QString m_dir;
    QVector<Written> m_written;
    QCryptographicHash m_dataHash{QCryptographicHash::Sha256};
    std::uint64_t m_dataBytes = 0;
    bool m_dataHashed = false;
    QStringList m_names;
};

} // namespace Host
