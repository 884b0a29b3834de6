#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

namespace Host {

// The files that this process's readers took content from for what it
// generates: the catalogues the cores parsed, the initialization files the
// generator read. A batch command names them in a dependency file, so that a
// build system regenerates an instance when one of them changes.
HOST_EXPORT void recordInputFile(const QString& path);

// The absolute, cleaned paths recorded so far, each once, in order.
HOST_EXPORT QStringList inputFiles();

} // namespace Host
