/*
 * Turns the outcome of a regenerate run into one result that can be judged and logged. The data
 * comes either from a finished process, as exit code and output streams, or from one entry of a
 * gathered JSON document; both ways meet in take(), which accepts the JSON only if it looks like a
 * regenerate report. Whether it did, kept in `reported`, decides what regenerated() and
 * logMessages() rely on.
 */
#include "regenerateresult.h"

#include "host/messages.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace IPGen {

namespace {

// A value that is not an array gives an empty list; an element that is not a string becomes an
// empty string.
QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

// Looks texts up in the "MainWindow" translation context, so translations have to be filed there.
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
    // Collected even when the document was readable, since failure() quotes the last one. mid(7)
    // cuts the prefix: "error: no such file" becomes "no such file".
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
    // An entry has no process status of its own, so the reported code stands in for it and
    // regenerated() sees the two agree.
    r.exitCode = r.reportedExit;
    return r;
}

void RegenerateResult::take(const QJsonObject& o)
{
    // Returns before the first assignment, so a rejected object leaves the result as it was.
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

// Does not test for success itself, so ask regenerated() first. A cancel shows in the text only if
// the process also crashed. The last error line is quoted because driveAndReport() prints the
// details first and its conclusion last.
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
    // Only one source is replayed: the error lines without a document, otherwise its messages.
    // Using both could log an error twice.
    if (!reported) {
        for (const QString& line : errorLines)
            Host::error(line);
        return;
    }
    // A box is logged as a warning unless it was answered Yes; other unknown kinds are skipped.
    for (const QJsonValue& m : messages) {
        const QJsonObject message = m.toObject();
        const QString kind = message.value(QStringLiteral("kind")).toString();
        const QString text = message.value(QStringLiteral("text")).toString();
        if (kind == QLatin1String("error"))
            Host::error(text);
        else if (kind == QLatin1String("warning"))
            Host::warning(text);
        else if (kind == QLatin1String("info"))
            Host::info(text);
        else if (kind == QLatin1String("box")
                 && message.value(QStringLiteral("answer")).toString() != QLatin1String("Yes"))
            Host::warning(QStringLiteral("%1: %2")
                              .arg(message.value(QStringLiteral("title")).toString(), text));
    }
}

} // namespace IPGen
