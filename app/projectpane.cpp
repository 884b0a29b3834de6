#include "projectpane.h"

#include "core/projectmanager.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace IPGen {

ProjectPane::ProjectPane(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("projectPane"));
    m_heading->setObjectName(QStringLiteral("projectHeading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_list->setObjectName(QStringLiteral("projectFiles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_heading);
    layout->addWidget(m_list);

    connect(Core::ProjectManager::instance(), &Core::ProjectManager::currentProjectChanged, this,
            &ProjectPane::followProject);
    connect(m_list, &QListWidget::itemActivated, this, &ProjectPane::activate);
    followProject();
}

QStringList ProjectPane::files() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i)
        paths << m_list->item(i)->data(Qt::UserRole).toString();
    return paths;
}

QString ProjectPane::heading() const
{
    return m_heading->text();
}

void ProjectPane::followProject()
{
    if (m_project)
        disconnect(m_project, nullptr, this, nullptr);
    m_project = Core::ProjectManager::currentProject();
    if (m_project)
        connect(m_project, &Core::IProject::filesChanged, this, &ProjectPane::refresh);
    refresh();
}

void ProjectPane::refresh()
{
    m_list->clear();
    if (!m_project) {
        m_heading->setText(tr("No project is open. Generated files are added to the open "
                              "project."));
        return;
    }
    m_heading->setText(tr("<b>%1</b><br>%2")
                           .arg(m_project->name().toHtmlEscaped(),
                                QDir::toNativeSeparators(m_project->filePath()).toHtmlEscaped()));
    const QDir dir(m_project->directory());
    for (const QString& file : m_project->files()) {
        const QString shown = file.startsWith(dir.absolutePath() + QLatin1Char('/'))
                                  ? dir.relativeFilePath(file)
                                  : file;
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(shown), m_list);
        item->setData(Qt::UserRole, file);
        item->setToolTip(QDir::toNativeSeparators(file));
        if (!QFileInfo::exists(file))
            item->setForeground(Qt::gray);
    }
}

void ProjectPane::activate(QListWidgetItem* item)
{
    if (item)
        emit fileActivated(item->data(Qt::UserRole).toString());
}

} // namespace IPGen
