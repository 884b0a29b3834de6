#pragma once

#include "commonoptions.h"

namespace IPGen {

class OperationObserver;

// `ipgen project`: opens the --project file, then, when asked, makes one
// change to it under its lock: adds each of `add` and every file that each
// project file of `merge` lists, and removes each of `remove`. Reports the
// files the project lists afterwards as the project holds them (member
// "files") and the project file ("project").
int runProject(const CommonOptions& options, const QStringList& add, const QStringList& remove,
               const QStringList& merge, OperationObserver& observer);

// `ipgen project --new FILE`: makes an empty project file under the
// project's lock, written whole or not at all, and never over a file that
// exists (the run fails naming it). Reports what `runProject` reports.
int runNewProject(const QString& file, OperationObserver& observer);

// Opens the project file `file` (Core::ProjectManager::openProject). A file
// that does not exist is answered with how to make one; false after the
// host's message.
bool openProjectFile(const QString& file);

} // namespace IPGen
