/*
 * Builds the project report as JSON and judges it. gatherReport() opens the project, takes each
 * instance it lists through instanceEntry(), and sums the entries per device in deviceTotals(). An
 * entry is made by reading the instance file, opening it in its IP core with the dialog driven by
 * code, and comparing the result with the files on disk. reportProblems() then derives the
 * problems from the finished members alone, so it works equally on a report that was read back.
 * Members left out carry meaning between these steps: an entry without "device" belongs to no
 * device, and one without "usage" is counted as unknown.
 */
#include "reportmodel.h"

#include "commonoptions.h"
#include "corechoice.h"
#include "dialogdriver.h"
#include "instanceagreement.h"
#include "instancecheck.h"
#include "instancefile.h"
#include "projectcommand.h"
#include "regenerateall.h"
#include "reportproof.h"

#include "core/projectmanager.h"
#include "dev/devicearg.h"
#include "host/estimaterecorder.h"
#include "host/initfilestamp.h"
#include "host/instancesummary.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>

namespace IPGen {

namespace {

// The keys are the ones deviceTotals() and the HTML tables look up, so a change of a name here has
// to be made there too.
QJsonObject usageJson(const IPCore::numRecord& r)
{
    QJsonObject usage;
    usage.insert(QStringLiteral("rSDP"), r.rsdpCount);
    usage.insert(QStringLiteral("DFF"), r.dffCount);
    usage.insert(QStringLiteral("LUT"), r.lutCount);
    usage.insert(QStringLiteral("MUX"), r.muxCount);
    return usage;
}

// A path as the report shows it: relative to the project's directory where
// it lies below it.
QString shownPath(const QDir& projectDir, const QString& path)
{
    // The slash appended to the directory matters: without it, /w/proj2/a.v would pass as lying
    // below /w/proj.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QDir::toNativeSeparators(clean.startsWith(projectDir.path() + QLatin1Char('/'))
                                        ? projectDir.relativeFilePath(clean)
                                        : clean);
}

// A message as the report shows it: each path in it that lies below the
// project's directory (written out whole, absolute and cleaned) relative to it.
QString shownMessage(const QDir& projectDir, const QString& text)
{
    // The prefix is compared in native separators, so only paths written that way in the message
    // are shortened.
    const QString prefix = QDir::toNativeSeparators(projectDir.path() + QLatin1Char('/'));
    // A path has to begin at the start of the text or after a space, a quote or a parenthesis.
    // With the project in /w/p, '/w/p/ip/a.v' becomes 'ip/a.v', while /x/w/p/a.v stays whole
    // although it contains the prefix. The character in front is captured and put back.
    const QRegularExpression below(QStringLiteral("(^|[\\s\"'(])")
                                   + QRegularExpression::escape(prefix));
    QString shown = text;
    return shown.replace(below, QStringLiteral("\\1"));
}

// What the instance's own core makes of its instance file: the agreement of
// its files and the estimate of its confirmation.
struct CoreView {
    // False when the core opened no dialog; the refusals are then the only member that is filled.
    bool shown = false;
    QStringList refusals;
    InstanceAgreement agreement;
    // The estimate means something only when this is true.
    bool hasEstimate = false;
    IPCore::numRecord estimate;
};

// Opens the file in the core and inspects the dialog from inside the driver's callback. The
// catcher, the recorder and the driver have to exist before open() is called, since what happens
// during the call is what they take in.
CoreView viewInCore(IPCore::BaseIPCore* core, const InstanceFile& text, const QString& path)
{
    CoreView view;
    Host::MessageBoxCatcher catcher;
    Host::EstimateRecorder recorder;
    DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
        // Estimates recorded while the dialog was being set up are dropped, so that last() below
        // is one made during the agreement check.
        recorder.clear();
        view.agreement = checkInstanceAgreement(dialog, text, catcher);
        view.hasEstimate = recorder.hasRecord();
        view.estimate = recorder.last();
        // The dialog is left by rejecting it, after the agreement and the estimate have been
        // copied out.
        dialog->reject();
    });
    core->open(QFileInfo(path).absolutePath(), path);
    view.shown = driver.dialogsShown() > 0;
    // Without a dialog, the message boxes the core raised are the explanation, and the caller
    // joins them into one problem.
    if (!view.shown)
        for (const Host::CaughtBox& box : catcher.boxes())
            view.refusals << QStringLiteral("%1: %2").arg(box.title, box.text);
    return view;
}

