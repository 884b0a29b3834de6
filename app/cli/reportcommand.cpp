#include "reportcommand.h"

#include "operationrecorder.h"
#include "reportrendering.h"
#include "reporthtml.h"
#include "reportmodel.h"
#include "reportpage.h"
#include "reportproof.h"

#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace IPGen {

namespace {

void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
}

QString figure(const QJsonObject& usage, const char* name)
{
    return QString::number(usage.value(QLatin1String(name)).toVariant().toLongLong());
}

// One tab-separated line per instance, then one per device.
void printText(const QJsonObject& members)
{
    printLine(QStringLiteral(
        "instance\tdevice\tshape\tlanguage\trSDP\tDFF\tLUT\tMUX\tstate\tproof"));
    for (const QJsonValue& v : members.value(QStringLiteral("instances")).toArray()) {
        const QJsonObject i = v.toObject();
        const QJsonObject usage = i.value(QStringLiteral("usage")).toObject();
        QStringList fields{i.value(QStringLiteral("instance")).toString(),
                           i.value(QStringLiteral("device")).toString(),
                           i.value(QStringLiteral("shape")).toString(),
                           i.value(QStringLiteral("language")).toString()};
        const bool hasUsage = i.contains(QStringLiteral("usage"));
        for (const char* name : {"rSDP", "DFF", "LUT", "MUX"})
            fields << (hasUsage ? figure(usage, name) : QStringLiteral("-"));
        QString state = i.value(QStringLiteral("state")).toString();
        if (i.contains(QStringLiteral("fits")) && !i.value(QStringLiteral("fits")).toBool())
            state += QStringLiteral(", does not fit");
        fields << state << proofText(i.value(QStringLiteral("proof")).toObject());
        for (QString& f : fields)
            f.replace(QLatin1Char('\t'), QLatin1Char(' '));
        printLine(fields.join(QLatin1Char('\t')));
    }
    for (const QJsonValue& v : members.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        const QJsonObject usage = d.value(QStringLiteral("usage")).toObject();
        const QString id = d.value(QStringLiteral("id")).toString();
        const QString count = instanceCount(d.value(QStringLiteral("instances")).toInt());
        if (!d.value(QStringLiteral("known")).toBool()) {
            printLine(QStringLiteral("device %1: not in the catalogue; %2").arg(id, count));
            continue;
        }
        printLine(QStringLiteral("device %1 (%2, %3): %4, %5 of %6 rSDP blocks, %7 "
                                 "DFF, %8 LUT, %9 MUX: %10")
                      .arg(id, d.value(QStringLiteral("device")).toString(),
                           d.value(QStringLiteral("family")).toString(), count,
                           figure(usage, "rSDP"),
                           figure(d, "capacity"), figure(usage, "DFF"), figure(usage, "LUT"),
                           figure(usage, "MUX"))
                      .arg(deviceVerdict(d)));
    }
    std::fflush(stdout);
}

bool writePage(const QString& path, const QByteArray& page)
{
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    const QString failed = QStringLiteral("%1: cannot write the report: %2");
    if (!file.open(QIODevice::WriteOnly)) {
        Host::error(failed.arg(shown, file.errorString()));
        return false;
    }
    if (file.write(page) != page.size() || !file.commit()) {
        Host::error(failed.arg(shown, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

int runReport(const CommonOptions& options, bool json, const QString& html, bool requireProofs)
{
    CommandLineRenderer renderer(json);
    OperationRecorder report(QStringLiteral("report"), renderer);
    const GatheredReport gathered = gatherReport(options, requireProofs);
    if (!gathered.opened)
        return report.finish(ExitFailure);
    for (auto it = gathered.members.begin(); it != gathered.members.end(); ++it)
        report.insert(it.key(), it.value());
    // A page over a file of the project would lose it: refused before anything is shown.
    if (!html.isEmpty()) {
        const QString refused = reportPageProblem(html, gathered.projectFile,
                                                  gathered.projectFiles, gathered.instances);
        if (!refused.isEmpty()) {
            Host::error(refused);
            return report.finish(ExitFailure);
        }
    }
    if (gathered.members.value(QStringLiteral("instances")).toArray().isEmpty())
        Host::info(QStringLiteral("%1: the project lists no instance (a module file with its "
                                  ".ipc beside it)")
                       .arg(gathered.members.value(QStringLiteral("project")).toString()));
    if (!json)
        printText(gathered.members);
    const QStringList problems = reportProblems(gathered.members);
    for (const QString& p : problems)
        Host::error(p);
    int status = problems.isEmpty() ? ExitOk : ExitFailure;
    if (!html.isEmpty()) {
        QJsonObject document = gathered.members;
        stampDocument(document, QStringLiteral("report"));
        if (writePage(html, reportHtml(document).toUtf8()))
            report.setWritten({QFileInfo(html).absoluteFilePath()});
        else
            status = ExitFailure;
    }
    return report.finish(status);
}

} // namespace IPGen
