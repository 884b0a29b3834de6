/*
 * Turns operation results into terminal output. Results go to standard output, while messages and
 * progress go to standard error, so a piped result stays free of them. CommandLineRenderer
 * remembers whether an unfinished progress line is on the screen and wipes it before printing
 * anything else. In JSON mode the text results are held back and finished() prints a single
 * document; otherwise reportLines() picks the layout by the command's name.
 */
#include "reportrendering.h"

#include "reportmodel.h"
#include "reportproof.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace IPGen {

namespace {

// Flushing after each line keeps the two streams in step when they end up in the same place, and
// lets a reader on a pipe see the line at once.
void printLine(std::FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}

// Adds no line break, which the progress line needs in order to stay on its row.
void writeText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Each line of a run's output with the instance in front.
QString prefixed(const QString& instance, const QByteArray& output)
{
    QString text;
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Output that ends in a line break splits into a last empty piece, which is no line:
        // "a\nb\n" gives "a", "b" and "". Empty lines further up are kept and get their prefix.
        if (i == lines.size() - 1 && lines.at(i).isEmpty())
            break;
        text += QStringLiteral("%1: %2\n").arg(instance, lines.at(i));
    }
    return text;
}

// The lines of a proof's result.
QStringList verifyLines(const QJsonObject& o)
{
    // A status other than the three below yields no lines at all.
    const QString status = o.value(QStringLiteral("status")).toString();
    const QString seconds = QString::number(o.value(QStringLiteral("seconds")).toDouble(), 'f', 1);
    const QString method = o.value(QStringLiteral("method")).toString();
    QStringList lines;
    if (status == QLatin1String("proven")) {
        lines << QStringLiteral("PROVEN: %1 (%2 s)").arg(method, seconds);
    } else if (status == QLatin1String("counterexample")) {
        lines << QStringLiteral("COUNTEREXAMPLE: %1 (%2 s)").arg(method, seconds);
        // The cycles arrive as finished text lines and are only indented here.
        for (const QJsonValue& c : o.value(QStringLiteral("cycles")).toArray())
            lines << QStringLiteral("  ") + c.toString();
        lines << QStringLiteral("first difference: %1")
                     .arg(o.value(QStringLiteral("firstDifference")).toString());
        lines << QStringLiteral("wrote: %1").arg(o.value(QStringLiteral("vcd")).toString());
    } else if (status == QLatin1String("not proven")) {
        lines << QStringLiteral("NOT PROVEN: %1 (%2 s)")
                     .arg(o.value(QStringLiteral("reason")).toString(), seconds);
    }
    return lines;
}

// Tabs and line breaks inside a field would break the tab-separated output.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// One line per device: identifier, family, then the rSDP, DFF, LUT and MUX
// usage, or why the memory does not fit.
QStringList estimateLines(const QJsonObject& members)
{
    QStringList lines;
    for (const QJsonValue& v : members.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        QString line = field(d.value(QStringLiteral("id")).toString()) + QLatin1Char('\t')
                       + field(d.value(QStringLiteral("family")).toString());
        // A device that fits has six columns, one that does not has three, the last being the
        // message. A missing "fits" reads as false.
        if (d.value(QStringLiteral("fits")).toBool()) {
            const QJsonObject usage = d.value(QStringLiteral("usage")).toObject();
            // JSON numbers are read as doubles; without the cast to an integer, a large figure
            // such as 1234567 would be printed as 1.23457e+06.
            for (const char* figure : {"rSDP", "DFF", "LUT", "MUX"})
                line += QLatin1Char('\t')
                        + QString::number(qint64(usage.value(QLatin1String(figure)).toDouble()));
        } else {
            line += QLatin1Char('\t') + field(d.value(QStringLiteral("message")).toString());
        }
        lines << line;
    }
    return lines;
}

// A missing figure comes out as 0, so callers that must tell "none" from "unknown" have to check
// beforehand.
QString figure(const QJsonObject& usage, const char* name)
{
    return QString::number(usage.value(QLatin1String(name)).toVariant().toLongLong());
}

