/*
 * Turns an instance's recorded proof into a JSON entry, and turns that entry into display text, a
 * yes or no, and an error message. proofEntry() is the only function that reads the record; the
 * others see just the JSON and decide by its "state" member, so a new state has to be handled in
 * each of them.
 */
#include "reportproof.h"

#include "host/proofrecord.h"

namespace IPGen {

QJsonObject proofEntry(const QString& instanceFile)
{
    const Host::ProofState state = Host::proofState(instanceFile);
    QJsonObject proof;
    if (!state.recorded) {
        proof.insert(QStringLiteral("state"), QStringLiteral("none"));
        proof.insert(QStringLiteral("why"), state.why);
        return proof;
    }
    const QString verdict = Host::proofVerdictName(state.verdict);
    // Staleness takes the place of the verdict here: a proof once proven whose record is stale
    // gets the state "stale" and the verdict "proven", and provenNow() is then false.
    proof.insert(QStringLiteral("state"), state.stale ? QStringLiteral("stale") : verdict);
    proof.insert(QStringLiteral("verdict"), verdict);
    proof.insert(QStringLiteral("detail"), state.detail);
    proof.insert(QStringLiteral("seconds"), state.seconds);
    if (state.stale)
        proof.insert(QStringLiteral("why"), state.why);
    return proof;
}

QString proofText(const QJsonObject& proof)
{
    const QString state = proof.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("stale"))
        return QStringLiteral("proof stale: %1").arg(proof.value(QStringLiteral("why")).toString());
    // A missing member reads as an empty string, so an empty entry also shows as "no proof".
    if (state == QLatin1String("none") || state.isEmpty())
        return QStringLiteral("no proof");
    return state;
}

bool provenNow(const QJsonObject& proof)
{
    return proof.value(QStringLiteral("state")).toString() == QLatin1String("proven");
}

QString proofProblem(const QString& shown, const QJsonObject& proof)
{
    if (provenNow(proof))
        return QString();
    const QString state = proof.value(QStringLiteral("state")).toString();
    const QString verify = QStringLiteral("ipgen verify %1").arg(shown);
    if (state == QLatin1String("stale"))
        return QStringLiteral("%1: proof stale: %2; prove it again (%3)")
            .arg(shown, proof.value(QStringLiteral("why")).toString(), verify);
    // These texts have to match what Host::proofVerdictName() returns, because proofEntry() copies
    // that name into "state".
    if (state == QLatin1String("refuted") || state == QLatin1String("not proven"))
        return QStringLiteral("%1: %2: %3").arg(shown, state,
                                                proof.value(QStringLiteral("detail")).toString());
    return QStringLiteral("%1: no proof: %2; prove it (%3)")
        .arg(shown, proof.value(QStringLiteral("why")).toString(), verify);
}

} // namespace IPGen
