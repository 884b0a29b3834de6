#pragma once

#include <QJsonObject>
#include <QString>

namespace IPGen {

struct CommonOptions;

// The project report: what every instance of a project costs on its device,
// whether the instances of each device fit it together, and which are not
// what their files say (stale) or are gone (missing).
//
// Calling sequence: gatherReport() opens the project and takes up each
// instance it lists (regenerateall.h's projectInstances()) in its own core's
// dialog out of sight, as `ipgen regenerate` would, but confirms it in a
// confirmation that writes nothing (checkInstanceAgreement()); the estimate
// that confirmation makes is the instance's usage, the figures `ipgen
// estimate` gives for the same configuration and device. Nothing is written.
//
// The result is the report's members of the JSON document (docs/schemas/
// rsdp.report.json): "project", "instances" (each with "instance", "state":
// "current" | "stale" | "missing" | "unreadable", "problems", "proof" (what
// the record of `ipgen verify` says: reportproof.h), and what is known of
// "device", "family", "module", "moduleName", "shape", "language", "fits",
// "usage" or "message"), "devices" (per device: "capacity", "usage" summed
// over its instances, "instances", "fits", "over", and "uncounted", the
// instances whose usage is not known and so not summed: the device then
// does not count as fitting), "requireProofs" and "ok",
// false when a device is over-full, an instance does not fit, or one is not
// current, and with `requireProofs` also when an instance is not proven as
// its files are now. The text of runReport() and reportHtml() render the same
// members.
struct GatheredReport {
    bool opened = false;   // false: the project could not be read (after an error)
    QJsonObject members;
    QString projectFile;        // the project file, absolute
    QStringList projectFiles;   // every file it lists
    QStringList instances;      // the instance files of those (projectInstances())
};

GatheredReport gatherReport(const CommonOptions& options, bool requireProofs = false);

// Each problem of the report as an error message: every device that is
// over-full, every instance that does not fit or is not current, and when
// the members require proofs, every instance not proven now.
QStringList reportProblems(const QJsonObject& members);

// "1 instance", "2 instances".
QString instanceCount(int count);

// What a device's entry says of its fit: "fits", "over by N" or, when the
// usage of some of its instances is not known (their entry has no "usage"),
// "unknown: N instance(s) of unknown usage not counted" (after "over by N"
// when the others are over already).
QString deviceVerdict(const QJsonObject& device);

} // namespace IPGen
