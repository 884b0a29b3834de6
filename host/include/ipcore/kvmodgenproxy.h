#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

#include <QObject>
#include <QString>

// Runs the host's module generator on a mod file written by IPCore::genModFile.
//
// The generator reads and checks the mod file (its format is described in
// engine/modgen/modfile.h), looks up the device of its header in the device
// catalogue, reads the memory initialization file when there is one, and
// writes into the mod file's "-path": the module ("<file_name>.v" or ".vhd"),
// its instantiation template ("<file_name>_tmp.v" or "_tmp.vhd"), for a
// Verilog module with an initialization file its data file ("<file_name>.v.memh"),
// and the files a flow takes it by: the file list "<file_name>.f" (left out,
// with a message, when a file name cannot stand in one), the FuseSoC core
// "<file_name>.core" and the datasheet "<file_name>.html" (engine/flow/).
// All are replaced atomically, in one write; after any failure the
// files that were there before are unchanged and nothing new is written.
// Every failure is reported on the host message channel (Host::error) with
// the file and line it concerns.
class HOST_EXPORT KvModGenProxy : public QObject
{
    Q_OBJECT
public:
    explicit KvModGenProxy(QObject* parent = nullptr);
    ~KvModGenProxy() override;

    // Result codes of startModGen.
    enum Result {
        Success = 0,
        ModFileUnreadable = 1, // the mod file cannot be opened or read, or is too large
        ModFileInvalid = 2,    // a line of the mod file is wrong (unknown, missing or
                               // repeated key, bad value, broken rule, bad module
                               // name, a header that disagrees with the catalogue)
        InitFileInvalid = 3,   // the memory initialization file cannot be read or is wrong
        WriteFailed = 4,       // an output file could not be written
        ReservedFlag = 5,      // the reserved third argument was true
        UnknownDevice = 6,     // the header names a device the catalogue lacks
        FileTypeMismatch = 7,  // `type` disagrees with the mod file's "-file_type"
        DoesNotFit = 8         // the estimator refuses the configuration on the device
    };
    Q_ENUM(Result)

    // Generates the module described by `modFile` and returns when done, with
    // a Result code. `type` is the output language the caller expects
    // (IPCore::FileType: 0 Verilog, any other value VHDL); it must agree with
    // the mod file's "-file_type". `flag` is reserved for a future generation
    // option and must be false; true is refused with ReservedFlag and nothing
    // is generated.
    int startModGen(QString modFile, IPCore::FileType type, bool flag);
};
