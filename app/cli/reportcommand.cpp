/*
 * Runs the project report from gathering to exit status. The gathered members go into the
 * recorder, which ends the run through finish(); problems become error messages and decide the
 * status. The optional HTML page is made from the same members, after its path has been checked
 * against the project's own files.
 */
#include "reportcommand.h"

#include "operationrecorder.h"
#include "reportrendering.h"
#include "reporthtml.h"
#include "reportmodel.h"
#include "reportpage.h"

#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>


namespace IPGen {

namespace {

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
// leaves an existing page as it was.
bool writePage(const QString& path, const QByteArray& page)
{
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    const QString failed = QStringLiteral("%1: cannot write the report: %2");
    if (!file.open(QIODevice::WriteOnly)) {
        Host::error(failed.arg(shown, file.errorString()));
        return false;
    }
    // A short write must not reach commit(), which the order of the two tests ensures. The error
    // text is read before cancelWriting().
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
        // This check needs the gathered file lists, so it cannot run earlier, and it must come
        // before writePage(), which would replace the file.
        const QString refused = reportPageProblem(html, gathered.projectFile,
                                                  gathered.projectFiles, gathered.instances);
        if (!refused.isEmpty()) {
            Host::error(refused);
            // With the result not shown, reportLines() leaves out the report's lines.
            report.setResultShown(false);
            return report.finish(ExitFailure);
        }
    }
    // An empty project is only worth a notice; it does not by itself make the status a failure.
    if (gathered.members.value(QStringLiteral("instances")).toArray().isEmpty())
        Host::info(QStringLiteral("%1: the project lists no instance (a module file with its "
                                  ".ipc beside it)")
                       .arg(gathered.members.value(QStringLiteral("project")).toString()));
    const QStringList problems = reportProblems(gathered.members);
    for (const QString& p : problems)
        Host::error(p);
    int status = problems.isEmpty() ? ExitOk : ExitFailure;
    // The page is written even when there are problems, so it can show them. Writing it well does
    // not reset a failed status, while failing to write it turns a good one into a failure.
    if (!html.isEmpty()) {
        // A copy is stamped, so the gathered members stay as they were handed to the recorder.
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
