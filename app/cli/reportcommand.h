#pragma once

#include "commonoptions.h"

namespace IPGen {

// `ipgen report --project FILE [--json] [--html FILE] [--require-proofs]`:
// the project report (reportmodel.h) as text lines, or with `json` one
// document; with `html` also written as one page to that file (whole or not
// at all). Every problem is an error message. Exit 0 only when every device's
// instances fit it and every instance is current, and with `requireProofs`
// also proven as its files are now; without it the proofs are only shown.
int runReport(const CommonOptions& options, bool json, const QString& html,
              bool requireProofs);

} // namespace IPGen
