#pragma once

#include <QList>
#include <QString>

namespace IPCore { class BaseIPCore; }

namespace IPGen {

// The core that the command line uses when neither --core nor the instance
// file names one.
extern const char kDefaultCoreId[];

// The core with this identifier, or null.
IPCore::BaseIPCore* findCore(const QList<IPCore::BaseIPCore*>& cores, const QString& id);

// The "type" header entry of an IP configuration file: the identifier of the
// core it belongs to; empty when the file has none or cannot be read.
QString instanceType(const QString& ipcFile);

struct CoreChoice {
    IPCore::BaseIPCore* core = nullptr;
    QString error;  // why there is no core, naming the identifier and the loaded ones
};

// Picks the core for a command: `explicitId` when given (and then the instance
// file, if any, must be of that type), else the type the instance file names,
// else `fallbackId`, else the one core loaded when there is only one.
CoreChoice chooseCore(const QList<IPCore::BaseIPCore*>& cores, const QString& explicitId,
                      const QString& ipcFile, const QString& fallbackId);

} // namespace IPGen