// The project report: one tab-separated line per instance, then one per device.
QStringList projectReportLines(const QJsonObject& members)
{
    QStringList lines;
    // The header's ten names must stay in the order in which the fields are filled below.
    lines << QStringLiteral("instance\tdevice\tshape\tlanguage\trSDP\tDFF\tLUT\tMUX\tstate\tproof");
    for (const QJsonValue& v : members.value(QStringLiteral("instances")).toArray()) {
        const QJsonObject i = v.toObject();
        const QJsonObject usage = i.value(QStringLiteral("usage")).toObject();
        QStringList fields{i.value(QStringLiteral("instance")).toString(),
                           i.value(QStringLiteral("device")).toString(),
                           i.value(QStringLiteral("shape")).toString(),
                           i.value(QStringLiteral("language")).toString()};
        // Asks whether the usage is there at all, because figure() would print zeros for an
        // instance that has none; such an instance gets "-" in the four columns.
        const bool hasUsage = i.contains(QStringLiteral("usage"));
        for (const char* name : {"rSDP", "DFF", "LUT", "MUX"})
            fields << (hasUsage ? figure(usage, name) : QStringLiteral("-"));
        QString state = i.value(QStringLiteral("state")).toString();
        // Only an explicit false adds the remark. An instance without "fits" keeps its plain
        // state, since nothing is known about its fit.
        if (i.contains(QStringLiteral("fits")) && !i.value(QStringLiteral("fits")).toBool())
            state += QStringLiteral(", does not fit");
        fields << state << proofText(i.value(QStringLiteral("proof")).toObject());
        // A tab inside a value would shift the columns after it.
        for (QString& f : fields)
            f.replace(QLatin1Char('\t'), QLatin1Char(' '));
        lines << fields.join(QLatin1Char('\t'));
    }
    for (const QJsonValue& v : members.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        const QJsonObject usage = d.value(QStringLiteral("usage")).toObject();
        const QString id = d.value(QStringLiteral("id")).toString();
        const QString count = instanceCount(d.value(QStringLiteral("instances")).toInt());
        // A device outside the catalogue gets a shorter line with its identifier and instance
        // count, without capacity or verdict.
        if (!d.value(QStringLiteral("known")).toBool()) {
            lines << QStringLiteral("device %1: not in the catalogue; %2").arg(id, count);
            continue;
        }
        // The block count is set against the device's capacity, which is read from the device
        // object itself and not from its usage. The verdict goes in with a second call, which
        // fills the marker left over, %10.
        lines << QStringLiteral("device %1 (%2, %3): %4, %5 of %6 rSDP blocks, %7 "
                                "DFF, %8 LUT, %9 MUX: %10")
                     .arg(id, d.value(QStringLiteral("device")).toString(),
                          d.value(QStringLiteral("family")).toString(), count,
                          figure(usage, "rSDP"), figure(d, "capacity"), figure(usage, "DFF"),
                          figure(usage, "LUT"), figure(usage, "MUX"))
                     .arg(deviceVerdict(d));
    }
    return lines;
}

// The files a project lists, one per line.
QStringList projectLines(const QJsonObject& members)
{
    QStringList lines;
    for (const QJsonValue& f : members.value(QStringLiteral("files")).toArray())
        lines << f.toString();
    return lines;
}

} // namespace

// The terminal test is on standard error, where progress is drawn, so redirecting the results to a
// file does not turn it off. The environment variable counts as soon as it is set, even to an
// empty value.
CommandLineRenderer::CommandLineRenderer(bool json)
    : m_json(json),
      m_terminal(::isatty(STDERR_FILENO) == 1),
      m_progressLines(qEnvironmentVariableIsSet(kProgressLinesVariable))
{
}

// Returns to the start of the row and erases to its end. Nothing is sent unless a progress line
// was drawn, which happens only on a terminal, so logs get no control codes from here.
void CommandLineRenderer::wipeProgress()
{
    if (m_drawn)
        writeText(stderr, QStringLiteral("\r\033[K"));
    m_drawn = false;
}

// Serves two independent outputs: whole lines when the environment variable is set, and a row
// redrawn in place when standard error is a terminal. Both can be active at once.
void CommandLineRenderer::progress(int done, int total, int failed, const QString& what)
{
    if (m_progressLines) {
        // Without this the whole line would be appended to the row already drawn.
        wipeProgress();
        printLine(stderr, progressLine(done, total, failed));
    }
    if (!m_terminal)
        return;
    // For 3 of 8 done with one failure and "fifo" as the text, the row reads "[3/8] fifo, 1
    // failed".
    QString text = QStringLiteral("[%1/%2] %3").arg(done).arg(total).arg(what);
    if (failed > 0)
        text += QStringLiteral(", %1 failed").arg(failed);
    // No line break follows, so the next call overwrites the row; m_drawn tells the other methods
    // to wipe it first.
    writeText(stderr, QStringLiteral("\r\033[K") + text);
    m_drawn = true;
}

