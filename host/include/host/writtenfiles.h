#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

namespace Host {

// The files that this process's writers replaced or created, in the order their
// writes were committed. Every host writer records a file here once it is in
// place, and only then; a batch command reads the list to say what it wrote.
HOST_EXPORT void recordWrittenFile(const QString& path);

// The absolute, cleaned paths recorded so far, each once, in order.
HOST_EXPORT QStringList writtenFiles();

// Forgets one recorded file: a write that was undone (Host::FileTransaction).
HOST_EXPORT void forgetWrittenFile(const QString& path);

// Forgets the files recorded so far (before a new run).
HOST_EXPORT void clearWrittenFiles();

} // namespace Host
