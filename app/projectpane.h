#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace Core { class IProject; }

namespace IPGen {

// The open project's files. It follows Core::ProjectManager: a project that
// is opened, created or closed, and files added to it, show at once.
class ProjectPane : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectPane(QWidget* parent = nullptr);

    // The files as listed, absolute paths in project order.
    QStringList files() const;
    QString heading() const;

signals:
    // A file was double-clicked or activated with the keyboard.
    void fileActivated(const QString& path);

private:
    void followProject();
    void refresh();
    void activate(QListWidgetItem* item);

    QLabel* m_heading;
    QListWidget* m_list;
    QPointer<Core::IProject> m_project;
};

} // namespace IPGen
