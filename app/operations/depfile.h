#pragma once

#include <QString>
#include <QStringList>

namespace Host { class PluginLoader; }
namespace IPCore { class BaseIPCore; }

namespace IPGen {

// Dependency files in the syntax of make, the form compilers write with
// -MD -MF, which GNU make includes and Ninja reads (deps = gcc):
//
//   ip/ram.d ip/ram.v ip/ram_tmp.v: ip/ram.ipc /opt/ipgen/plugins/librsdp.so (backslash)
//    /opt/ipgen/plugins/rsdp.ipspec
//   ip/ram.ipc:
//   /opt/ipgen/plugins/librsdp.so:
//   ...
//
// The first rule names the dependency file itself (as -MT FILE.d adds it)
// and what one run wrote, then every file they were made from;
// each input also gets a rule of its own with nothing to do (as -MP adds), so
// that make goes on when an input is removed. Paths below the current
// directory are written relative to it, as the build system named them,
// others absolute. A space or tab is written "\ " (backslashes before it
// doubled), "#" as "\#", "$" as "$$", ":" as "\:" (but a drive letter's), as
// both GNU make and Ninja read them.

// The text of a dependency file, or empty with `problem` set when a path
// cannot be written in make's syntax (a line break in it).
QString dependencyText(const QStringList& outputs, const QStringList& inputs, QString& problem);

// The path as make reads it, as above.
QString makeEscaped(const QString& path);

// The dependency file of one create or regenerate run, written to `file`
// once the run succeeded: its outputs are the dependency file, the files the run wrote (but the
// project file, and the instance file when it is an input), its inputs the
// instance file (when `instanceIsInput`), every file the host read content
// from (the catalogue, the initialization file) and the library of `core`.
// Empty on success, else why not.
QString writeRunDependencies(const QString& file, const QString& instanceFile,
                             bool instanceIsInput, const QString& projectFile,
                             const Host::PluginLoader& loader, const IPCore::BaseIPCore* core);

// Writes the dependency file whole (QSaveFile) and records it as written.
// Empty on success, else the message naming the file and the reason.
QString writeDependencyFile(const QString& file, const QString& text);

} // namespace IPGen
