#include "operationreport.h"

#include "commonoptions.h"

#include "host/messageboxcatcher.h"

#include <QDir>
#include <QMessageBox>
#include <QMetaEnum>
#include <QRegularExpression>

namespace IPGen {

namespace {

const char* kindName(OperationMessage::Kind kind)
{
    switch (kind) {
    case OperationMessage::Kind::Info: return "info";
    case OperationMessage::Kind::Warning: return "warning";
    case OperationMessage::Kind::Error: return "error";
    case OperationMessage::Kind::Box: return "box";
    }
    return "info";
}

QJsonArray pathArray(const QStringList& paths)
{
    QJsonArray array;
    for (const QString& p : paths)
        array.append(QDir::toNativeSeparators(p));
    return array;
}

QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

} // namespace

OperationMessage OperationMessage::fromHost(Host::Severity severity, const QString& text)
{
    OperationMessage m;
    m.kind = severity == Host::Severity::Error     ? Kind::Error
             : severity == Host::Severity::Warning ? Kind::Warning
                                                   : Kind::Info;
    m.text = text;
    return m;
}

OperationMessage OperationMessage::fromBox(const Host::CaughtBox& box)
{
    const QMetaObject& meta = QMessageBox::staticMetaObject;
    const QMetaEnum names = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
    const char* answer = names.valueToKey(box.answer);
    OperationMessage m;
    m.kind = Kind::Box;
    m.title = box.title;
    m.text = box.text;
    m.answer = QLatin1String(answer ? answer : "closed");
    m.buttons = int(box.buttons);
    return m;
}

OperationMessage OperationMessage::fromErrorLine(const QString& line)
{
    if (line.startsWith(QLatin1String("error: ")))
        return fromHost(Host::Severity::Error, line.mid(7));
    if (line.startsWith(QLatin1String("warning: ")))
        return fromHost(Host::Severity::Warning, line.mid(9));
    return fromHost(Host::Severity::Info, line);
}

QJsonObject OperationMessage::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), QLatin1String(kindName(kind)));
    if (kind == Kind::Box)
        o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("text"), text);
    if (kind == Kind::Box)
        o.insert(QStringLiteral("answer"), answer);
    return o;
}

OperationMessage OperationMessage::fromJson(const QJsonObject& object)
{
    OperationMessage m;
    const QString kind = object.value(QStringLiteral("kind")).toString();
    m.kind = kind == QLatin1String("box")       ? Kind::Box
             : kind == QLatin1String("error")   ? Kind::Error
             : kind == QLatin1String("warning") ? Kind::Warning
                                                : Kind::Info;
    m.text = object.value(QStringLiteral("text")).toString();
    m.title = object.value(QStringLiteral("title")).toString();
    m.answer = object.value(QStringLiteral("answer")).toString();
    return m;
}

QString OperationReport::instance() const
{
    return members.value(QStringLiteral("instance")).toString();
}

QString OperationReport::status() const
{
    const QJsonValue own = members.value(QStringLiteral("status"));
    return own.isString() ? own.toString() : exitStatusName(exitCode);
}

int OperationReport::errorCount() const
{
    return errors().size();
}

QStringList OperationReport::errors() const
{
    QStringList list;
    for (const OperationMessage& m : messages)
        if (m.kind == OperationMessage::Kind::Error)
            list << m.text;
    return list;
}

QJsonObject OperationReport::toJson() const
{
    QJsonObject document = members;
    if (shape == Shape::Batch) {
        document.insert(QStringLiteral("command"), command);
        document.insert(QStringLiteral("exitCode"), exitCode);
        document.insert(QStringLiteral("status"), exitStatusName(exitCode));
        document.insert(QStringLiteral("meaning"), exitStatusMeaning(exitCode));
        if (hasUsage)
            document.insert(QStringLiteral("usage"), usageObject(usage));
        if (hasFiles) {
            document.insert(QStringLiteral("written"), pathArray(written));
            document.insert(QStringLiteral("opened"), pathArray(opened));
        }
        if (hasRemoved)
            document.insert(QStringLiteral("removed"), pathArray(removed));
        QJsonArray list;
        for (const OperationMessage& m : messages)
            list.append(m.toJson());
        document.insert(QStringLiteral("messages"), list);
    }
    stampDocument(document, command);
    return document;
}

