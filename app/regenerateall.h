#pragma once

#include "commands.h"

namespace IPGen {

// What a regenerate of several instances is asked to do.
struct SeveralInstances {
    QStringList files;            // the instance files given
    bool all = false;             // and every instance of the --project
    int jobs = 0;                 // processes at a time; 0: one per processor it may use
    QStringList instanceOptions;  // handed on to each instance's run
    bool json = false;
};

// Regenerates several instances, each by a run of this program on its own
// (`ipgen regenerate FILE.ipc` with the instance options), `jobs` at a time.
// Each run's report is printed as it finishes, every line with the instance
// in front ("ip/a.ipc: wrote: ..."), or with --json gathered into one
// document, one entry per instance under "instances". On a terminal a
// progress line stays at the bottom of standard error. Every instance runs
// whatever the others do; the run fails naming each that failed.
int runRegenerateSeveral(const CommonOptions& options, const SeveralInstances& request);

// The instances a project lists: each module file with an instance file
// (.ipc) of its base name beside it, or with the mod file (.mod) an instance
// writes but no instance file any more, once, in the project's order.
QStringList projectInstances(const QStringList& projectFiles);

} // namespace IPGen
