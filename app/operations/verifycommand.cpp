#include "verifycommand.h"

#include "commonoptions.h"
#include "instanceagreement.h"
#include "operationrecorder.h"
#include "requests.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/proofrecord.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace IPGen {

namespace {

QString statusName(Host::VerifyResult::Status status)
{
    switch (status) {
    case Host::VerifyResult::Status::Proven:
        return QStringLiteral("PROVEN");
    case Host::VerifyResult::Status::Counterexample:
        return QStringLiteral("COUNTEREXAMPLE");
    case Host::VerifyResult::Status::NotProven:
        return QStringLiteral("NOT PROVEN");
    case Host::VerifyResult::Status::Failed:
        break;
    }
    return QStringLiteral("FAILED");
}

} // namespace

int runVerify(const VerifyRequest& request, OperationObserver& observer)
{
    const CommonOptions& common = request.common;
    const QString& file = request.file;
    const Host::VerifyOptions& options = request.options;
    OperationRecorder report(QStringLiteral("verify"), observer, OperationReport::Shape::Result);
    // A proof of files that no longer follow the instance file would prove the wrong RAM.
    Host::VerifyResult r;
    Host::InstanceLock lock(file);
    const QString locked = lock.take();
    // The instance's own module is recorded as proven (or not) against the
    // files as they were before the proof. Another module (--module) proves
    // nothing of the instance.
    const bool recorded = options.moduleFile.isEmpty() && locked.isEmpty();
    QList<Host::ProofInput> inputs;
    QString inputError;
    // The digests come first: a file changed after them, during the checks
    // or the proof, leaves the record stale. A missing or stale file is named
    // by the checks and the proof, which tell best what to do.
    if (recorded)
        inputs = Host::proofInputs(file, &inputError);
    if (!locked.isEmpty())
        Host::error(locked);
    else if (instanceFilesAgree(common, file, QStringLiteral("not verified"), nullptr))
        r = Host::verifyInstance(file, options);
    bool recordFailed = false;
    if (recorded) {
        using Status = Host::VerifyResult::Status;
        // A run without a verdict leaves no record that could stand for one.
        QString recordError;
        if (r.status == Status::Failed) {
            recordError = Host::removeProofRecord(file);
        } else if (inputs.isEmpty()) {
            recordFailed = true;
            Host::error(QStringLiteral("%1: no record of the proof: %2")
                            .arg(QDir::toNativeSeparators(file), inputError));
            recordError = Host::removeProofRecord(file);
        } else {
            recordError = Host::writeProofRecord(
                file, inputs,
                r.status == Status::Proven           ? Host::ProofVerdict::Proven
                : r.status == Status::Counterexample ? Host::ProofVerdict::Refuted
                                                     : Host::ProofVerdict::NotProven,
                r.status == Status::NotProven ? r.reason : r.method, r.seconds);
        }
        if (!recordError.isEmpty()) {
            recordFailed = true;
            Host::error(recordError);
        }
    }
    report.insert(QStringLiteral("instance"), QDir::toNativeSeparators(file));
    report.insert(QStringLiteral("status"), statusName(r.status).toLower());
    if (r.status != Host::VerifyResult::Status::Failed)
        report.insert(QStringLiteral("seconds"), r.seconds);
    if (!r.method.isEmpty())
        report.insert(QStringLiteral("method"), r.method);
    // A run refused before the proof (a stale or missing file, the lock)
    // has no reason of its own: its first error is why it has no verdict.
    QString reason = r.reason;
    if (reason.isEmpty() && r.status == Host::VerifyResult::Status::Failed
        && !report.report().errors().isEmpty())
        reason = report.report().errors().constFirst();
    if (!reason.isEmpty())
        report.insert(QStringLiteral("reason"), reason);
    if (r.status == Host::VerifyResult::Status::Counterexample) {
        report.insert(QStringLiteral("cycles"), QJsonArray::fromStringList(r.cycles));
        report.insert(QStringLiteral("firstDifference"), r.firstDifference);
        report.insert(QStringLiteral("vcd"), QDir::toNativeSeparators(r.vcdPath));
    }
    // A proof whose record cannot be written would be proven again, or
    // worse, an old record would stand for it: the run fails.
    return report.finish(r.status == Host::VerifyResult::Status::Proven && !recordFailed
                             ? ExitOk
                             : ExitFailure);
}

} // namespace IPGen