// Goes through the checks from the cheapest to the most specific and stops at the first that makes
// the later ones pointless. What was learnt up to then stays in the entry, so the members present
// depend on how far it got.
QJsonObject instanceEntry(Host::PluginLoader& loader, const CommonOptions& options,
                          const QDir& projectDir, const QString& ipc)
{
    const QString shown = shownPath(projectDir, ipc);
    const QString regenerate = QStringLiteral("ipgen regenerate %1 --force").arg(shown);
    QJsonObject entry;
    entry.insert(QStringLiteral("instance"), shown);
    QStringList problems;
    // Each return of this function goes through here, which gives every entry a state, a list of
    // problems and a proof. Paths are shortened at this point, so the steps below may add messages
    // with absolute paths.
    const auto finish = [&](const char* state) {
        entry.insert(QStringLiteral("state"), QLatin1String(state));
        for (QString& p : problems)
            p = shownMessage(projectDir, p);
        entry.insert(QStringLiteral("problems"), QJsonArray::fromStringList(problems));
        QJsonObject proof = proofEntry(QDir::cleanPath(QFileInfo(ipc).absoluteFilePath()));
        if (proof.contains(QStringLiteral("why")))
            proof.insert(QStringLiteral("why"),
                         shownMessage(projectDir, proof.value(QStringLiteral("why")).toString()));
        entry.insert(QStringLiteral("proof"), proof);
        return entry;
    };
    // This entry gets no device, as that is known only from the instance file, and so
    // deviceTotals() leaves it out.
    if (!QFileInfo(ipc).isFile()) {
        problems << QStringLiteral("%1: the instance file is missing (the project lists its "
                                   "module, and its mod file is still there)")
                        .arg(shown);
        return finish("missing");
    }
    const QString fileProblem = instanceFileProblem(ipc);
    if (!fileProblem.isEmpty()) {
        problems << fileProblem;
        return finish("unreadable");
    }
    const InstanceFile text = InstanceFile::read(ipc);
    // The id is recorded as the file has it, even if the catalogue does not know it;
    // deviceTotals() looks it up again and marks such a device as unknown.
    const QString deviceId = text.header.value(QStringLiteral("target_device"));
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    entry.insert(QStringLiteral("device"), deviceId);
    entry.insert(QStringLiteral("family"), device.family());

    const QString path = QDir::cleanPath(QFileInfo(ipc).absoluteFilePath());
    const CoreChoice choice =
        chooseCore(loader.cores(), options.coreId, path, QString::fromLatin1(kDefaultCoreId));
    // From here on the entry has its device. Failing before the usage is inserted therefore makes
    // the instance an uncounted one of that device, which keeps the device from being reported as
    // fitting.
    if (!choice.core) {
        problems << QStringLiteral("%1: %2").arg(shown, choice.error);
        return finish("unreadable");
    }
    const CoreView view = viewInCore(choice.core, text, path);
    if (!view.shown) {
        problems << QStringLiteral("%1: the IP core %2 refused the instance file%3")
                        .arg(shown, choice.core->id(),
                             view.refusals.isEmpty()
                                 ? QString()
                                 : QStringLiteral(": ") + view.refusals.join(QStringLiteral("; ")));
        return finish("unreadable");
    }
    // A missing estimate counts as not fitting, and the message below tells the two cases apart.
    const bool fits = view.hasEstimate && !view.estimate.hasError;
    entry.insert(QStringLiteral("fits"), fits);
    // The usage is kept also for a memory that does not fit, so that it still weighs in the total
    // of its device.
    if (view.hasEstimate)
        entry.insert(QStringLiteral("usage"), usageJson(view.estimate));
    if (!fits)
        entry.insert(QStringLiteral("message"),
                     view.hasEstimate ? QString::fromStdString(view.estimate.message)
                                      : QStringLiteral("the IP core %1 reports no resource usage")
                                            .arg(choice.core->id()));
    // A memory that does not fit is refused by the dialog: that is its report.
    if (fits)
        problems << view.agreement.problems;

    const QDir dir = QFileInfo(path).absoluteDir();
    Host::InstanceSummary summary;
    // The paths the agreement check found are preferred. If it supplied none, the name comes from
    // the instance file itself, in the same directory.
    const QString modPath = view.agreement.modPath.isEmpty()
                                ? dir.filePath(text.ownName() + QStringLiteral(".mod"))
                                : view.agreement.modPath;
    const QString summaryProblem = readInstanceSummary(modPath, summary);
    if (!summaryProblem.isEmpty()) {
        // An earlier problem already explains the state, so the unreadable summary is mentioned
        // only when nothing else is.
        if (problems.isEmpty())
            problems << QStringLiteral("%1; generate it again (%2)")
                            .arg(summaryProblem, regenerate);
        // A mod file that exists but cannot be used is stale; one that is not there makes the
        // instance missing.
        return finish(QFileInfo::exists(modPath) ? "stale" : "missing");
    }
    const QString fileName =
        view.agreement.fileName.isEmpty() ? text.ownName() : view.agreement.fileName;
    // The suffix follows the language in the summary: a file name of ram gives ram.vhd for "vhdl"
    // and ram.v otherwise.
    const QString module = dir.filePath(
        fileName + (summary.language == QLatin1String("vhdl") ? QStringLiteral(".vhd")
                                                              : QStringLiteral(".v")));
    entry.insert(QStringLiteral("module"), shownPath(projectDir, module));
    entry.insert(QStringLiteral("moduleName"), summary.moduleName);
    entry.insert(QStringLiteral("shape"), summary.shape());
    entry.insert(QStringLiteral("language"), summary.language);
    entry.insert(QStringLiteral("readMode"),
                 summary.pipeline ? QStringLiteral("pipeline") : QStringLiteral("bypass"));
    entry.insert(QStringLiteral("resetMode"),
                 summary.asyncReset ? QStringLiteral("async") : QStringLiteral("sync"));
    if (!summary.initFile.isEmpty())
        entry.insert(QStringLiteral("initFile"), shownPath(projectDir, summary.initFile));
    if (!QFileInfo(module).isFile()) {
        problems << QStringLiteral("%1: the module is missing; generate it again (%2)")
                        .arg(shownPath(projectDir, module), regenerate);
        return finish("missing");
    }
    // A module can agree with its instance file and still be out of date against its init file, so
    // this is checked separately.
    if (!summary.initFile.isEmpty()) {
        const QString stale =
            Host::staleInitFileProblem(QDir::cleanPath(module),
                                       QDir::cleanPath(summary.initFile), regenerate);
        if (!stale.isEmpty())
            problems << stale;
    }
    // A memory that does not fit and has no other problem ends as "current" here. Its "fits"
    // member carries the failure, and reportProblems() looks at both.
    return finish(problems.isEmpty() ? "current" : "stale");
}

