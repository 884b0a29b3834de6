/*
 * Runs one command over several instance files by starting this program again for each, and merges
 * the documents the runs print into one report. The selection is built from the given files and
 * the project, cut down to a shard, and stripped of instances that are already settled; runJobs()
 * then runs the rest and calls back as each one ends. Results are kept by position in the instance
 * list, so the report has the order of the selection and not the order of finishing. A stop by a
 * signal still yields a complete report, after which the process ends itself by the same signal.
 */
#include "regenerateall.h"

#include "operationrecorder.h"
#include "instancejobs.h"
#include "projectcommand.h"

#include "core/projectmanager.h"
#include "host/messages.h"
#include "host/processors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QVector>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace IPGen {

namespace {

// The document of an instance's run, or one that says why there is none.
QJsonObject instanceDocument(const JobResult& result, const QString& instance,
                             const SeveralInstances& request)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(result.out, &error);
    // A crashed run's output is not used even when it parses, since the process did not reach its
    // regular end; the entry then carries the failure text instead.
    if (!result.crashed && error.error == QJsonParseError::NoError && doc.isObject())
        return doc.object();
    const QString why =
        result.crashed ? result.failure : QStringLiteral("the run printed no JSON document");
    // The caller's own shape goes before the general one below, so that its entries look alike
    // whether or not the run printed a document.
    if (request.failedDocument)
        return request.failedDocument(instance, why);
    QJsonObject entry;
    // The exit code of a crashed run says nothing, so the entry counts as a plain failure. A run
    // that ended by itself but printed no document keeps its own code.
    const int code = result.crashed ? int(ExitFailure) : result.exitCode;
    entry.insert(QStringLiteral("command"), request.command);
    entry.insert(QStringLiteral("instance"), instance);
    entry.insert(QStringLiteral("exitCode"), code);
    entry.insert(QStringLiteral("status"), exitStatusName(code));
    entry.insert(QStringLiteral("meaning"), exitStatusMeaning(code));
    QJsonObject message;
    message.insert(QStringLiteral("kind"), QStringLiteral("error"));
    message.insert(QStringLiteral("text"), why);
    entry.insert(QStringLiteral("messages"), QJsonArray{message});
    stampDocument(entry, request.command);
    return entry;
}

// Names the three usual stop signals; another one is shown by its number, as in "signal 3".
QString signalName(int signal)
{
    switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

} // namespace

// Sorts by the path relative to baseDir and then deals the instances out in turn. With five
// instances and two shards, shard 1 gets positions 0, 2 and 4 and shard 2 gets 1 and 3. The shares
// are disjoint and together hold the whole list, provided that each machine passes the same
// instances. A shard number above the count of instances gets an empty share.
QStringList shardOf(const QStringList& instances, const QString& baseDir, int shard, int shards)
{
    const QDir base(baseDir);
    QList<QPair<QString, QString>> ordered;
    // The relative path serves for sorting only; the path as it was given travels along and is
    // what the share returns.
    for (const QString& instance : instances)
        ordered.append({QDir::cleanPath(base.relativeFilePath(QFileInfo(instance).absoluteFilePath())),
                        instance});
    std::sort(ordered.begin(), ordered.end());
    QStringList share;
    // The start at shard - 1 needs a shard of at least 1, and the step needs shards of at least 1,
    // or the loop would not advance.
    for (int i = shard - 1; i < ordered.size(); i += shards)
        share << ordered.at(i).second;
    return share;
}

QStringList projectInstances(const QStringList& projectFiles)
{
    QStringList instances;
    for (const QString& file : projectFiles) {
        const QFileInfo info(file);
        const QDir dir = info.absoluteDir();
        // completeBaseName() drops only the last suffix, so "fifo.a.v" leads to "fifo.a.ipc".
        const QString ipc = dir.filePath(info.completeBaseName() + QStringLiteral(".ipc"));
        // A module with its mod file but no instance file beside it was made
        // by an instance whose file has gone: it counts, and its run fails
        // saying so, rather than leaving the module silently as it was.
        const bool made = QFileInfo(ipc).isFile()
                          || QFileInfo(dir.filePath(info.completeBaseName()
                                                    + QStringLiteral(".mod"))).isFile();
        // An entry that is itself the .ipc path is no module and selects nothing on its own. The
        // last test keeps an instance single when two listed files share a base name, such as
        // ram.v and ram.vhd.
        if (ipc != file && made && !instances.contains(ipc))
            instances << ipc;
    }
    return instances;
}

