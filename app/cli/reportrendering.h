#pragma once

#include "operationreport.h"

class QJsonObject;

namespace IPGen {

// The command line's rendering of an operation's report: each message on
// standard error as it comes ("error: ...", "warning: ...", a box as
// "TITLE: TEXT [Answer]"), and at the end, on standard output, the text lines
// of the result or, with `json`, one JSON document (OperationReport::toJson()).
class CommandLineRenderer : public OperationObserver
{
public:
    explicit CommandLineRenderer(bool json) : m_json(json) {}

    bool json() const { return m_json; }

    void message(const OperationMessage& message) override;
    void finished(const OperationReport& report) override;
    // Without `json`: the instance's text lines (reportLines()), each with
    // the instance in front ("ip/a.ipc: wrote: ...").
    void instanceFinished(const QString& instance, const OperationReport& report) override;

private:
    bool m_json;
};

// The text lines of a report: those of its command (verify: PROVEN,
// COUNTEREXAMPLE and its cycles, NOT PROVEN; estimate: a line per device;
// project: a line per file it lists; report: a line per instance and per
// device, unless the run was refused before it showed them), then the usage lines, a
// "wrote: PATH" line per file written and, where files are members, a
// "removed: PATH" line per file removed.
QStringList reportLines(const OperationReport& report);

// Writes a JSON document to standard output.
void printJson(const QJsonObject& document);

} // namespace IPGen