// Per device: the instances' usage summed, against the device's blocks.
QJsonArray deviceTotals(const QJsonArray& instances)
{
    struct Total {
        int instances = 0;
        // Instances whose usage is unknown; they are included in the number of instances as well.
        int uncounted = 0;
        qint64 figures[4] = {0, 0, 0, 0};
    };
    // The order has to match the figures of Total, and rSDP has to stay first, because index 0 is
    // compared with the device's blocks below.
    static const char* const kFigures[4] = {"rSDP", "DFF", "LUT", "MUX"};
    // The map sorts by id, so this list keeps the devices in the order in which the instances
    // first name them.
    QStringList order;
    QMap<QString, Total> totals;
    for (const QJsonValue& v : instances) {
        const QJsonObject i = v.toObject();
        const QString id = i.value(QStringLiteral("device")).toString();
        if (!i.contains(QStringLiteral("device")))
            continue;
        if (!totals.contains(id))
            order << id;
        Total& t = totals[id];
        ++t.instances;
        // The usage read next is then an empty object and adds zeros, so the sums are a lower
        // bound whenever this count is above 0.
        if (!i.contains(QStringLiteral("usage")))
            ++t.uncounted;
        const QJsonObject usage = i.value(QStringLiteral("usage")).toObject();
        for (int f = 0; f < 4; ++f)
            t.figures[f] += usage.value(QLatin1String(kFigures[f])).toVariant().toLongLong();
    }
    QJsonArray devices;
    for (const QString& id : order) {
        // value() returns a copy; binding it to a const reference keeps it alive for this pass of
        // the loop.
        const Total& t = totals.value(id);
        const DEV::DeviceArg d = DEV::DeviceLibrary::find(id);
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), id);
        entry.insert(QStringLiteral("instances"), t.instances);
        QJsonObject usage;
        for (int f = 0; f < 4; ++f)
            usage.insert(QLatin1String(kFigures[f]), double(t.figures[f]));
        entry.insert(QStringLiteral("usage"), usage);
        if (t.uncounted > 0)
            entry.insert(QStringLiteral("uncounted"), t.uncounted);
        // An unknown device has no capacity to compare with, so "capacity" and "over" are left out
        // and readers must test "known" first.
        if (!d.isValid()) {
            entry.insert(QStringLiteral("known"), false);
            entry.insert(QStringLiteral("fits"), false);
            devices.append(entry);
            continue;
        }
        entry.insert(QStringLiteral("known"), true);
        entry.insert(QStringLiteral("device"), d.device());
        entry.insert(QStringLiteral("family"), d.family());
        entry.insert(QStringLiteral("capacity"), double(d.blocks()));
        // With 20 blocks, a need of 23 gives over 3, and a need of 18 gives -2, stored as 0.
        // Fitting also requires that no instance is uncounted: 18 of 20 with one unknown has over
        // 0 but does not count as fitting.
        const qint64 over = t.figures[0] - d.blocks();
        entry.insert(QStringLiteral("fits"), over <= 0 && t.uncounted == 0);
        entry.insert(QStringLiteral("over"), double(over > 0 ? over : 0));
        devices.append(entry);
    }
    return devices;
}

} // namespace

