#pragma once

#include "operationreport.h"

class QJsonObject;

namespace IPGen {

// The command line's rendering of an operation's report: each message on
// standard error as it comes ("error: ...", "warning: ...", a box as
// "TITLE: TEXT [Answer]"), and at the end, on standard output, the text lines
// of the result or, with `json`, one JSON document (OperationReport::toJson()).
//
// A run over several instances: each instance's lines as it ends, the
// progress line at the bottom of standard error on a terminal (wiped before
// anything else is printed), and the summary of the outcomes. With
// kProgressLinesVariable set in the environment (a window's child), each
// progress is also a line "PREFIX DONE TOTAL FAILED" on standard error
// (progressLine()), which ChildOperation reads back as the child's progress.
class CommandLineRenderer : public OperationObserver
{
public:
    explicit CommandLineRenderer(bool json);

    bool json() const { return m_json; }

    void message(const OperationMessage& message) override;
    void finished(const OperationReport& report) override;
    // "[DONE/TOTAL] WHAT, N failed" on a terminal.
    void progress(int done, int total, int failed, const QString& what) override;
    // Without `json`: the instance's text lines (reportLines()), each with
    // the instance in front ("ip/a.ipc: wrote: ..."); an instance whose proof
    // stands unchanged, as one line "unchanged since proven: ...".
    void instanceFinished(const QString& instance, const OperationReport& report) override;
    // Its standard output where it printed no document (without `json`) and
    // its standard error, each line with the instance in front, and why it
    // crashed as an error line.
    void instanceOutput(const QString& instance, const QByteArray& output,
                        const QByteArray& errors, const QString& failure) override;
    // Without `json`: "summary: N of M instances WHAT" and a line per instance.
    void outcomes(const QList<QPair<QString, QString>>& outcomes, int succeeded,
                  const QString& what) override;

private:
    void wipeProgress();

    bool m_json;
    bool m_terminal;      // standard error is a terminal: the progress line is drawn
    bool m_progressLines; // each progress is a line for the parent too
    bool m_drawn = false;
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
