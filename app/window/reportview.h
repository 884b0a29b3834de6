#pragma once

#include <QDialog>

class QProcess;
class QTextBrowser;

namespace IPGen {

// The window's Project Report: `ipgen report --project FILE --json` runs in a
// process of its own (each instance is taken up in its core's dialog, which
// must not open in the window), and its document is shown as the page that
// `--html` writes. Closing the view stops a report still running.
class ReportView : public QDialog
{
    Q_OBJECT
public:
    // `program` is ipgen (empty: this program); `project` the project file.
    ReportView(const QString& program, const QString& project, QWidget* parent = nullptr);
    ~ReportView() override;

    // The page shown: "running" until the report's process has ended.
    QString html() const;
    bool finished() const { return m_finished; }

signals:
    void reportFinished();

private:
    void showResult(int exitCode, const QByteArray& out, const QByteArray& err);

    QTextBrowser* m_page = nullptr;
    QProcess* m_process = nullptr;
    bool m_finished = false;
};

// Opens a report view of the window's current project; with no project open,
// says so in the log instead. `program` as for ReportView.
ReportView* showProjectReport(QWidget* parent, const QString& program);

} // namespace IPGen
