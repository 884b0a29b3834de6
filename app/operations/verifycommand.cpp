#include "verifycommand.h"

#include "batchreport.h"
#include "commonoptions.h"
#include "instanceagreement.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/proofrecord.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace IPGen {

namespace {

void print(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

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

int runVerify(const CommonOptions& common, const QString& file,
              const Host::VerifyOptions& options, bool json)
{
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
    const QString status = statusName(r.status);
    const QString seconds = QString::number(r.seconds, 'f', 1);
    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("instance"), QDir::toNativeSeparators(file));
        o.insert(QStringLiteral("status"), status.toLower());
        if (r.status != Host::VerifyResult::Status::Failed)
            o.insert(QStringLiteral("seconds"), r.seconds);
        if (!r.method.isEmpty())
            o.insert(QStringLiteral("method"), r.method);
        if (!r.reason.isEmpty())
            o.insert(QStringLiteral("reason"), r.reason);
        if (r.status == Host::VerifyResult::Status::Counterexample) {
            o.insert(QStringLiteral("cycles"), QJsonArray::fromStringList(r.cycles));
            o.insert(QStringLiteral("firstDifference"), r.firstDifference);
            o.insert(QStringLiteral("vcd"), QDir::toNativeSeparators(r.vcdPath));
        }
        stampDocument(o, QStringLiteral("verify"));
        std::printf("%s", QJsonDocument(o).toJson().constData());
    } else if (r.status == Host::VerifyResult::Status::Proven) {
        print(QStringLiteral("PROVEN: %1 (%2 s)").arg(r.method, seconds));
    } else if (r.status == Host::VerifyResult::Status::Counterexample) {
        print(QStringLiteral("COUNTEREXAMPLE: %1 (%2 s)").arg(r.method, seconds));
        for (const QString& c : r.cycles)
            print(QStringLiteral("  ") + c);
        print(QStringLiteral("first difference: %1").arg(r.firstDifference));
        print(QStringLiteral("wrote: %1").arg(QDir::toNativeSeparators(r.vcdPath)));
    } else if (r.status == Host::VerifyResult::Status::NotProven) {
        print(QStringLiteral("NOT PROVEN: %1 (%2 s)").arg(r.reason, seconds));
    }
    std::fflush(stdout);
    // A proof whose record cannot be written would be proven again, or
    // worse, an old record would stand for it: the run fails.
    return r.status == Host::VerifyResult::Status::Proven && !recordFailed ? ExitOk
                                                                           : ExitFailure;
}

} // namespace IPGen
