#pragma once

#include "host/host_global.h"

#include <QString>
#include <QtGlobal>

// What an instance's mod file says of the memory generated from it, for the
// host's views of many instances (ipgen report): the mod file is what the
// module was generated from, so it tells the module's shape whatever core
// wrote it.

namespace Host {

struct InstanceSummary {
    QString deviceId;    // the part identifier the module was generated for
    QString moduleName;  // the module's name
    QString language;    // "verilog" or "vhdl"
    qint64 depthA = 0;   // port A (write) depth and width
    qint64 widthA = 0;
    qint64 depthB = 0;   // port B (read) depth and width
    qint64 widthB = 0;
    bool pipeline = false;     // an output register after the read register
    bool asyncReset = false;   // the registers clear without a clock
    QString initFile;    // the initialization file, absolute; empty: none

    // "1024x8 / 256x32": depth x width of port A, then of port B.
    QString shape() const;
};

// Reads the mod file at `modPath` as the module generator reads it. Empty on
// success; otherwise why not, naming the file (and the line).
HOST_EXPORT QString readInstanceSummary(const QString& modPath, InstanceSummary& summary);

} // namespace Host
