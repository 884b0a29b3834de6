#pragma once

// The commands that put a window before the user: the core's dialog on a new
// or an existing instance, and the main window.

#include <QString>

namespace IPGen {

struct CommonOptions;
struct ScriptedChanges;

// The core's dialog for a new instance in dir for the device, with the
// changes (name, language, options) already made. Exit 0 when the dialog
// closed accepted. With a screenshot file, the dialog is saved as a picture
// and cancelled instead.
int runCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
              const ScriptedChanges& changes, const QString& screenshot);
// The core's dialog on an existing instance file; as runCreate.
int runOpen(const CommonOptions& options, const QString& file, const QString& screenshot);

// The main window; with a screenshot file, the window is saved as a picture
// and closed once it is laid out.
int runWindow(const CommonOptions& options, const QString& screenshot);

} // namespace IPGen
