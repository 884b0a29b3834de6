/*
 * Decides where an operation runs and maps each request type to the function that carries it out.
 * The overloads of runOperation() let the startOperation() template pick the entry point from the
 * request's type; each passes the observer on and returns what its function returns, which becomes
 * the exit code.
 */
#include "operationrun.h"

#include "createcommand.h"
#include "estimate.h"
#include "projectcommand.h"
#include "regenerate.h"
#include "regenerateall.h"
#include "testbenchcommand.h"
#include "verifycommand.h"

namespace IPGen {

Placement placementOf(Caller caller, bool severalInstances)
{
    // Tested before the caller, so a window's run over several instances gets Children too, not
    // the single Child.
    if (severalInstances)
        return Placement::Children;
    return caller == Caller::Window ? Placement::Child : Placement::InProcess;
}

int runOperation(const CreateRequest& request, OperationObserver& observer)
{
    return runScriptedCreate(request, observer);
}

int runOperation(const VerifyRequest& request, OperationObserver& observer)
{
    return runVerify(request, observer);
}

int runOperation(const TestbenchRequest& request, OperationObserver& observer)
{
    return runTestbench(request, observer);
}

int runOperation(const RegenerateRequest& request, OperationObserver& observer)
{
    return runRegenerate(request, observer);
}

int runOperation(const EstimateRequest& request, OperationObserver& observer)
{
    return runEstimate(request.common, request.device, request.changes, observer);
}

int runOperation(const ProjectRequest& request, OperationObserver& observer)
{
    // A non-empty newProject wins: add, remove and merge of the same request are then not looked
    // at.
    if (!request.newProject.isEmpty())
        return runNewProject(request.newProject, observer);
    return runProject(request.common, request.add, request.remove, request.merge, observer);
}

int runOperation(const RegenerateAllRequest& request, OperationObserver& observer)
{
    SeveralInstances several;
    several.all = true;
    // Each instance's run: what the command line hands on of the request.
    several.instanceOptions = request.arguments().mid(2);
    return runRegenerateSeveral(request.common, several, observer);
}

} // namespace IPGen
