#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

namespace DEV { class DeviceArg; }

namespace IPCore {

// Reads a JSON catalogue file into a flat map: nested objects become dotted
// keys ("ipcore.doc.summary"), arrays become lists, numbers stay numbers.
// A missing or malformed file gives an empty map and a host message.
HOST_EXPORT QMap<QString, QVariant> processIPInfoSpec(const QString& path);

// True when "ipcore.id", "ipcore.name" and "ipcore.category" are non-empty;
// otherwise a host message names the key that failed.
HOST_EXPORT bool checkCommonInfo(const QMap<QString, QVariant>& info);

// Device support rule: an unsupported entry wins; an empty supported list
// admits every device; entries match the family or the device name, '*' is a
// wildcard.
HOST_EXPORT bool isSupported(const DEV::DeviceArg& device, const QStringList& unsupported,
                             const QStringList& supported);

// The first line of a mod file: names the target device so that the
// generator can read it back.
HOST_EXPORT QString modfileHeader(const DEV::DeviceArg& device);

// Writes <dir>/<fileName>.mod, one line per entry, atomically. Returns its
// path, or an empty text (with a host message) on failure.
HOST_EXPORT QString genModFile(const QString& fileName, const QString& dir,
                               const QStringList& lines);

// "verilog" for 0, "vhdl" for any other value.
HOST_EXPORT QString fileTypeString(FileType type);

// Writes an IP configuration file (INI): header keys at the top level, options
// in the group "Config", atomically. True when the file was written and reads back.
HOST_EXPORT bool writeIPConfig(const QString& path, const QMap<QString, QVariant>& header,
                               const QMap<QString, QVariant>& options);

// QSettings reads a value that starts with "@Variant(" or "@DateTime(" as a
// QDataStream of its own, which a crafted file can make allocate without
// bound. No IP configuration file holds one (a text that starts with '@' is
// written as "@@..."), so a reader refuses such a file before QSettings reads
// it. Returns the number of the first line that holds one, or 0 (also for a
// file that cannot be read).
HOST_EXPORT int serializedValueLine(const QString& path);

// True when path lies in dir or below it (cleaned absolute paths, compared by
// component; relative paths are taken against the current directory).
HOST_EXPORT bool isUnderDir(const QString& dir, const QString& path);

// The one form in which an instance's files (its .ipc and its .mod) hold a
// file the instance reads (its memory initialization file): relative to the
// instance's output directory `dir`, with "/" separators and no "." or ".."
// component beyond the leading ones, whatever form `path` was given in. A
// relative `path` is taken against `dir`, as the generator reads it, and
// native separators are accepted. So the same file gives the same text,
// whoever writes the instance, with or without a project, from any working
// directory. An empty `path` stays empty.
// Both are taken in their one form on disk, canonicalInstanceDir(): the
// directory reached through a symbolic link gives the text that the real
// path gives.
HOST_EXPORT QString instanceFilePath(const QString& dir, const QString& path);

// The one form of the directory `dir` on disk: absolute, cleaned, every
// symbolic link in it resolved (QFileInfo::canonicalFilePath()); a part that
// does not exist yet is appended as given to the form of the part that
// does. So one output directory has one name, however it was reached: the
// mod file's -path and the paths relative to it are made from it, and the
// checks that compare them compare it.
HOST_EXPORT QString canonicalInstanceDir(const QString& dir);

// The file that an instance in `dir` means by `stored` (the text of its
// .ipc or .mod, relative to `dir` or absolute, as any earlier writer left
// it): a cleaned absolute path. Empty stays empty.
HOST_EXPORT QString resolveInstanceFilePath(const QString& dir, const QString& stored);

// Adds files to the open project; with none open, changes nothing, silently.
HOST_EXPORT void addFilesToProject(const QStringList& files);

// Resource estimate of a semi-dual-port RAM on a device. The last three
// arguments are reserved and must be 0, false, false.
HOST_EXPORT numRecord calSdp(std::string device, int depthA, int widthA, int depthB,
                             int widthB, bool pipeline, int reserved0, bool reserved1,
                             bool reserved2);

} // namespace IPCore
