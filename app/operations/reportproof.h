#pragma once

#include <QJsonObject>
#include <QString>

namespace IPGen {

// What the report says of an instance's proof, from the record `ipgen verify`
// keeps beside the instance (host/proofrecord.h), as the member "proof" of
// the instance's entry: {"state": "proven" | "refuted" | "not proven" |
// "stale" | "none"}, with the recorded "verdict", "detail" and "seconds"
// when there is a record, and "why" when it is stale or there is none.
QJsonObject proofEntry(const QString& instanceFile);

// The proof as the text and the page show it: "proven", "refuted", "not
// proven", "proof stale: <why>" or "no proof".
QString proofText(const QJsonObject& proof);

// True when the proof is recorded as proven and still of the files as they are.
bool provenNow(const QJsonObject& proof);

// The error of an instance whose proof the report requires and that is not
// proven now, naming the instance (`shown`) and what to run; empty when it is.
QString proofProblem(const QString& shown, const QJsonObject& proof);

} // namespace IPGen
