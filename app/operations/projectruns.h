#pragma once

#include "regenerateall.h"

namespace IPGen {

// `ipgen verify --project P --all` and `ipgen testbench --project P --all`:
// every instance of the project (or the share of --shard K/N), each in a
// process of its own, `jobs` at a time (runRegenerateSeveral()).

// Proves each instance (ipgen verify FILE.ipc), but those whose proof record
// says they are proven and whose files are unchanged since ("unchanged since
// proven: FILE (PROVEN: method)"), unless `force`. Ends with a summary of
// every instance and its outcome ("proven", "proven, unchanged", "refuted",
// "not proven", "error"); exit 0 only when every one is proven. With --json
// each instance's entry is a document of `ipgen verify FILE.ipc --json`: that
// of its run, or for one unchanged since proven the recorded proof with
// "unchanged": true, or for a run that printed none "status": "failed" and
// the "reason".
int runVerifySeveral(const CommonOptions& options, SeveralInstances request, bool force,
                     OperationObserver& observer);

// Writes each instance's test bench (ipgen testbench FILE.ipc); exit 0 only
// when every bench was written.
int runTestbenchSeveral(const CommonOptions& options, SeveralInstances request,
                        OperationObserver& observer);

} // namespace IPGen
