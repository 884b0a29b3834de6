#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

// The formal proof that an instance's generated module is the RAM that the
// user guide documents: a miter of the module against a reference model
// written from the documented behaviour, checked by Yosys (write_smt2),
// yosys-smtbmc and z3 with the memory-correspondence invariant, for every
// input sequence from power-up. docs/verify.md describes the method.

namespace Host {

// The whole proof's time limit: the default and the largest value (seconds).
constexpr int kDefaultVerifyTimeout = 600;
constexpr int kMaxVerifyTimeout = 86400;

struct VerifyOptions {
    int timeoutSeconds = kDefaultVerifyTimeout; // for the whole proof
    QString moduleFile; // empty: the instance's generated module; else a Verilog module to check
    QString libFile;    // empty: none; else Verilog models of the cells that moduleFile uses
};

struct VerifyResult {
    enum class Status {
        Proven,         // equivalent for every input sequence from power-up
        Counterexample, // an input sequence from power-up on which the outputs differ
        NotProven,      // no proof and no counterexample (time limit, invariant not inductive)
        Failed          // the proof could not be set up (reported with Host::error())
    };
    Status status = Status::Failed;
    QString method;           // how it was proven or refuted
    double seconds = 0;       // time taken by the tools
    QString reason;           // NotProven: why
    QStringList cycles;       // Counterexample: the inputs, one line per cycle
    QString firstDifference;  // Counterexample: the first cycle whose outputs differ
    QString vcdPath;          // Counterexample: the trace written beside the instance
};

// Proves the module of the instance file `instanceFile` (or options.moduleFile)
// against the documented behaviour of the configuration in the instance's mod
// file, with the power-up content of its initialization file. Refuses (Failed)
// an instance whose module is missing or older than its instance file, mod
// file or initialization file, and names a tool that is not installed.
HOST_EXPORT VerifyResult verifyInstance(const QString& instanceFile,
                                        const VerifyOptions& options);

} // namespace Host
