/*
 * Copies the fields of a parsed Invocation into the request of one operation, so that the
 * operations need not know the command line. Nothing is checked here; the values are taken as they
 * stand.
 */
#include "commandrequests.h"

#include "commandline.h"

namespace IPGen {

namespace {

// Shared by create, regenerate and estimate, so the three read --set alike. The object is built
// from the sets first, and name and language are then assigned on it.
ScriptedChanges changesOf(const Invocation& inv)
{
    ScriptedChanges changes = ScriptedChanges::fromSets(inv.sets);
    changes.name = inv.name;
    changes.language = inv.language;
    return changes;
}

} // namespace

CreateRequest createRequest(const Invocation& inv, const CommonOptions& common)
{
    CreateRequest request;
    request.common = common;
    request.dir = inv.dir;
    request.device = inv.device;
    request.changes = changesOf(inv);
    request.depfile = inv.depfile;
    request.force = inv.force;
    return request;
}

VerifyRequest verifyRequest(const Invocation& inv, const CommonOptions& common)
{
    VerifyRequest request;
    request.common = common;
    request.file = inv.file;
    request.options = inv.verify;
    return request;
}

TestbenchRequest testbenchRequest(const Invocation& inv, const CommonOptions& common)
{
    TestbenchRequest request;
    request.common = common;
    request.file = inv.file;
    request.options = inv.testbench;
    request.force = inv.force;
    return request;
}

// Carries a single file, the first of those given; a run over several instances needs one request
// for each.
RegenerateRequest regenerateRequest(const Invocation& inv, const CommonOptions& common)
{
    RegenerateRequest request;
    request.common = common;
    request.file = inv.file;
    request.force = inv.force;
    request.changes = changesOf(inv);
    request.depfile = inv.depfile;
    request.device = inv.device;
    return request;
}

EstimateRequest estimateRequest(const Invocation& inv, const CommonOptions& common)
{
    EstimateRequest request;
    request.common = common;
    // --all-devices wins over --device: the name is dropped, and an empty device goes into the
    // request.
    request.device = inv.allDevices ? QString() : inv.device;
    request.changes = changesOf(inv);
    return request;
}

ProjectRequest projectRequest(const Invocation& inv, const CommonOptions& common)
{
    ProjectRequest request;
    request.common = common;
    request.add = inv.add;
    request.remove = inv.remove;
    request.merge = inv.merge;
    request.newProject = inv.newProject;
    return request;
}

} // namespace IPGen