int runRegenerateSeveral(const CommonOptions& options, const SeveralInstances& request,
                         OperationObserver& observer)
{
    OperationRecorder report(request.command, observer);
    // The document has its lists also when the run ends before any instance.
    report.insert(QStringLiteral("instances"), QJsonArray());
    report.insert(QStringLiteral("failed"), QJsonArray());
    QStringList instances;
    // Duplicates are dropped by their exact spelling, and the first occurrence keeps its place.
    for (const QString& f : request.files)
        if (!instances.contains(f))
            instances << f;
    if (request.all) {
        if (!openProjectFile(options.project))
            return report.finish(ExitFailure);
        const QStringList listed =
            projectInstances(Core::ProjectManager::currentProject()->files());
        // Nothing to do is no failure, as a shard that holds no instance.
        if (listed.isEmpty() && instances.isEmpty())
            Host::info(QStringLiteral("%1: the project lists no instance (a module file with "
                                      "its .ipc beside it); nothing to do")
                           .arg(QDir::toNativeSeparators(options.project)));
        for (const QString& f : listed) {
            // Project instances come as absolute paths, while the user may have given the same
            // file relative to the current directory, so both spellings are looked up. With /p as
            // the current directory, /p/ip/ram.ipc is added as ip/ram.ipc; a file outside the
            // current directory keeps its absolute path.
            const QString shown = QDir::current().relativeFilePath(f);
            if (!instances.contains(f) && !instances.contains(shown))
                instances << (shown.startsWith(QLatin1String("../")) ? f : shown);
        }
    }

    if (request.shards > 0) {
        // The total is taken before the split, because the message names both figures: shard 2 of
        // 2 over five instances reads "shard 2/2: 2 of 5 instances".
        const int total = instances.size();
        // The order must not depend on where a machine keeps its checkout, hence the project's
        // folder as base; without a project selection the current directory takes its place.
        const QString base = request.all ? QFileInfo(options.project).absolutePath()
                                         : QDir::currentPath();
        instances = shardOf(instances, base, request.shard, request.shards);
        if (total > 0)
            Host::info(QStringLiteral("shard %1/%2: %3 of %4 instances%5")
                           .arg(request.shard)
                           .arg(request.shards)
                           .arg(instances.size())
                           .arg(total)
                           .arg(instances.isEmpty() ? QStringLiteral("; nothing to do")
                                                    : QString()));
    }

    // These three lists are indexed by the position in instances. The runs below can be fewer, so
    // a run's index has to go through runInstance before it is used here.
    QVector<QJsonObject> documents(instances.size());
    QVector<QString> outcomes(instances.size());
    QVector<bool> ended(instances.size(), false);
    QList<QStringList> runs;
    QList<int> runInstance; // the instance of each run
    for (int i = 0; i < instances.size(); ++i) {
        // The callback fills the outcome and the document in place. A settled instance starts no
        // process, is left out of the progress figures and cannot join the failed ones.
        if (request.settled && request.settled(instances.at(i), outcomes[i], documents[i])) {
            ended[i] = true;
            observer.instanceFinished(QDir::toNativeSeparators(instances.at(i)),
                                      OperationReport::fromJson(documents.at(i), ExitOk));
            continue;
        }
        QStringList args{request.command, instances.at(i)};
        args << request.instanceOptions;
        // Each run's document is read back into its report, which the
        // observer renders (the text lines, for a run without --json).
        if (!args.contains(QStringLiteral("--json")))
            args << QStringLiteral("--json");
        runs << args;
        runInstance << i;
    }

    const int jobs = request.jobs > 0 ? request.jobs : Host::usableProcessors();
    report.insert(QStringLiteral("jobs"), jobs);
    // A proof runs parts of itself side by side (IPGEN_VERIFY_JOBS); the runs
    // side by side here share the processors instead of each taking them all.
    if (!qEnvironmentVariableIsSet("IPGEN_VERIFY_JOBS")) {
        // The children inherit this variable. With 8 processors, 4 jobs and 6 runs, 4 run side by
        // side and each may use 2. The inner max() avoids a division by zero when there are no
        // runs, and the outer one leaves each run at least 1 when jobs outnumber processors.
        const int sideBySide = std::max(1, std::min(jobs, int(runs.size())));
        qputenv("IPGEN_VERIFY_JOBS",
                QByteArray::number(std::max(1, Host::usableProcessors() / sideBySide)));
    }
    if (!runs.isEmpty())
        observer.progress(0, int(runs.size()), 0, request.doneVerb);
    QList<int> failedRuns;
    int finished = 0;
    int worst = ExitOk;
    const int stoppedBy = runJobs(QCoreApplication::applicationFilePath(), runs, jobs,
                                  [&](const JobResult& run) {
        // The index is translated from the list of runs to the list of instances on a copy, so
        // that request.outcome also sees the instance's position.
        JobResult result = run;
        result.index = runInstance.at(run.index);
        ended[result.index] = true;
        const QString instance = QDir::toNativeSeparators(instances.at(result.index));
        if (request.outcome)
            outcomes[result.index] = request.outcome(result);
        // With an outcome callback, exit code 0 is not enough: the outcome must also be one of the
        // successful ones.
        const bool ok = !result.crashed && result.exitCode == ExitOk
                        && (!request.outcome || request.success.contains(outcomes.at(result.index)));
        documents[result.index] = instanceDocument(result, instance, request);
        QJsonParseError error;
        // The output is parsed again because instanceDocument() returns an entry in any case, and
        // the observer should get a report only from a document that the run printed itself.
        const QJsonDocument doc = QJsonDocument::fromJson(result.out, &error);
        const bool printedDocument = error.error == QJsonParseError::NoError && doc.isObject();
        if (printedDocument)
            observer.instanceFinished(
                instance, OperationReport::fromJson(doc.object(), result.exitCode, result.err));
        // Standard output is passed on raw only when it was no document; otherwise the observer
        // has had its content through the report above.
        observer.instanceOutput(instance, printedDocument ? QByteArray() : result.out,
                                result.err, result.crashed ? result.failure : QString());
        ++finished;
        if (!ok) {
            failedRuns << result.index;
            // A run can exit with 0 and still fail by its outcome; it then counts as ExitFailure,
            // so that the whole run cannot end as a success.
            const int code = result.crashed || result.exitCode == ExitOk ? int(ExitFailure)
                                                                         : result.exitCode;
            // ExitUsage survives only if the first failure had it and no later one was an
            // ExitFailure. A usage failure followed by an ExitFailure gives ExitFailure, and the
            // reverse order gives ExitFailure as well.
            if (worst == ExitOk || code == ExitFailure)
                worst = code == ExitUsage ? ExitUsage : ExitFailure;
        }
        observer.progress(finished, int(runs.size()), int(failedRuns.size()), request.doneVerb);
    });
    int notStarted = 0;
    // Instances without a finished run still need an entry, or the report would hold empty objects
    // in their places. Marking them as crashed makes instanceDocument() take the failure text as
    // the reason.
    if (stoppedBy != 0) {
        for (int i = 0; i < instances.size(); ++i) {
            if (ended.at(i))
                continue;
            ++notStarted;
            failedRuns << i;
            JobResult never;
            never.index = i;
            never.crashed = true;
            never.failure = QStringLiteral("not started: the run was stopped by %1")
                                .arg(signalName(stoppedBy));
            documents[i] = instanceDocument(never, QDir::toNativeSeparators(instances.at(i)),
                                            request);
            outcomes[i] = QStringLiteral("not started");
        }
        worst = ExitFailure;
        Host::error(QStringLiteral("stopped by %1: the running instances were stopped too, "
                                   "and %2 of %3 instances were not started")
                        .arg(signalName(stoppedBy))
                        .arg(notStarted)
                        .arg(instances.size()));
    }
    // Failures were collected in the order the runs ended; sorting the positions brings them back
    // to the order of the instances.
    std::sort(failedRuns.begin(), failedRuns.end());
    QStringList failed;
    for (int i : failedRuns)
        failed << QDir::toNativeSeparators(instances.at(i));

    QJsonArray entries;
    for (const QJsonObject& d : documents)
        entries.append(d);
    // This replaces the empty list inserted at the start, as does the failed list below.
    report.insert(QStringLiteral("instances"), entries);
    QJsonArray failedList;
    for (const QString& f : failed)
        failedList.append(f);
    report.insert(QStringLiteral("failed"), failedList);
    if (request.outcome) {
        // Every instance with its outcome, in the order of the run's instances.
        QJsonObject byInstance;
        // A JSON object does not keep the order of insertion, so the observer gets a list of pairs
        // beside it.
        QList<QPair<QString, QString>> ordered;
        for (int i = 0; i < instances.size(); ++i) {
            // An instance whose callback gave no outcome is shown as "error" rather than with an
            // empty text.
            const QString outcome = outcomes.at(i).isEmpty() ? QStringLiteral("error")
                                                             : outcomes.at(i);
            byInstance.insert(QDir::toNativeSeparators(instances.at(i)), outcome);
            ordered.append({QDir::toNativeSeparators(instances.at(i)), outcome});
        }
        report.insert(QStringLiteral("outcomes"), byInstance);
        observer.outcomes(ordered, int(instances.size() - failed.size()), request.doneVerb);
    }
    if (!failed.isEmpty())
        Host::error(QStringLiteral("%1 of %2 instances not %3: %4")
                        .arg(failed.size())
                        .arg(instances.size())
                        .arg(request.doneVerb)
                        .arg(failed.join(QStringLiteral(", "))));
    // The report must be finished before the signal is raised, because raise() with the default
    // action ends the process and nothing after it would run.
    const int code = report.finish(worst);
    if (stoppedBy != 0) {
        // Ended by the signal, as the caller (a shell, make) expects of a
        // program it stopped: a script then stops too.
        std::fflush(nullptr);
        // The default action is restored first, as an installed handler would catch the raised
        // signal and the process would go on.
        std::signal(stoppedBy, SIG_DFL);
        std::raise(stoppedBy);
    }
    return code;
}

} // namespace IPGen
