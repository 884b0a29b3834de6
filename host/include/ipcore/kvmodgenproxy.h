#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

#include <QObject>
#include <QString>

// Runs the host's module generator on a mod file written by IPCore::genModFile.
class HOST_EXPORT KvModGenProxy : public QObject
{
    Q_OBJECT
public:
    explicit KvModGenProxy(QObject* parent = nullptr);
    ~KvModGenProxy() override;

    // Generates the module and returns when done. 0 means success; the other
    // result codes are listed in KvModGenProxy::Result. `flag` is reserved and
    // must be false.
    int startModGen(QString modFile, IPCore::FileType type, bool flag);

    enum Result {
        Success = 0,
        ModFileUnreadable = 1,   // the mod file cannot be opened or read
        ModFileInvalid = 2,      // a line of the mod file is wrong
        InitFileInvalid = 3,     // the memory initialization file is wrong
        WriteFailed = 4,         // an output file could not be written
        ReservedFlag = 5,        // the reserved flag was set
        UnknownDevice = 6        // the header names a device the catalogue lacks
    };
};
