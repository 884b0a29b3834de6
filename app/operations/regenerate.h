#pragma once

#include "commonoptions.h"

namespace IPGen {

struct ScriptedChanges;

// Regenerates an instance without a user: runs the core's open() on the
// file's directory and file, checks the options the dialog read, applies the
// changes, confirms the dialog as OK would and answers every message box with
// its default button (the overwrite question with Yes only when `force`),
// printing each box to standard error. On success prints the usage lines and
// one "wrote: PATH" line per file written (or, with `json`, one document
// holding them), and returns 0.
// With a `depfile`, writes the dependency file of the run once it succeeded
// (see depfile.h): the instance file is an input. A `deviceId` moves the
// instance to that device: the dialog estimates and checks for it, and the
// instance file names it once OK succeeded.
int runRegenerate(const CommonOptions& options, const QString& file, bool force,
                  const ScriptedChanges& changes, bool json, const QString& depfile = QString(),
                  const QString& deviceId = QString());

} // namespace IPGen
