/*
 * Sets up verify and testbench runs over several instances and leaves the running to
 * runRegenerateSeveral(). Each function fills in its own copy of the request: the command, the
 * wording, the outcomes that count as success, and a callback that turns a finished child's
 * JobResult into an outcome. The strings that callback returns must be spelt as in the success
 * list. Verify also supplies a document for failed runs and, unless forced, a way to settle an
 * instance without a run.
 */
#include "projectruns.h"

#include "operationrecorder.h"

#include "host/proofrecord.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace IPGen {

namespace {

// The outcome of an instance's proof from its run's report: the first line
// ("PROVEN: ...") or the status of its JSON document.
QString proofOutcome(const JobResult& result)
{
    // Checked before the output is read, since a run that crashed may already have printed
    // something that looks like a verdict.
    if (result.crashed)
        return QStringLiteral("error");
    QString status;
    const QJsonDocument doc = QJsonDocument::fromJson(result.out);
    // Output that is not JSON gives a null document, so this test tells the two forms of output
    // apart. The JSON status is raised to upper case to compare like the text form.
    if (doc.isObject()) {
        status = doc.object().value(QStringLiteral("status")).toString().toUpper();
    } else {
        const QString first = QString::fromLocal8Bit(result.out).section(QLatin1Char('\n'), 0, 0);
        // A first line "PROVEN: induction" gives "PROVEN"; a line without a colon is taken whole.
        status = first.section(QLatin1Char(':'), 0, 0);
    }
    // Proven counts only with the run's success: a proof whose record could
    // not be written failed.
    if (status == QLatin1String("PROVEN"))
        return result.exitCode == ExitOk ? QStringLiteral("proven") : QStringLiteral("error");
    if (status == QLatin1String("COUNTEREXAMPLE"))
        return QStringLiteral("refuted");
    if (status == QLatin1String("NOT PROVEN"))
        return QStringLiteral("not proven");
    // Everything else ends here, including empty output and the status "failed", so an unknown
    // answer never counts as a proof.
    return QStringLiteral("error");
}

} // namespace

int runVerifySeveral(const CommonOptions& options, SeveralInstances request, bool force,
                     OperationObserver& observer)
{
    request.command = QStringLiteral("verify");
    request.doneVerb = QStringLiteral("proven");
    request.success = QStringList{QStringLiteral("proven")};
    request.outcome = proofOutcome;
    // An instance without a document of its own run has one saying the run failed.
    request.failedDocument = [](const QString& instance, const QString& why) {
        QJsonObject document;
        document.insert(QStringLiteral("instance"), instance);
        document.insert(QStringLiteral("status"), QStringLiteral("failed"));
        document.insert(QStringLiteral("reason"), why);
        stampDocument(document, QStringLiteral("verify"));
        return document;
    };
    if (!force) {
        request.settled = [](const QString& instance, QString& outcome, QJsonObject& document) {
            const Host::ProofState state = Host::proofState(instance);
            // Returning false leaves `outcome` and `document` untouched; they are filled only for
            // an instance whose recorded proof still holds.
            if (!state.provenNow())
                return false;
            const QString shown = QDir::toNativeSeparators(instance);
            outcome = QStringLiteral("proven, unchanged");
            // The document of the proof as recorded, as its own run printed it.
            document = QJsonObject();
            document.insert(QStringLiteral("instance"), shown);
            document.insert(QStringLiteral("status"), QStringLiteral("proven"));
            document.insert(QStringLiteral("seconds"), state.seconds);
            document.insert(QStringLiteral("method"), state.detail);
            document.insert(QStringLiteral("unchanged"), true);
            stampDocument(document, QStringLiteral("verify"));
            return true;
        };
    }
    return runRegenerateSeveral(options, request, observer);
}

int runTestbenchSeveral(const CommonOptions& options, SeveralInstances request,
                        OperationObserver& observer)
{
    request.command = QStringLiteral("testbench");
    request.doneVerb = QStringLiteral("written or up to date");
    request.success = QStringList{QStringLiteral("written"), QStringLiteral("up to date")};
    request.outcome = [](const JobResult& result) {
        // A failed run is sorted out first, so the message looked for below only decides between
        // the two successful outcomes.
        if (result.crashed || result.exitCode != ExitOk)
            return QStringLiteral("error");
        // Both cases exit with ExitOk, so only this text on standard error tells them apart. It
        // must match the message of the testbench run word for word, or an unchanged bench is
        // reported as written.
        return result.err.contains(": the test bench is up to date; not written")
                   ? QStringLiteral("up to date")
                   : QStringLiteral("written");
    };
    return runRegenerateSeveral(options, request, observer);
}

} // namespace IPGen
