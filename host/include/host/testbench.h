#pragma once

#include "host/host_global.h"

#include <QString>
#include <QtGlobal>

// The self-checking test bench of an rSDP instance: "<file>_tb.v" or
// "<file>_tb.vhd" (the instance's language) beside the generated module. The
// bench drives both clocks independently through directed phases and a random
// one and compares the module with a reference model of its own; it prints
// its coverage and "PASS", or the first mismatch (docs/testbench.md). It is an extra output: the dialog never writes it and it is not
// added to a project.

namespace Host {

// Clock cycles the bench runs: the default and the largest value.
constexpr qint64 kDefaultTestbenchCycles = 5000;
constexpr qint64 kMaxTestbenchCycles = 1000000000;
// The seed of its random stimulus: the default and the largest value (from 0).
constexpr qint64 kDefaultTestbenchSeed = 1;
constexpr qint64 kMaxTestbenchSeed = 2147483647;

// Writes the bench of the instance file `instanceFile`, running `cycles`
// clock cycles (1 .. kMaxTestbenchCycles) from stimulus seed `seed`
// (0 .. kMaxTestbenchSeed). The instance file's options are checked, the
// module must exist and, when its mod file is beside it, have been generated
// for these options; the initialization file is read as the module generator
// reads it and must be the file the module was generated from
// (staleInitFileProblem()). An existing bench is replaced only with `force`.
// The bench is written whole or not at all and recorded with
// recordWrittenFile().
//
// True when it was written; false, after reporting each fault with
// Host::error() (naming the file, and the key or line), when nothing was.
HOST_EXPORT bool writeInstanceTestbench(const QString& instanceFile, qint64 cycles, qint64 seed,
                                        bool force = false);

} // namespace Host
