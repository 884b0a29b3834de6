#pragma once

namespace IPGen {

struct Invocation;

// Runs the command of a parsed command line (without an error); the exit code.
// `haveDisplay` tells whether a desktop is there (create without one is scripted).
int runInvocation(const Invocation& invocation, bool haveDisplay);

} // namespace IPGen
