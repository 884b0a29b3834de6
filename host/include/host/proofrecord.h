#pragma once

#include "host/host_global.h"

#include <QList>
#include <QString>

// The record of an instance's proof, "<instance>.verify.json" beside its
// instance file: the verdict of `ipgen verify` and the SHA-256 digest of each
// file the proof read (instance file, mod file, module, the module's data file
// and the initialization file), so that a later run of a project's proofs
// proves again only the instances whose files changed.
//
//     {"schema": "rsdp-proof-record", "version": 1, "ipgen": "1.0.0",
//      "verdict": "proven", "detail": "k-induction ...", "seconds": 1.5,
//      "files": [{"role": "instance", "path": "ram.ipc", "sha256": "..."}, ...]}
//
// Paths are relative to the instance's directory, so a project copied or
// checked out elsewhere keeps its records.

namespace Host {

// One file a proof read.
struct ProofInput {
    QString role;    // "instance", "mod", "module", "data" or "init"
    QString path;    // absolute
    QString sha256;  // lower-case hexadecimal
};

// The files a proof of the instance file reads, each with its digest as it
// is now; empty, with `error` naming the file and the reason, when one cannot
// be read (the instance file, its mod file, its module or its initialization
// file missing or unreadable).
HOST_EXPORT QList<ProofInput> proofInputs(const QString& instanceFile, QString* error);

// "<dir>/<base name>.verify.json" for the instance file "<dir>/<base name>.ipc".
HOST_EXPORT QString proofRecordPath(const QString& instanceFile);

// The verdicts a record holds.
enum class ProofVerdict { Proven, Refuted, NotProven };

HOST_EXPORT QString proofVerdictName(ProofVerdict verdict); // "proven", "refuted", "not proven"

// Writes the record of a proof of `inputs` (as proofInputs() gave them before
// the proof ran) atomically beside the instance file. Empty on success, else
// the message naming the record and the reason; an old record stays then.
HOST_EXPORT QString writeProofRecord(const QString& instanceFile,
                                     const QList<ProofInput>& inputs, ProofVerdict verdict,
                                     const QString& detail, double seconds);

// Removes the record of the instance, if there is one (a run that ended
// without a verdict leaves none that could be mistaken for it). Empty on
// success, else why not.
HOST_EXPORT QString removeProofRecord(const QString& instanceFile);

// What the record of an instance says now.
struct ProofState {
    bool recorded = false;  // a readable record of this schema is there
    bool stale = false;     // recorded, but a file it proved changed, went or came, or
                            // another version of ipgen wrote it
    ProofVerdict verdict = ProofVerdict::NotProven; // meaningful when recorded
    QString detail;         // the recorded method (proven, refuted) or reason (not proven)
    double seconds = 0;     // the recorded time of the proof
    QString why;            // not recorded: why not (none, unreadable); stale: what changed
    // Proven, and still of the files as they are.
    bool provenNow() const { return recorded && !stale && verdict == ProofVerdict::Proven; }
};

// The state of the proof of the instance file `instanceFile`. Prints nothing.
HOST_EXPORT ProofState proofState(const QString& instanceFile);

} // namespace Host
