#pragma once

#include "requests.h"

namespace IPGen {

struct Invocation;

// The request of a parsed command line's operation, with the options every
// command shares already resolved (the plug-in directory's default filled in).
CreateRequest createRequest(const Invocation& invocation, const CommonOptions& common);
VerifyRequest verifyRequest(const Invocation& invocation, const CommonOptions& common);
TestbenchRequest testbenchRequest(const Invocation& invocation, const CommonOptions& common);
RegenerateRequest regenerateRequest(const Invocation& invocation, const CommonOptions& common);
EstimateRequest estimateRequest(const Invocation& invocation, const CommonOptions& common);
ProjectRequest projectRequest(const Invocation& invocation, const CommonOptions& common);

} // namespace IPGen
