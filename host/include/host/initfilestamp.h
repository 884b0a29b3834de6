#pragma once

#include "host/host_global.h"

#include <QString>

// What the module generator read of an instance's initialization file: its
// size and SHA-256 digest, recorded as one line of the generated module's
// header comment,
//
//     // Init file read:  1234 bytes, SHA-256 9f86d081884c7d65...
//
// so that tools that rely on the module's power-up content (the test bench,
// formal checks) can tell when the file was changed after generation.

namespace Host {

// The label that starts the record in the header comment.
HOST_EXPORT QString initFileStampLabel();

// The record of the file at `path` ("1234 bytes, SHA-256 <64 hex digits>"),
// read whole; empty, with `error` set to the reason, when it cannot be read.
HOST_EXPORT QString initFileStamp(const QString& path, QString* error);

// The record in the header comment of the module at `modulePath`: the text
// after the label, empty when the header has none (`error` is then empty too)
// or when the module cannot be read (`error` says why).
HOST_EXPORT QString recordedInitFileStamp(const QString& modulePath, QString* error);

// Whether the module at `modulePath` was generated from the initialization
// file at `initPath` as it is now. Empty when it was; otherwise the reason,
// naming both files and ending with the command that generates the module
// again, `regenerateCommand` (e.g. "ipgen regenerate ram.ipc --force").
HOST_EXPORT QString staleInitFileProblem(const QString& modulePath, const QString& initPath,
                                         const QString& regenerateCommand);

} // namespace Host