void CommandLineRenderer::message(const OperationMessage& m)
{
    wipeProgress();
    switch (m.kind) {
    case OperationMessage::Kind::Info:
        printLine(stderr, m.text);
        return;
    case OperationMessage::Kind::Warning:
        printLine(stderr, QStringLiteral("warning: ") + m.text);
        return;
    case OperationMessage::Kind::Error:
        printLine(stderr, QStringLiteral("error: ") + m.text);
        return;
    case OperationMessage::Kind::Box: {
        // The buttons are bit flags, and clearing the lowest set bit leaves something only if
        // there are two or more: 4 & 3 is 0, so no answer is added, while 6 & 5 is 4, so it is.
        QString line = QStringLiteral("%1: %2").arg(m.title, m.text);
        // A box with a choice says which answer it got.
        if (m.buttons & (m.buttons - 1))
            line += QStringLiteral(" [%1]").arg(m.answer);
        printLine(stderr, line);
        return;
    }
    }
}

void CommandLineRenderer::finished(const OperationReport& report)
{
    wipeProgress();
    if (m_json) {
        printJson(report.toJson());
        return;
    }
    for (const QString& line : reportLines(report))
        printLine(stdout, line);
    std::fflush(stdout);
}

// Prints one instance's result within a run over several. In JSON mode it prints nothing, as
// separate lines would break the single document.
void CommandLineRenderer::instanceFinished(const QString& instance, const OperationReport& report)
{
    wipeProgress();
    if (m_json)
        return;
    const QJsonObject& m = report.members;
    // An instance that was not proven again shows the method and seconds held in its report, and
    // skips the usual lines.
    if (m.value(QStringLiteral("unchanged")).toBool()) {
        printLine(stdout, QStringLiteral("unchanged since proven: %1 (PROVEN: %2, %3 s)")
                              .arg(instance, m.value(QStringLiteral("method")).toString(),
                                   QString::number(m.value(QStringLiteral("seconds")).toDouble(),
                                                   'f', 1)));
        return;
    }
    for (const QString& line : reportLines(report))
        printLine(stdout, QStringLiteral("%1: %2").arg(instance, line));
}

// In JSON mode the instance's standard output is dropped, but its errors and the failure text
// still reach standard error.
void CommandLineRenderer::instanceOutput(const QString& instance, const QByteArray& output,
                                         const QByteArray& errors, const QString& failure)
{
    wipeProgress();
    if (!m_json)
        writeText(stdout, prefixed(instance, output));
    writeText(stderr, prefixed(instance, errors));
    if (!failure.isEmpty())
        writeText(stderr, QStringLiteral("%1: error: %2\n").arg(instance, failure));
}

void CommandLineRenderer::outcomes(const QList<QPair<QString, QString>>& outcomes, int succeeded,
                                   const QString& what)
{
    wipeProgress();
    if (m_json)
        return;
    // The summary is put together first and written in one go, so its lines stay together.
    QString summary = QStringLiteral("summary: %1 of %2 instances %3\n")
                          .arg(succeeded)
                          .arg(outcomes.size())
                          .arg(what);
    for (const auto& o : outcomes)
        summary += QStringLiteral("  %1: %2\n").arg(o.first, o.second);
    writeText(stdout, summary);
}

// The command's own result comes first, then usage lines, then the files written and removed. A
// command not named here has only the latter parts.
QStringList reportLines(const OperationReport& report)
{
    QStringList lines;
    if (report.command == QLatin1String("verify"))
        lines << verifyLines(report.members);
    else if (report.command == QLatin1String("estimate"))
        lines << estimateLines(report.members);
    else if (report.command == QLatin1String("project"))
        lines << projectLines(report.members);
    else if (report.command == QLatin1String("report") && report.resultShown
             && report.members.contains(QStringLiteral("instances")))
        lines << projectReportLines(report.members);
    lines << report.usage;
    for (const QString& f : report.written)
        lines << QStringLiteral("wrote: %1").arg(QDir::toNativeSeparators(f));
    // Removed files are listed only when the report is marked as having files; written ones are
    // listed regardless.
    if (report.hasFiles)
        for (const QString& f : report.removed)
            lines << QStringLiteral("removed: %1").arg(QDir::toNativeSeparators(f));
    return lines;
}

// The document goes out as the UTF-8 bytes that Qt produces, unlike the text lines, which are
// converted to the local encoding.
void printJson(const QJsonObject& document)
{
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace IPGen
