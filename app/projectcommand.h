#pragma once

#include "commands.h"

namespace IPGen {

// `ipgen project`: opens the --project file, then, when asked, makes one
// change to it under its lock: adds each of `add` and every file that each
// project file of `merge` lists, and removes each of `remove`. Prints the
// files the project lists afterwards, one per line as the project holds
// them, or with `json` one document with the member "files".
int runProject(const CommonOptions& options, const QStringList& add, const QStringList& remove,
               const QStringList& merge, bool json);

} // namespace IPGen
