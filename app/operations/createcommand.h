#pragma once

#include "commonoptions.h"

#include <QStringList>

namespace IPGen {

class OperationObserver;
struct CreateRequest;
struct ScriptedChanges;

// The output directory of a new instance: made, with its missing parents,
// when it does not exist (saying so), and removed again when the create
// fails, so that a failed create leaves the file system as it was.
class OutputDirectory
{
public:
    // False, after an error message, when a directory cannot be made.
    bool make(const QString& path);
    // Returns exitCode; removes the directories made when it is not 0.
    int keepIf(int exitCode);

private:
    QStringList m_made;  // outermost first
};

// Creates an instance without a user: runs the core's create() on dir and
// the device, makes the changes in its dialog, confirms it as OK would and
// reports as regenerate does. The overwrite question is answered No: an
// instance whose files exist is refused. With `force` it is answered Yes, and
// the existing files are replaced in the confirmation's one transaction
// (Host::FileTransaction), so that a failed create puts every one back.
// With a `depfile`, writes the dependency file of the run once it succeeded
// (see depfile.h): the instance file is one of its outputs.
int runScriptedCreate(const CreateRequest& request, OperationObserver& observer);

} // namespace IPGen
