#include "regenerateresult.h"

#include "mainwindow_operations.h"

#include "host/messages.h"

#include <QCoreApplication>

namespace IPGen {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

RegenerateResult RegenerateResult::read(int exitCode, bool crashed, bool cancelled,
                                        const OperationReport& report, const QByteArray& err)
{
    RegenerateResult r;
    r.exitCode = exitCode;
    r.crashed = crashed;
    r.cancelled = cancelled;
    r.take(report);
    for (const QString& line : QString::fromLocal8Bit(err).split(QLatin1Char('\n'),
                                                                 Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("error: ")))
            r.errorLines << line.mid(7).trimmed();
    return r;
}

RegenerateResult RegenerateResult::fromEntry(const QJsonObject& entry, bool cancelled)
{
    RegenerateResult r;
    r.cancelled = cancelled;
    r.take(OperationReport::fromJson(entry, -1));
    r.exitCode = r.reportedExit;
    return r;
}

void RegenerateResult::take(const OperationReport& report)
{
    if (report.command != QLatin1String("regenerate")
        || report.shape != OperationReport::Shape::Batch)
        return;
    reported = true;
    reportedExit = report.exitCode;
    messages = report.messages;
    written = report.written;
    opened = report.opened;
    removed = report.removed;
}

bool RegenerateResult::regenerated() const
{
    // A process that ended by a signal after its document may have been
    // stopped in the middle of anything after it: only a run that ended by
    // itself with 0, or a cancel that came once the document was out, counts.
    return reported && reportedExit == 0 && (exitCode == 0 || cancelled);
}

QString RegenerateResult::failure() const
{
    QString why = crashed ? (cancelled ? tr("it was stopped") : tr("its process crashed"))
                          : tr("it ended with exit status %1").arg(exitCode);
    if (!errorLines.isEmpty())
        why += QStringLiteral(" (%1)").arg(errorLines.last());
    return why;
}

void RegenerateResult::logMessages() const
{
    if (!reported) {
        for (const QString& line : errorLines)
            Host::error(line);
        return;
    }
    logReportMessages(messages, true);
}

} // namespace IPGen
