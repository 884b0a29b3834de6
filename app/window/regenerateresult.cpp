#include "regenerateresult.h"

#include "mainwindow_operations.h"

#include "host/messages.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace IPGen {

namespace {

QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

RegenerateResult RegenerateResult::read(int exitCode, bool crashed, bool cancelled,
                                        const QByteArray& out, const QByteArray& err)
{
    RegenerateResult r;
    r.exitCode = exitCode;
    r.crashed = crashed;
    r.cancelled = cancelled;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &parseError);
    const QJsonObject o = doc.object();
    if (parseError.error == QJsonParseError::NoError && doc.isObject())
        r.take(o);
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
    r.take(entry);
    r.exitCode = r.reportedExit;
    return r;
}

void RegenerateResult::take(const QJsonObject& o)
{
    if (o.value(QStringLiteral("command")).toString() != QLatin1String("regenerate")
        || !o.value(QStringLiteral("exitCode")).isDouble())
        return;
    reported = true;
    reportedExit = o.value(QStringLiteral("exitCode")).toInt();
    messages = o.value(QStringLiteral("messages")).toArray();
    written = strings(o.value(QStringLiteral("written")));
    opened = strings(o.value(QStringLiteral("opened")));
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
    logChildMessages(messages, true);
}

} // namespace IPGen
