#pragma once

#include "commonoptions.h"
#include "instancejobs.h"

#include <QJsonObject>

#include <functional>

namespace IPGen {

class OperationObserver;

// What a regenerate of several instances is asked to do.
struct SeveralInstances {
    QStringList files;            // the instance files given
    bool all = false;             // and every instance of the --project
    int jobs = 0;                 // processes at a time; 0: one per processor it may use
    QStringList instanceOptions;  // handed on to each instance's run
    QString command = QStringLiteral("regenerate"); // each instance's run: ipgen COMMAND FILE.ipc
    QString doneVerb = QStringLiteral("regenerated"); // what a run that succeeds did
    int shard = 0;                // with shards: the share taken, from 1 to shards
    int shards = 0;               // 0: every instance; else the instances split in this many
    // Where set, called for each instance before it runs: true when the
    // instance needs no run, with `outcome` its outcome and `document` its
    // entry in the --json document (the one its own run would print), which
    // the observer is told as the instance's report.
    std::function<bool(const QString& instance, QString& outcome, QJsonObject& document)>
        settled;
    // Where set, the entry in the --json document of an instance whose run
    // printed no document (it crashed, or was never started), in the shape of
    // the document its own run prints, saying `why`; otherwise one of the
    // batch commands' shape with exit code 1 and `why` as its error.
    std::function<QJsonObject(const QString& instance, const QString& why)> failedDocument;
    // Where set, each instance's outcome from its run ("proven", "refuted"),
    // and a summary at the end names each instance with its outcome; the run
    // succeeds only when every outcome is one of `success`.
    std::function<QString(const JobResult& result)> outcome;
    QStringList success;
};

// Regenerates several instances, each by a run of this program on its own
// (`ipgen regenerate FILE.ipc` with the instance options), `jobs` at a time.
// Each run's report goes to the observer as it finishes (instanceFinished(),
// instanceOutput()), with its progress (progress()) and, with request.outcome,
// the outcomes at the end (outcomes()); it prints nothing itself. The report
// is of the batch commands' shape (OperationReport) with "jobs",
// "instances" (one entry per instance: the document that instance's own run
// prints), "failed" and, with request.outcome, "outcomes" (each instance's
// outcome by its path). A selection of no instance (a project that lists none,
// a shard that holds none) is nothing to do, said so, and not a failure. Every instance runs
// whatever the others do; the run fails naming each that failed.
// With request.shards, only the shard's share of the instances runs: the
// instances in the order of their paths relative to the project file's
// folder (the same on every machine), each n-th from the shard's.
int runRegenerateSeveral(const CommonOptions& options, const SeveralInstances& request,
                         OperationObserver& observer);

// The instances of shard `shard` of `shards` (1 <= shard <= shards), each
// path taken relative to `baseDir` for their order.
QStringList shardOf(const QStringList& instances, const QString& baseDir, int shard, int shards);

// The instances a project lists: each module file with an instance file
// (.ipc) of its base name beside it, or with the mod file (.mod) an instance
// writes but no instance file any more, once, in the project's order.
QStringList projectInstances(const QStringList& projectFiles);

} // namespace IPGen
