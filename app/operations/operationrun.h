#pragma once

#include "childoperation.h"
#include "requests.h"

#include <QString>

class QObject;

namespace IPGen {

class OperationObserver;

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

// The entry point of each operation in this process.
int runOperation(const CreateRequest& request, OperationObserver& observer);
int runOperation(const VerifyRequest& request, OperationObserver& observer);
int runOperation(const TestbenchRequest& request, OperationObserver& observer);
int runOperation(const RegenerateRequest& request, OperationObserver& observer);
int runOperation(const RegenerateAllRequest& request, OperationObserver& observer);
int runOperation(const EstimateRequest& request, OperationObserver& observer);
int runOperation(const ProjectRequest& request, OperationObserver& observer);

inline bool isSeveral(const CreateRequest&) { return false; }
inline bool isSeveral(const VerifyRequest&) { return false; }
inline bool isSeveral(const TestbenchRequest&) { return false; }
inline bool isSeveral(const RegenerateRequest&) { return false; }
inline bool isSeveral(const RegenerateAllRequest&) { return true; }
inline bool isSeveral(const EstimateRequest&) { return false; }
inline bool isSeveral(const ProjectRequest&) { return false; }

// An operation as started: one in this process has ended with exitCode; one
// in a child runs on (`child`, which ends with ChildOperation::finished()).
struct StartedOperation {
    Placement placement = Placement::InProcess;
    ChildOperation* child = nullptr;
    int exitCode = -1;
    QString failure; // why the child did not start; empty when it did
};

// Starts `request` on `instance` where placementOf() puts it for `caller`:
// in this process at once, or in a child of `program` (ChildOperation named
// `name`, owned by `parent`), which reports to `observer` where one is given.
template <typename Request>
StartedOperation startOperation(const QString& name, const QString& instance,
                                const Request& request, Caller caller,
                                OperationObserver* observer, const QString& program,
                                QObject* parent)
{
    StartedOperation started;
    started.placement = placementOf(caller, isSeveral(request));
    if (started.placement == Placement::InProcess) {
        OperationObserver none;
        started.exitCode = runOperation(request, observer ? *observer : none);
        return started;
    }
    auto* child = new ChildOperation(name, instance, program, request.arguments(), parent);
    child->setObserver(observer);
    if (!child->start(&started.failure)) {
        delete child;
        return started;
    }
    started.child = child;
    return started;
}

} // namespace IPGen
