#pragma once

#include "host/testbench.h"

#include <QString>
#include <QtGlobal>

namespace IPGen {

class OperationObserver;
struct TestbenchRequest;

// ipgen testbench FILE.ipc [--cycles N] [--seed S] [--force] [--json]: writes the instance's
// self-checking test bench, "<file>_tb.v" or "<file>_tb.vhd", beside its
// module. The bench is an extra output: the dialog never writes it and it is
// not added to a project.

// The bench's options: --cycles N, --seed S.
struct TestbenchOptions {
    qint64 cycles = Host::kDefaultTestbenchCycles; // clock cycles the bench runs
    qint64 seed = Host::kDefaultTestbenchSeed;     // seed of its random stimulus
};

// Loads the instance's core, which opens the instance file in its dialog:
// the mod file beside it must be the one the dialog would write now
// (checkInstanceAgreement()); then reads the mod file and the
// initialization file and writes the bench;
// an existing bench is replaced only with `force`. Reports the bench as
// written, and "cycles" and "seed", to the observer. Exit 0 when it was
// written, 1 (after an error naming the file) otherwise.
int runTestbench(const TestbenchRequest& request, OperationObserver& observer);

} // namespace IPGen