// On failure to open the project, the result comes back before "opened" is set and with no
// members, so callers have to test that flag first.
GatheredReport gatherReport(const CommonOptions& options, bool requireProofs)
{
    GatheredReport report;
    if (!openProjectFile(options.project))
        return report;
    report.opened = true;
    Core::IProject* project = Core::ProjectManager::currentProject();
    // shownPath() and shownMessage() compare by prefix, which works only if the directory is
    // absolute and cleaned like the paths held against it.
    const QDir projectDir(QDir::cleanPath(QFileInfo(project->directory()).absoluteFilePath()));
    report.members.insert(QStringLiteral("project"),
                          QDir::toNativeSeparators(project->filePath()));
    const QStringList listed = projectInstances(project->files());
    report.projectFile = project->filePath();
    report.projectFiles = project->files();
    report.instances = listed;

    Host::PluginLoader loader;
    // A project without instances needs no core, so it can be reported without loading any plugin.
    if (!listed.isEmpty())
        loader.loadDirectory(options.pluginDir);
    QJsonArray instances;
    for (const QString& ipc : listed)
        instances.append(instanceEntry(loader, options, projectDir, ipc));
    report.members.insert(QStringLiteral("instances"), instances);
    const QJsonArray devices = deviceTotals(instances);
    report.members.insert(QStringLiteral("devices"), devices);
    report.members.insert(QStringLiteral("requireProofs"), requireProofs);
    // This has to come last: reportProblems() reads the instances, the devices and "requireProofs"
    // from the members, and whatever was not inserted yet would be passed over without a word.
    report.members.insert(QStringLiteral("ok"), reportProblems(report.members).isEmpty());
    return report;
}

