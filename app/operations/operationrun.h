#pragma once

namespace IPGen {

// Who asks for an operation.
enum class Caller {
    CommandLine, // may wait for it, and is stopped by a signal
    Window       // must stay responsive, and cancels with a button
};

// Where an operation runs.
enum class Placement {
    InProcess, // the entry point in this process, reporting to the caller's observer
    Child,     // one child `ipgen COMMAND FILE --json` (the request's arguments()),
               // whose document is read back into the report (ChildOperation)
    Children   // one child `ipgen COMMAND FILE --json` per instance, `--jobs` at a time
               // (runRegenerateSeveral())
};

// The one rule for both front ends: an operation on several instances runs
// each in a child of its own; a caller that must stay responsive runs even
// one instance in a child, which it can cancel (SIGTERM, then SIGKILL and
// the sweep of the process tree); otherwise it runs in this process. A child
// is itself a command-line caller with one instance, so it runs the
// operation in its own process.
Placement placementOf(Caller caller, bool severalInstances);

} // namespace IPGen
