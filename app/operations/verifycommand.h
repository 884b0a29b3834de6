#pragma once

#include "host/verify.h"

#include <QString>


namespace IPGen {

struct CommonOptions;

// ipgen verify FILE.ipc [--json] [--timeout S] [--module FILE] [--lib FILE]:
// proves that the instance's module (or the module of --module) is the
// documented RAM, or shows an input sequence on which it is not.

// Runs the proof and prints PROVEN, COUNTEREXAMPLE or NOT PROVEN (or one
// JSON document with --json). Exit 0 only on a proof.
int runVerify(const CommonOptions& common, const QString& file,
              const Host::VerifyOptions& options, bool json);

} // namespace IPGen