// Lists the devices' problems first, then those of the instances, then the proofs if they are
// required. An empty list is what makes a report "ok".
QStringList reportProblems(const QJsonObject& members)
{
    QStringList problems;
    for (const QJsonValue& v : members.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        if (d.value(QStringLiteral("fits")).toBool())
            continue;
        const QString id = d.value(QStringLiteral("id")).toString();
        const QJsonObject usage = d.value(QStringLiteral("usage")).toObject();
        const qint64 blocks = usage.value(QStringLiteral("rSDP")).toVariant().toLongLong();
        // Tested before "over", which an unknown device lacks; its absence would read as 0 and end
        // in the message about unknown usage.
        if (!d.value(QStringLiteral("known")).toBool()) {
            problems << QStringLiteral("%1: not a device of the catalogue (see 'ipgen devices')")
                            .arg(id);
            continue;
        }
        const int uncounted = d.value(QStringLiteral("uncounted")).toInt();
        if (d.value(QStringLiteral("over")).toVariant().toLongLong() <= 0) {
            // Its instances of unknown usage are errors of their own.
            problems << QStringLiteral("%1: cannot tell whether the RAMs fit: the usage of %2 "
                                       "is not known")
                            .arg(id, instanceCount(uncounted));
            continue;
        }
        // The count names only the instances behind the sum. With five instances, one of them
        // unknown, a need of 23 and a capacity of 20, it reads "4 instances need 23 rSDP blocks",
        // over by 3, not counting 1 instance.
        problems << QStringLiteral("%1: the RAMs do not fit: %2 need %3 rSDP blocks; "
                                   "%4 has %5 (over by %6)%7")
                        .arg(id, instanceCount(d.value(QStringLiteral("instances")).toInt()
                                               - uncounted))
                        .arg(blocks)
                        .arg(d.value(QStringLiteral("device")).toString())
                        .arg(d.value(QStringLiteral("capacity")).toVariant().toLongLong())
                        .arg(d.value(QStringLiteral("over")).toVariant().toLongLong())
                        .arg(uncounted > 0 ? QStringLiteral(", not counting %1 of unknown usage")
                                                 .arg(instanceCount(uncounted))
                                           : QString());
    }
    for (const QJsonValue& v : members.value(QStringLiteral("instances")).toArray()) {
        const QJsonObject i = v.toObject();
        const QString shown = i.value(QStringLiteral("instance")).toString();
        // One instance can give two lines, one for its size and one for its state. An entry
        // without "fits" was never estimated and gets only the second.
        if (i.contains(QStringLiteral("fits")) && !i.value(QStringLiteral("fits")).toBool())
            problems << QStringLiteral("%1: does not fit %2: %3")
                            .arg(shown, i.value(QStringLiteral("device")).toString(),
                                 i.value(QStringLiteral("message")).toString());
        const QString state = i.value(QStringLiteral("state")).toString();
        if (state == QLatin1String("current"))
            continue;
        const QStringList reasons =
            i.value(QStringLiteral("problems")).toVariant().toStringList();
        problems << QStringLiteral("%1: %2: %3")
                        .arg(shown, state,
                             reasons.isEmpty() ? QStringLiteral("no reason given")
                                               : reasons.join(QStringLiteral("; ")));
    }
    // Proofs are a pass of their own, so an instance that is current can still fail the report
    // here.
    if (members.value(QStringLiteral("requireProofs")).toBool()) {
        for (const QJsonValue& v : members.value(QStringLiteral("instances")).toArray()) {
            const QJsonObject i = v.toObject();
            const QString problem = proofProblem(i.value(QStringLiteral("instance")).toString(),
                                                 i.value(QStringLiteral("proof")).toObject());
            if (!problem.isEmpty())
                problems << problem;
        }
    }
    return problems;
}

// Only 1 takes the singular, so 0 reads "0 instances".
QString instanceCount(int count)
{
    return count == 1 ? QStringLiteral("1 instance") : QStringLiteral("%1 instances").arg(count);
}

// Expects a device of the catalogue. Being over is certain even with uncounted instances, as they
// could only add to it: "over by 3, 1 instance of unknown usage not counted". Without an excess,
// one uncounted instance is enough to turn "fits" into "unknown".
QString deviceVerdict(const QJsonObject& device)
{
    const qint64 over = device.value(QStringLiteral("over")).toVariant().toLongLong();
    const int uncounted = device.value(QStringLiteral("uncounted")).toInt();
    const QString unknown = QStringLiteral("%1 of unknown usage not counted")
                                .arg(instanceCount(uncounted));
    if (over > 0)
        return uncounted > 0 ? QStringLiteral("over by %1, %2").arg(over).arg(unknown)
                             : QStringLiteral("over by %1").arg(over);
    return uncounted > 0 ? QStringLiteral("unknown: ") + unknown : QStringLiteral("fits");
}

} // namespace IPGen
