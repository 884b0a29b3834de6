#include "mainwindow.h"

#include "catalogueview.h"
#include "devicechooser.h"
#include "editorarea.h"
#include "logpane.h"
#include "mainwindow_operations.h"
#include "projectpane.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// The main window's layout: the catalogue and the editors side by side, the
// project and the log in docks, the status bar with its message, project and
// progress, and their first proportions.

namespace IPGen {

namespace {

// A one-line label that shows as much of its text as its width allows,
// "..." where it is cut.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel() { setTextFormat(Qt::PlainText); }
    void setFullText(const QString& text)
    {
        m_full = text;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};

} // namespace

void MainWindow::buildLayout()
{
    m_catalogue = new CatalogueView;
    m_devices = new DeviceChooser;
    m_editors = new EditorArea;
    m_project = new ProjectPane;

    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("cataloguePanel"));
    auto* heading = new QLabel(tr("<b>IP Catalogue</b>"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(heading);
    leftLayout->addWidget(m_catalogue, 1);
    leftLayout->addWidget(m_devices);
    m_buttonsRow = new QHBoxLayout;
    leftLayout->addLayout(m_buttonsRow);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->addWidget(left);
    splitter->addWidget(m_editors);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    m_splitter = splitter;
    setCentralWidget(splitter);

    auto* projectDock = new QDockWidget(tr("Project"), this);
    m_projectDock = projectDock;
    projectDock->setObjectName(QStringLiteral("projectDock"));
    projectDock->setWidget(m_project);
    addDockWidget(Qt::RightDockWidgetArea, projectDock);

    auto* logDock = new QDockWidget(tr("Messages"), this);
    m_logDock = logDock;
    logDock->setObjectName(QStringLiteral("logDock"));
    logDock->setWidget(m_log);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);

    // The newest message, cut to its room (the whole text in its tool tip):
    // it never runs into the indicator or the project's name.
    m_statusText = new ElidedLabel;
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusText->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_statusText, 1);
    m_indicator = new OperationIndicator;
    statusBar()->addPermanentWidget(m_indicator);
    connect(m_indicator, &OperationIndicator::cancelled, this, [this] {
        if (!m_waiting.isEmpty())
            Host::warning(tr("Verify All: cancelled; %n instance(s) not verified", nullptr,
                             m_waiting.size()));
        m_waiting.clear();
    });
    m_statusProject = new QLabel;
    m_statusProject->setObjectName(QStringLiteral("statusProject"));
    statusBar()->addPermanentWidget(m_statusProject);
}

void MainWindow::layOutByProportion()
{
    resizeDocks({m_projectDock}, {width() / 6}, Qt::Horizontal);
    resizeDocks({m_logDock}, {height() / 5}, Qt::Vertical);
    QTimer::singleShot(0, this, [this] {
        const int total = m_splitter->width();
        m_splitter->setSizes({total * 2 / 5, total - total * 2 / 5});
    });
}

void MainWindow::showMessage(Host::Severity severity, const QString& text)
{
    m_log->addMessage(severity, text);
    // The status bar tells what happened last: a newer message, whatever
    // its kind, replaces an older error.
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    switch (severity) {
    case Host::Severity::Error: showStatus(tr("Error: %1").arg(line)); break;
    case Host::Severity::Warning: showStatus(tr("Warning: %1").arg(line)); break;
    case Host::Severity::Info: showStatus(line); break;
    }
}

void MainWindow::showStatus(const QString& text)
{
    m_statusText->setToolTip(text);
    static_cast<ElidedLabel*>(m_statusText)->setFullText(text);
}

QString MainWindow::statusText() const
{
    return m_statusText->toolTip();
}

} // namespace IPGen
