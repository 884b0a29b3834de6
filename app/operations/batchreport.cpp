/*
 * Collects what happens while a batch command runs and turns it into that command's standard
 * output. Constructing a BatchReport puts its own hook in the host's message sink, so messages
 * flow through record() while setters store the results, and the destructor unhooks it. finish()
 * comes last: it prints either plain lines or one JSON document built from the stored members, and
 * passes the exit code through unchanged. The free functions below it shape and print such
 * documents and need no report.
 */
#include "batchreport.h"

#include "commonoptions.h"
#include "dialogdriver.h"

#include "core/editormanager.h"
#include "host/filetransaction.h"
#include "host/messageboxcatcher.h"

#include <QDir>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRegularExpression>

#include <cstdio>

namespace IPGen {

namespace {

const char* kindOf(Host::Severity severity)
{
    switch (severity) {
    case Host::Severity::Info: return "info";
    case Host::Severity::Warning: return "warning";
    case Host::Severity::Error: return "error";
    }
    return "info";
}

const char* prefixOf(Host::Severity severity)
{
    switch (severity) {
    case Host::Severity::Info: return "";
    case Host::Severity::Warning: return "warning: ";
    case Host::Severity::Error: return "error: ";
    }
    return "";
}

// Text lines use the local 8-bit encoding, unlike printJson(), which writes UTF-8. The flush keeps
// them in order with standard error when both go to one place.
void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

QJsonArray pathArray(const QStringList& paths)
{
    QJsonArray array;
    for (const QString& p : paths)
        array.append(QDir::toNativeSeparators(p));
    return array;
}

} // namespace

// Both hooks capture this, so the report must stay where it is and outlive every call made through
// them. Reports that overlap have to be destroyed in reverse order, since each puts back the sink
// it found.
BatchReport::BatchReport(const QString& command, bool json) : m_command(command), m_json(json)
{
    m_previous = Host::setMessageSink(
        [this](Host::Severity severity, const QString& text) { record(severity, text); });
    if (m_json) {
        // The files the core asks editors for are listed in the document.
        Core::EditorManager::setHandler([this](const QString& path) {
            m_opened << path;
            // Static because the caller receives a pointer that must stay valid after the handler
            // returns; every path gets this same editor.
            static Core::IEditor batchEditor{QString()};
            return &batchEditor;
        });
    }
}

BatchReport::~BatchReport()
{
    if (m_json)
        Core::EditorManager::setHandler(Core::EditorManager::Handler());
    Host::setMessageSink(m_previous);
}

void BatchReport::record(Host::Severity severity, const QString& text)
{
    QJsonObject message;
    message.insert(QStringLiteral("kind"), QLatin1String(kindOf(severity)));
    message.insert(QStringLiteral("text"), text);
    m_messages.append(message);
    if (severity == Host::Severity::Error)
        ++m_errors;
    // An earlier sink takes over the output, so the text goes to standard error here only when
    // there was none.
    if (m_previous) {
        m_previous(severity, text);
        return;
    }
    std::fprintf(stderr, "%s%s\n", prefixOf(severity), text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void BatchReport::addBox(const Host::CaughtBox& box)
{
    printBox(box);
    const QMetaObject& meta = QMessageBox::staticMetaObject;
    const QMetaEnum names = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
    // valueToKey() gives null for a value that matches no single button, and the answer then reads
    // "closed"; QMessageBox::Yes reads "Yes".
    const char* answer = names.valueToKey(box.answer);
    QJsonObject message;
    message.insert(QStringLiteral("kind"), QStringLiteral("box"));
    message.insert(QStringLiteral("title"), box.title);
    message.insert(QStringLiteral("text"), box.text);
    message.insert(QStringLiteral("answer"), QLatin1String(answer ? answer : "closed"));
    m_messages.append(message);
}

// Bypasses record(), so nothing is printed again and errorCount() stays as it was.
void BatchReport::addUsageError(const QString& text)
{
    QJsonObject message;
    message.insert(QStringLiteral("kind"), QStringLiteral("error"));
    message.insert(QStringLiteral("text"), text);
    m_messages.append(message);
}

void BatchReport::setInstance(const QString& path)
{
    m_members.insert(QStringLiteral("instance"), QDir::toNativeSeparators(path));
}

void BatchReport::setUsage(const QStringList& lines)
{
    m_hasUsage = true;
    m_usage = lines;
}

void BatchReport::setWritten(const QStringList& files)
{
    // Set even for an empty list: the JSON then still has "written" and "opened", as empty arrays.
    m_hasFiles = true;
    m_written = files;
}

void BatchReport::insert(const QString& key, const QJsonValue& value)
{
    m_members.insert(key, value);
}

int BatchReport::finish(int exitCode)
{
    if (!m_json) {
        for (const QString& line : m_usage)
            printLine(line);
        for (const QString& f : m_written)
            printLine(QStringLiteral("wrote: %1").arg(QDir::toNativeSeparators(f)));
        if (m_hasFiles)
            for (const QString& f : Host::FileTransaction::removedFiles())
                printLine(QStringLiteral("removed: %1").arg(QDir::toNativeSeparators(f)));
        return exitCode;
    }
    // Starting from the commands' own members means the fixed ones inserted afterwards win if a
    // key is used twice.
    QJsonObject document = m_members;
    document.insert(QStringLiteral("command"), m_command);
    document.insert(QStringLiteral("exitCode"), exitCode);
    document.insert(QStringLiteral("status"), exitStatusName(exitCode));
    document.insert(QStringLiteral("meaning"), exitStatusMeaning(exitCode));
    if (m_hasUsage)
        document.insert(QStringLiteral("usage"), usageObject(m_usage));
    if (m_hasFiles) {
        document.insert(QStringLiteral("written"), pathArray(m_written));
        document.insert(QStringLiteral("opened"), pathArray(m_opened));
    }
    document.insert(QStringLiteral("messages"), m_messages);
    stampDocument(document, m_command);
    printJson(document);
    return exitCode;
}

QJsonObject usageObject(const QStringList& lines)
{
    // "rSDP Usage: 1" gives the key "rSDP" and the number 1. A line of another form is skipped,
    // and a repeated name keeps its last figure.
    static const QRegularExpression figure(QStringLiteral("^(.+) Usage: (\\d+)$"));
    QJsonObject usage;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = figure.match(line);
        if (m.hasMatch())
            usage.insert(m.captured(1), m.captured(2).toLongLong());
    }
    return usage;
}

// An unlisted code such as 77 counts as "failed", while the document's "exitCode" still shows 77.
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
    // Recurses just once, because ExitFailure has its own case above.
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

void printJson(const QJsonObject& document)
{
    // Indented output already ends in a line break, so none is added.
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace IPGen
