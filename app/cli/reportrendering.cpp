#include "reportrendering.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace IPGen {

namespace {

void printLine(std::FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}

// The lines of a proof's result.
QStringList verifyLines(const QJsonObject& o)
{
    const QString status = o.value(QStringLiteral("status")).toString();
    const QString seconds = QString::number(o.value(QStringLiteral("seconds")).toDouble(), 'f', 1);
    const QString method = o.value(QStringLiteral("method")).toString();
    QStringList lines;
    if (status == QLatin1String("proven")) {
        lines << QStringLiteral("PROVEN: %1 (%2 s)").arg(method, seconds);
    } else if (status == QLatin1String("counterexample")) {
        lines << QStringLiteral("COUNTEREXAMPLE: %1 (%2 s)").arg(method, seconds);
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
        if (d.value(QStringLiteral("fits")).toBool()) {
            const QJsonObject usage = d.value(QStringLiteral("usage")).toObject();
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

// The files a project lists, one per line.
QStringList projectLines(const QJsonObject& members)
{
    QStringList lines;
    for (const QJsonValue& f : members.value(QStringLiteral("files")).toArray())
        lines << f.toString();
    return lines;
}

} // namespace

void CommandLineRenderer::message(const OperationMessage& m)
{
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
    if (m_json) {
        printJson(report.toJson());
        return;
    }
    for (const QString& line : reportLines(report))
        printLine(stdout, line);
    std::fflush(stdout);
}

QStringList reportLines(const OperationReport& report)
{
    QStringList lines;
    if (report.command == QLatin1String("verify"))
        lines << verifyLines(report.members);
    else if (report.command == QLatin1String("estimate"))
        lines << estimateLines(report.members);
    else if (report.command == QLatin1String("project"))
        lines << projectLines(report.members);
    lines << report.usage;
    for (const QString& f : report.written)
        lines << QStringLiteral("wrote: %1").arg(QDir::toNativeSeparators(f));
    if (report.hasFiles)
        for (const QString& f : report.removed)
            lines << QStringLiteral("removed: %1").arg(QDir::toNativeSeparators(f));
    return lines;
}

void printJson(const QJsonObject& document)
{
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace IPGen
