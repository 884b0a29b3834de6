#include "commandrequests.h"

#include "commandline.h"

namespace IPGen {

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

RegenerateRequest regenerateRequest(const Invocation& inv, const CommonOptions& common)
{
    RegenerateRequest request;
    request.common = common;
    request.file = inv.file;
    request.force = inv.force;
    request.changes = ScriptedChanges::fromSets(inv.sets);
    request.changes.name = inv.name;
    request.changes.language = inv.language;
    request.depfile = inv.depfile;
    request.device = inv.device;
    return request;
}

} // namespace IPGen
