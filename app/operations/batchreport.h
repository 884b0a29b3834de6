#pragma once

#include "host/messages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Host { struct CaughtBox; }

namespace IPGen {

// The outcome of one batch command, for standard output: text lines, or with
// --json one JSON document (QJsonDocument) holding the same. While it lives
// it records every host message (which still goes to standard error as text)
// and, for JSON, the files the core asked to open in editors (a command-line
// run opens none, and its text says nothing of them).
//
// Every document has "schema", "schema_version", "generator" (stampDocument),
// "command", "exitCode", "status" ("ok", "failed",
// "usage") and "meaning", and "messages": each {"kind": "info" | "warning" |
// "error", "text"} or, for a message box, {"kind": "box", "title", "text",
// "answer"}. Commands add their own members.
class BatchReport
{
public:
    BatchReport(const QString& command, bool json);
    ~BatchReport();
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;

    bool json() const { return m_json; }

    // The error messages recorded so far.
    int errorCount() const { return m_errors; }

    // A message box a catcher answered: printed to standard error and recorded.
    void addBox(const Host::CaughtBox& box);

    // The members of create and regenerate: the instance file, the usage
    // lines as the dialog's labels show them ("rSDP Usage: 1"), the files
    // written (and, in JSON, the files the core asked editors for: both lists
    // are members from the first setWritten() on).
    void setInstance(const QString& path);
    void setUsage(const QStringList& lines);
    void setWritten(const QStringList& files);

    // A wrong command line, as a message of the document (the caller has
    // printed it already).
    void addUsageError(const QString& text);

    // Any other member of the document.
    void insert(const QString& key, const QJsonValue& value);

    // Prints the result and returns exitCode: in text, the usage lines and a
    // "wrote: PATH" line per file written; in JSON, the document.
    int finish(int exitCode);

private:
    void record(Host::Severity severity, const QString& text);

    QString m_command;
    bool m_json;
    bool m_hasUsage = false;
    bool m_hasFiles = false;
    int m_errors = 0;
    QStringList m_usage;
    QStringList m_written;
    QStringList m_opened;
    QJsonArray m_messages;
    QJsonObject m_members;
    Host::MessageSink m_previous;
};

// The usage figures of usage lines ("rSDP Usage: 1") as {"rSDP": 1, ...}.
QJsonObject usageObject(const QStringList& lines);

// The status and meaning of an exit code, as the documents give them.
QString exitStatusName(int exitCode);
QString exitStatusMeaning(int exitCode);

// Every document names its shape and what wrote it: "schema" ("rsdp." and
// the command, e.g. "rsdp.list"; "rsdp.usage" for a wrong command line that
// named no command), "schema_version" (kSchemaVersion, raised whenever a
// member changes meaning or goes away) and "generator" ({"name": "ipgen",
// "version": ...}). The JSON Schemas are docs/schemas/<schema>.json.
constexpr int kSchemaVersion = 1;
QString schemaName(const QString& command);
void stampDocument(QJsonObject& document, const QString& command);

// Writes a JSON document and a line break to standard output.
void printJson(const QJsonObject& document);

} // namespace IPGen
