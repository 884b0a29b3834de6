/*
 * Turns the JSON report into an HTML page by string building: a headline verdict, the instances
 * table, the devices table, the list of problems and a footer. The verdict and the problems are
 * worked out anew from the report's members through reportProblems(), and the tables take their
 * wording from deviceVerdict() and proofText(), so the page applies the same rules as the model.
 * Values taken from the report are escaped on their way into the markup, or are formatted as
 * numbers.
 */
#include "reporthtml.h"

#include "reportmodel.h"
#include "reportproof.h"

#include <QJsonArray>

namespace IPGen {

namespace {

QString esc(const QString& text) { return text.toHtmlEscaped(); }

// Escapes the text itself, so callers pass it plain; text escaped beforehand would show its
// entities literally. With `bad` the cell is red and bold.
QString cell(const QString& text, bool bad = false)
{
    const QString format = bad ? QStringLiteral("<td style=\"color:#b00020;font-weight:bold\">"
                                                "%1</td>")
                               : QStringLiteral("<td>%1</td>");
    return format.arg(esc(text));
}

// Goes through an integer because formatting the double directly could give 1.23457e+07 for
// 12345678. A member that is absent becomes 0, so callers that must tell unknown from zero test
// for it first.
QString number(const QJsonValue& v) { return QString::number(v.toVariant().toLongLong()); }

// A proof not proven now is marked only where the report requires proofs.
QString instancesTable(const QJsonArray& instances, bool requireProofs)
{
    QString html = QStringLiteral(
        "<h2>Instances</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"
        "<tr><th>Instance</th><th>Module</th><th>Device</th><th>Shape (A / B)</th>"
        "<th>Language</th><th>rSDP</th><th>DFF</th><th>LUT</th><th>MUX</th><th>State</th>"
        "<th>Proof</th></tr>");
    for (const QJsonValue& v : instances) {
        const QJsonObject i = v.toObject();
        const QJsonObject usage = i.value(QStringLiteral("usage")).toObject();
        // An instance whose usage is unknown shows dashes, since zeros would read as a memory that
        // takes no resources.
        const bool hasUsage = i.contains(QStringLiteral("usage"));
        // A missing or unreadable instance has no "fits" member at all. It is treated as fitting
        // here, so that its state is shown alone, without a claim about its size.
        const bool fits =
            !i.contains(QStringLiteral("fits")) || i.value(QStringLiteral("fits")).toBool();
        const QString state = i.value(QStringLiteral("state")).toString();
        html += QStringLiteral("<tr>") + cell(i.value(QStringLiteral("instance")).toString())
                + cell(i.value(QStringLiteral("moduleName")).toString())
                + cell(i.value(QStringLiteral("device")).toString())
                + cell(i.value(QStringLiteral("shape")).toString())
                + cell(i.value(QStringLiteral("language")).toString());
        for (const char* name : {"rSDP", "DFF", "LUT", "MUX"})
            html += cell(hasUsage ? number(usage.value(QLatin1String(name))) : QStringLiteral("-"));
        // The two conditions are tested apart because an instance can be current and still not
        // fit; its cell then reads "current, does not fit" and is marked.
        html += cell(fits ? state : state + QStringLiteral(", does not fit"),
                     !fits || state != QLatin1String("current"));
        const QJsonObject proof = i.value(QStringLiteral("proof")).toObject();
        html += cell(proofText(proof), requireProofs && !provenNow(proof));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString devicesTable(const QJsonArray& devices)
{
    QString html = QStringLiteral(
        "<h2>Devices</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"
        "<tr><th>Device</th><th>Family</th><th>Instances</th><th>rSDP blocks</th>"
        "<th>Capacity</th><th>DFF</th><th>LUT</th><th>MUX</th><th>Fits</th></tr>");
    for (const QJsonValue& v : devices) {
        const QJsonObject d = v.toObject();
        const QJsonObject usage = d.value(QStringLiteral("usage")).toObject();
        const bool known = d.value(QStringLiteral("known")).toBool();
        const bool fits = d.value(QStringLiteral("fits")).toBool();
        // The catalogue test has to come first: an unknown device has no "over" member, and
        // deviceVerdict() would read that as 0 and could answer "fits".
        const QString verdict = known ? deviceVerdict(d) : QStringLiteral("not in the catalogue");
        html += QStringLiteral("<tr>") + cell(d.value(QStringLiteral("id")).toString())
                + cell(d.value(QStringLiteral("family")).toString())
                + cell(number(d.value(QStringLiteral("instances"))))
                + cell(number(usage.value(QStringLiteral("rSDP"))), !fits)
                + cell(known ? number(d.value(QStringLiteral("capacity"))) : QStringLiteral("-"))
                + cell(number(usage.value(QStringLiteral("DFF"))))
                + cell(number(usage.value(QStringLiteral("LUT"))))
                + cell(number(usage.value(QStringLiteral("MUX")))) + cell(verdict, !fits)
                + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

QString reportHtml(const QJsonObject& report)
{
    const QString project = report.value(QStringLiteral("project")).toString();
    // Taken from the members and not from the stored "ok", so a report without that member still
    // gets its verdict.
    const QStringList problems = reportProblems(report);
    const QJsonObject generator = report.value(QStringLiteral("generator")).toObject();
    // The one argument fills both places of %1, the title and the paragraph under the heading.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<title>Project report: %1</title></head>"
                       "<body style=\"font-family:sans-serif\"><h1>Project report</h1>"
                       "<p>%1</p>")
                       .arg(esc(project));
    const bool requireProofs = report.value(QStringLiteral("requireProofs")).toBool();
    // An empty list of problems covers proofs only when the report requires them, so the sentence
    // claims them only then.
    html += problems.isEmpty()
                ? QStringLiteral("<p style=\"color:#1b5e20;font-weight:bold\">Every device's RAMs "
                                 "fit, and every instance is current%1.</p>")
                      .arg(requireProofs ? QStringLiteral(" and proven") : QString())
                : QStringLiteral("<p style=\"color:#b00020;font-weight:bold\">%1 problem(s): see "
                                 "below.</p>")
                      .arg(problems.size());
    html += instancesTable(report.value(QStringLiteral("instances")).toArray(), requireProofs);
    html += devicesTable(report.value(QStringLiteral("devices")).toArray());
    if (!problems.isEmpty()) {
        html += QStringLiteral("<h2>Problems</h2><ul>");
        for (const QString& p : problems)
            html += QStringLiteral("<li>%1</li>").arg(esc(p));
        html += QStringLiteral("</ul>");
    }
    // gatherReport() inserts no generator, so the footer appears only for a report that had one
    // added. Both values go into a single arg() call, which keeps a "%2" inside the name from
    // being replaced by the version.
    if (!generator.isEmpty())
        html += QStringLiteral("<p style=\"color:#666\">%1 %2</p>")
                    .arg(esc(generator.value(QStringLiteral("name")).toString()),
                         esc(generator.value(QStringLiteral("version")).toString()));
    return html + QStringLiteral("</body></html>\n");
}

} // namespace IPGen
