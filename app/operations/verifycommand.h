#pragma once

namespace IPGen {

class OperationObserver;
struct VerifyRequest;

// ipgen verify FILE.ipc [--json] [--timeout S] [--module FILE] [--lib FILE]:
// proves that the instance's module (or the module of --module) is the
// documented RAM, or shows an input sequence on which it is not.

// Runs the proof and reports it to the observer in the result shape
// (OperationReport::Shape::Result): "instance", "status" ("proven",
// "counterexample", "not proven", "failed"), "seconds", "method", "reason",
// and for a counterexample "cycles", "firstDifference" and "vcd". Exit 0 only
// on a proof whose record was written.
int runVerify(const VerifyRequest& request, OperationObserver& observer);

} // namespace IPGen
