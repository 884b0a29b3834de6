#pragma once

namespace IPGen {

class OperationObserver;
struct RegenerateRequest;

// Regenerates an instance without a user: runs the core's open() on the
// file's directory and file, checks the options the dialog read, applies the
// changes, confirms the dialog as OK would and answers every message box with
// its default button (the overwrite question with Yes only when `force`),
// each box a message of the report. On success the report holds the usage
// lines and the files written, and the exit code is 0.
// With a `depfile`, writes the dependency file of the run once it succeeded
// (see depfile.h): the instance file is an input. A `device` moves the
// instance to that device (retarget): the dialog estimates and checks for it,
// and the instance file names it once OK succeeded.
int runRegenerate(const RegenerateRequest& request, OperationObserver& observer);

} // namespace IPGen
