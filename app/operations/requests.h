#pragma once

#include "commonoptions.h"
#include "scriptedchanges.h"
#include "testbenchcommand.h"

#include "host/verify.h"

#include <QString>
#include <QStringList>

namespace IPGen {

// What each operation is asked to do. The command line's parser fills them
// from its options; the window builds the same ones. arguments() is the
// command line of a child ipgen that runs the request and prints its report
// as one JSON document ("verify FILE --json --plugins DIR ..."): the options
// that differ from their defaults, then --plugins, --project and --core where
// set.

// Proves that the instance's module (or --module) is the documented RAM.
struct VerifyRequest {
    CommonOptions common;
    QString file;                 // the instance file
    Host::VerifyOptions options;  // --timeout, --module, --lib

    QStringList arguments() const;
};

// Writes the instance's self-checking test bench beside its module.
struct TestbenchRequest {
    CommonOptions common;
    QString file;
    TestbenchOptions options;     // --cycles, --seed
    bool force = false;           // an existing bench is replaced

    QStringList arguments() const;
};

// Creates an instance without a user: the core's dialog on a new instance in
// `dir` for the device, with the changes, confirmed as OK would.
struct CreateRequest {
    CommonOptions common;
    QString dir;                  // the output directory; empty: the current one
    QString device;               // --device
    ScriptedChanges changes;      // --name, --language, --set
    QString depfile;              // the run's dependency file; empty: none
    bool force = false;           // existing files of the instance are replaced

    QStringList arguments() const;
};

// Regenerates one instance through its core's dialog, confirmed as OK
// would; with a device, moves it to that device (retarget).
struct RegenerateRequest {
    CommonOptions common;
    QString file;
    bool force = false;           // the overwrite question is answered Yes
    ScriptedChanges changes;      // --name, --language, --set
    QString depfile;              // the run's dependency file; empty: none
    QString device;               // --device: the device it moves to; empty: its own

    QStringList arguments() const;
};

// Regenerates every instance of the project, each in a child of its own.
struct RegenerateAllRequest {
    CommonOptions common;         // its project is the one whose instances run
    bool force = false;

    QStringList arguments() const;
};

// The resource estimate of a configuration, the core's defaults with the
// changes' options, on one device or on every device of the catalogue.
struct EstimateRequest {
    CommonOptions common;
    QString device;               // --device; empty: every device (--all-devices)
    ScriptedChanges changes;      // --set

    QStringList arguments() const;
};

// A project's files: listed, and changed under the project's lock when
// asked (added, removed, merged from other projects); or a new project made.
struct ProjectRequest {
    CommonOptions common;         // its project is the one listed and changed
    QStringList add;              // --add
    QStringList remove;           // --remove
    QStringList merge;            // --merge: projects whose files are added
    QString newProject;           // --new: the project file to make instead; empty: none

    QStringList arguments() const;
};

// The options every child run gets: --plugins, --project and --core where set.
QStringList commonArguments(const CommonOptions& common);
// --name, --language and each --set KEY=VALUE in the order given.
QStringList changeArguments(const ScriptedChanges& changes);

} // namespace IPGen
