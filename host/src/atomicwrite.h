#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstddef>
#include <functional>

// Files written whole or not at all, with every step of the write checked.
//
// Each file is written unbuffered into a temporary file beside its target
// (named after it, with a suffix of kTemporarySuffixLength bytes), synced once,
// closed, and renamed over the target. Any failure (open, write, sync, close,
// rename) is reported with the file and the system's reason, and leaves every
// file as it was before the call.
//
// Targets:
// - An existing file keeps its mode, and its group where the process may set it.
// - A file the process may not write (a read-only file, for a user other than
//   root) is refused, not replaced.
// - A symbolic link is written through: the file it points to is replaced, and
//   the link stays. A link that points nowhere, or into a loop, is refused.
// - A directory, FIFO, device or socket is refused.
// - A name that is too long once the suffix is added is refused up front.
//
// Every file written is recorded with Host::recordWrittenFile(), under the
// path the caller named, once all of them are in place.
//
// While a Host::FileTransaction is open, the old files are kept after the
// call, for the transaction to put back or drop; in one on a unit, each
// temporary file and each replacement is recorded in the unit's journal
// before it is made (host/src/journal.h), and the directories are synced
// once the files are in place. Every temporary file is registered while it
// exists, so that exit and the stop signals remove it.

namespace Host {

// Writes `size` bytes at `data` into the file being written; false when that
// failed (the write reports why).
using PieceWriter = std::function<bool(const char* data, std::size_t size)>;

// One file to write.
struct FileToWrite {
    QString path;       // as the caller names it (and as it is reported)
    QByteArray content; // QByteArray::fromRawData() spares a copy of a large text
    // Where set, the content instead: a text too large to hold whole, which
    // this hands to its PieceWriter in pieces and stops at the first that
    // fails; true when every piece was written.
    std::function<bool(const PieceWriter&)> pieces = {};
    // A file that other units change too (the project): rolled back only
    // while it still holds what this write put there.
    bool shared = false;
};

// The length of the suffix that a temporary file adds to its target's name.
constexpr int kTemporarySuffixLength = 7;

// Writes all `files` or none: all are written to temporary files before any
// target is replaced, and should replacing one fail, the files replaced before
// it get their old content back (held under a hard link until all are in
// place; copied where the file system has no hard links), or are removed if
// they did not exist.
//
// Returns an empty text on success, else a message naming the file and the reason.
QString writeFilesAtomically(const QVector<FileToWrite>& files);

// The same for one file.
QString writeFileAtomically(const QString& path, const QByteArray& content);

// Empty when `path` and its temporary file's name are within the limits of the
// file system that would hold it, else why not; lets a caller that writes
// several files one after another refuse them all before writing the first.
QString pathLengthProblem(const QString& path);

} // namespace Host
