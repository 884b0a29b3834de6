#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>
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

// The first disagreement of the mod file `modPath` with `lines`, the
// argument lines that the core's dialog, having read the instance file
// `instanceFile`, would hand to the generator (Host::DryConfirmation): as
// "MOD:LINE: the module was generated with -KEY FOUND, but IPC asks for
// EXPECTED; generate it again (ipgen regenerate IPC --force)", or the line
// each holds; a missing or unreadable mod file likewise. Only line ends
// ("\n", "\r\n") may differ. Empty when the two agree. Knows nothing of any
// core: a mod file is compared line by line.
HOST_EXPORT QString modFileDisagreement(const QString& modPath, const QStringList& lines,
                                        const QString& instanceFile);

// Writes the bench of the instance file `instanceFile`, whose module's files
// are named `fileName` (as its core's dialog names them), running `cycles`
// clock cycles (1 .. kMaxTestbenchCycles) from stimulus seed `seed`
// (0 .. kMaxTestbenchSeed). The configuration is read from the mod file
// "<fileName>.mod" beside the instance file, which the caller has found to
// agree with the instance (modFileDisagreement()); the module must exist; the
// initialization file is read as the module generator reads it and must be
// the file the module was generated from (staleInitFileProblem()). An
// existing bench is replaced only with `force`; one that holds the bytes
// this run would write is up to date, said so with Host::info(), and kept. The bench is written whole or
// not at all and recorded with recordWrittenFile().
//
// True when it was written or up to date; false, after reporting each fault with
// Host::error() (naming the file, and the key or line), when nothing was.
HOST_EXPORT bool writeInstanceTestbench(const QString& instanceFile, const QString& fileName,
                                        qint64 cycles, qint64 seed, bool force = false);

} // namespace Host