OperationReport OperationReport::fromJson(const QJsonObject& document, int processExitCode,
                                          const QByteArray& standardError)
{
    static const QStringList own = {
        QStringLiteral("command"), QStringLiteral("exitCode"), QStringLiteral("meaning"),
        QStringLiteral("usage"), QStringLiteral("written"), QStringLiteral("opened"),
        QStringLiteral("removed"),
        QStringLiteral("messages"), QStringLiteral("schema"), QStringLiteral("schema_version"),
        QStringLiteral("generator")};
    OperationReport report;
    const QString schema = document.value(QStringLiteral("schema")).toString();
    report.command = document.value(QStringLiteral("command"))
                         .toString(schema.startsWith(QLatin1String("rsdp."))
                                       ? schema.mid(5)
                                       : QString());
    const bool batch = document.contains(QStringLiteral("exitCode"));
    report.shape = batch ? Shape::Batch : Shape::Result;
    report.exitCode = document.value(QStringLiteral("exitCode")).toInt(processExitCode);
    for (auto it = document.begin(); it != document.end(); ++it)
        if (!own.contains(it.key()) && !(batch && it.key() == QLatin1String("status")))
            report.members.insert(it.key(), it.value());
    if (document.contains(QStringLiteral("usage"))) {
        report.hasUsage = true;
        // The lines in the order the dialog's record gives them
        // (usageLines()), then any other figure by name.
        const QJsonObject usage = document.value(QStringLiteral("usage")).toObject();
        QStringList names;
        for (const char* name : {"rSDP", "DFF", "LUT", "MUX"})
            if (usage.contains(QLatin1String(name)))
                names << QLatin1String(name);
        for (auto it = usage.begin(); it != usage.end(); ++it)
            if (!names.contains(it.key()))
                names << it.key();
        for (const QString& name : names)
            report.usage << QStringLiteral("%1 Usage: %2")
                                .arg(name)
                                .arg(qint64(usage.value(name).toDouble()));
    }
    if (document.contains(QStringLiteral("written"))) {
        report.hasFiles = true;
        report.written = stringList(document.value(QStringLiteral("written")));
        report.opened = stringList(document.value(QStringLiteral("opened")));
    }
    if (document.contains(QStringLiteral("removed"))) {
        report.hasRemoved = true;
        report.removed = stringList(document.value(QStringLiteral("removed")));
    }
    if (document.contains(QStringLiteral("messages"))) {
        for (const QJsonValue& m : document.value(QStringLiteral("messages")).toArray())
            report.messages << OperationMessage::fromJson(m.toObject());
        return report;
    }
    // A run that printed no messages of its own said them on standard error.
    for (const QString& line :
         QString::fromLocal8Bit(standardError).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        report.messages << OperationMessage::fromErrorLine(line);
    return report;
}

OperationObserver::~OperationObserver() = default;
void OperationObserver::step(const QString&) {}
void OperationObserver::progress(int, int, int, const QString&) {}
void OperationObserver::message(const OperationMessage&) {}
void OperationObserver::instanceFinished(const QString&, const OperationReport&) {}
void OperationObserver::instanceOutput(const QString&, const QByteArray&, const QByteArray&,
                                       const QString&)
{
}
void OperationObserver::outcomes(const QList<QPair<QString, QString>>&, int, const QString&) {}
void OperationObserver::finished(const OperationReport&) {}
bool OperationObserver::opensEditors() const { return false; }

QString progressLine(int done, int total, int failed)
{
    return QStringLiteral("ipgen-progress: %1/%2 %3").arg(done).arg(total).arg(failed);
}

bool readProgressLine(const QString& line, int* done, int* total, int* failed)
{
    static const QRegularExpression form(QStringLiteral("^ipgen-progress: (\\d+)/(\\d+) (\\d+)$"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return false;
    *done = m.captured(1).toInt();
    *total = m.captured(2).toInt();
    *failed = m.captured(3).toInt();
    return true;
}

QJsonObject usageObject(const QStringList& lines)
{
    static const QRegularExpression figure(QStringLiteral("^(.+) Usage: (\\d+)$"));
    QJsonObject usage;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = figure.match(line);
        if (m.hasMatch())
            usage.insert(m.captured(1), m.captured(2).toLongLong());
    }
    return usage;
}

QString exitStatusName(int exitCode)
{
    switch (exitCode) {
    case ExitOk: return QStringLiteral("ok");
    case ExitFailure: return QStringLiteral("failed");
    case ExitUsage: return QStringLiteral("usage");
    }
    return QStringLiteral("failed");
}

QString exitStatusMeaning(int exitCode)
{
    switch (exitCode) {
    case ExitOk: return QStringLiteral("the command did what it was asked");
    case ExitFailure: return QStringLiteral("the command ran and failed; the messages say why");
    case ExitUsage: return QStringLiteral("the command line was wrong; nothing was done");
    }
    return exitStatusMeaning(ExitFailure);
}

QString schemaName(const QString& command)
{
    return QStringLiteral("rsdp.") + (command.isEmpty() ? QStringLiteral("usage") : command);
}

void stampDocument(QJsonObject& document, const QString& command)
{
    document.insert(QStringLiteral("schema"), schemaName(command));
    document.insert(QStringLiteral("schema_version"), kSchemaVersion);
    QJsonObject generator;
    generator.insert(QStringLiteral("name"), QStringLiteral("ipgen"));
    generator.insert(QStringLiteral("version"), QStringLiteral(RSDP_VERSION));
    document.insert(QStringLiteral("generator"), generator);
}

} // namespace IPGen
