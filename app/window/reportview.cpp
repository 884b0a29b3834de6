/*
 * Runs the report command in a child process and shows the JSON it prints as a page in a dialog.
 * The constructor starts the child; a failed start and a finished run both lead to showResult(),
 * which acts once and emits reportFinished(). The destructor stops a child that is still running.
 * showProjectReport() opens the dialog for the current project.
 */
#include "reportview.h"

#include "reporthtml.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace IPGen {

ReportView::ReportView(const QString& program, const QString& project, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("projectReport"));
    setWindowTitle(tr("Project Report: %1").arg(QFileInfo(project).fileName()));
    m_page = new QTextBrowser;
    m_page->setObjectName(QStringLiteral("reportPage"));
    // Keeps a clicked link from replacing the report in the page.
    m_page->setOpenLinks(false);
    m_page->setHtml(tr("<p>Taking up each instance of %1 ...</p>")
                        .arg(QDir::toNativeSeparators(project).toHtmlEscaped()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addWidget(buttons);
    resize(900, 500);

    m_process = new QProcess(this);
    // With no program given, the application starts its own executable with the report arguments.
    m_process->setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    m_process->setArguments({QStringLiteral("report"), QStringLiteral("--project"), project,
                             QStringLiteral("--json")});
    m_process->setWorkingDirectory(QFileInfo(project).absolutePath());
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;  // a crash ends in finished() too
        // The text goes in as local 8-bit because showResult() decodes its err that way, as it
        // does the child's real standard error.
        showResult(-1, QByteArray(),
                   tr("%1 could not be started: %2")
                       .arg(QDir::toNativeSeparators(m_process->program()),
                            m_process->errorString())
                       .toLocal8Bit());
    });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                const QByteArray err = m_process->readAllStandardError();
                // The exit code means nothing after a crash, so -1 stands in. The output is still
                // passed on: a complete report printed before the crash is shown.
                showResult(status == QProcess::CrashExit ? -1 : exitCode,
                           m_process->readAllStandardOutput(),
                           status == QProcess::CrashExit ? tr("the report's process crashed")
                                                               .toLocal8Bit()
                                                         : err);
            });
    // Started last, with both handlers connected, since a failure can be signalled from within
    // start().
    m_process->start();
}

ReportView::~ReportView()
{
    if (m_process->state() != QProcess::NotRunning) {
        // Disconnected first, because waitForFinished() can emit finished(), whose handler would
        // then run on a dialog being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished();
    }
}

QString ReportView::html() const { return m_page->toHtml(); }

void ReportView::showResult(int exitCode, const QByteArray& out, const QByteArray& err)
{
    if (m_finished)
        return;
    m_finished = true;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &parseError);
    const QJsonObject report = doc.object();
    // The exit code is not consulted here; a JSON object with "instances" is shown whatever the
    // status was.
    if (parseError.error == QJsonParseError::NoError && doc.isObject()
        && report.contains(QStringLiteral("instances"))) {
        m_page->setHtml(reportHtml(report));
    } else {
        // No report: the reason the process gave (the project unreadable, ...).
        QString text = QString::fromLocal8Bit(err).trimmed();
        if (text.isEmpty())
            text = tr("no report (exit status %1)").arg(exitCode);
        m_page->setHtml(tr("<h1>No report</h1><pre>%1</pre>").arg(text.toHtmlEscaped()));
        // The message log gets the first line only, while the page shows the whole text.
        Host::error(tr("project report: %1").arg(text.section(QLatin1Char('\n'), 0, 0)));
    }
    emit reportFinished();
}

ReportView* showProjectReport(QWidget* parent, const QString& program)
{
    Core::IProject* project = Core::ProjectManager::currentProject();
    if (!project) {
        Host::warning(QCoreApplication::translate("MainWindow",
                                                  "Project Report: no project is open"));
        return nullptr;
    }
    auto* view = new ReportView(program, project->filePath(), parent);
    // The dialog deletes itself when closed, so the returned pointer must not be used after that.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    return view;
}

} // namespace IPGen
