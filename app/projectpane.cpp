/*
 * Shows the current project as a tree, with generated files gathered under their instance, and
 * turns activation and menu choices into signals for others to act on. A change of project reaches
 * followProject(), which moves the filesChanged connection to the new project; both paths end in
 * refresh(), which rebuilds the tree from nothing. The items hold paths in their data roles, and
 * the queries, the activation and the menus read those rather than the text shown. The set of
 * running proofs is kept apart from the tree, so it survives a rebuild.
 */
#include "projectpane.h"

#include "core/projectmanager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace IPGen {

namespace {

// Set on every item. The text shown may be shortened, so lookups go by this role.
constexpr int kPathRole = Qt::UserRole;
constexpr int kInstanceRole = Qt::UserRole + 1; // true on an instance's item

// The instance file of a generated file: module.v, module_tmp.v,
// module.v.memh and module.mod all belong to module.ipc beside them.
QString instanceFileOf(const QString& file)
{
    const QFileInfo info(file);
    QString base = info.fileName();
    // "_tmp.v" must come before ".v": otherwise fifo_tmp.v would lead to fifo_tmp.ipc instead of
    // fifo.ipc. The first ending that matches decides, and if that .ipc file does not exist the
    // result is empty, so the file is listed on its own.
    for (const char* ending : {".v.memh", "_tmp.vhd", "_tmp.v", ".vhd", ".v", ".mod", ".ipc"}) {
        if (base.endsWith(QLatin1String(ending))) {
            base.chop(int(qstrlen(ending)));
            const QString ipc = info.absolutePath() + QLatin1Char('/') + base + QLatin1String(".ipc");
            return QFileInfo(ipc).isFile() ? ipc : QString();
        }
    }
    return QString();
}

} // namespace

ProjectPane::ProjectPane(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("projectPane"));
    m_heading->setObjectName(QStringLiteral("projectHeading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tree->setObjectName(QStringLiteral("projectFiles"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setAccessibleName(tr("Project instances and files"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_heading);
    layout->addWidget(m_tree);
    setFocusProxy(m_tree);

    connect(Core::ProjectManager::instance(), &Core::ProjectManager::currentProjectChanged, this,
            &ProjectPane::followProject);
    connect(m_tree, &QTreeWidget::itemActivated, this, &ProjectPane::activate);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &ProjectPane::showMenu);
    // A project opened before the pane existed sends no signal to it, so the first fill is made
    // here.
    followProject();
}

QStringList ProjectPane::files() const
{
    QStringList paths;
    if (m_project)
        paths = m_project->files();
    return paths;
}

QStringList ProjectPane::instances() const
{
    QStringList paths;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, kInstanceRole).toBool())
            paths << m_tree->topLevelItem(i)->data(0, kPathRole).toString();
    return paths;
}

QStringList ProjectPane::outputsOf(const QString& ipcFile) const
{
    QStringList paths;
    if (QTreeWidgetItem* item = itemFor(ipcFile))
        for (int i = 0; i < item->childCount(); ++i)
            paths << item->child(i)->data(0, kPathRole).toString();
    return paths;
}

QString ProjectPane::heading() const
{
    return m_heading->text();
}

QStringList ProjectPane::instanceOutputs(const QString& ipcFile)
{
    const QFileInfo info(ipcFile);
    // completeBaseName() drops just the last suffix, so a.b.ipc leads to a.b.v, in step with
    // instanceFileOf().
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    QStringList found;
    for (const char* ending : {".v", "_tmp.v", ".v.memh", ".vhd", "_tmp.vhd", ".mod"})
        if (QFileInfo(base + QLatin1String(ending)).isFile())
            found << base + QLatin1String(ending);
    return found;
}

void ProjectPane::followProject()
{
    // Lets go of the earlier project first, so its later changes no longer rebuild the tree.
    // m_project is a QPointer and turns null when the project is deleted; there is then nothing to
    // disconnect.
    if (m_project)
        disconnect(m_project, nullptr, this, nullptr);
    m_project = Core::ProjectManager::currentProject();
    if (m_project)
        connect(m_project, &Core::IProject::filesChanged, this, &ProjectPane::refresh);
    refresh();
}

void ProjectPane::refresh()
{
    // This deletes the items, so an item pointer must not be kept across a refresh.
    m_tree->clear();
    if (!m_project) {
        m_heading->setText(tr("No project is open. Generated files are added to the open "
                              "project."));
        return;
    }
    // The heading is rich text, so a name holding < or & has to be escaped. Both values go into
    // one arg() call, so a "%2" inside the name is not replaced by the path.
    m_heading->setText(tr("<b>%1</b><br>%2")
                           .arg(m_project->name().toHtmlEscaped(),
                                QDir::toNativeSeparators(m_project->filePath()).toHtmlEscaped()));
    const QDir dir(m_project->directory());
    const auto shown = [&dir](const QString& file) {
        return QDir::toNativeSeparators(file.startsWith(dir.absolutePath() + QLatin1Char('/'))
                                            ? dir.relativeFilePath(file)
                                            : file);
    };
    QStringList listed;
    for (const QString& file : m_project->files()) {
        const QString ipc = instanceFileOf(file);
        // fifo.v, fifo_tmp.v and fifo.ipc all lead to fifo.ipc: the first of them makes the item
        // and the others are skipped. The children are looked up on disk, so an output that the
        // project does not list appears as well.
        if (!ipc.isEmpty()) {
            if (listed.contains(ipc))
                continue;
            listed << ipc;
            auto* item = new QTreeWidgetItem(m_tree, {shown(ipc)});
            item->setData(0, kPathRole, ipc);
            item->setData(0, kInstanceRole, true);
            item->setToolTip(0, tr("Instance %1: Enter opens it; the menu key offers more")
                                    .arg(QDir::toNativeSeparators(ipc)));
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            for (const QString& output : instanceOutputs(ipc)) {
                auto* child = new QTreeWidgetItem(item, {QFileInfo(output).fileName()});
                child->setData(0, kPathRole, output);
                child->setToolTip(0, QDir::toNativeSeparators(output));
            }
            continue;
        }
        auto* item = new QTreeWidgetItem(m_tree, {shown(file)});
        item->setData(0, kPathRole, file);
        item->setToolTip(0, QDir::toNativeSeparators(file));
        if (!QFileInfo::exists(file))
            item->setForeground(0, Qt::gray);
    }
    m_tree->expandAll();
}

QTreeWidgetItem* ProjectPane::itemFor(const QString& path) const
{
    const QString wanted = QDir::cleanPath(path);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kPathRole).toString() == wanted)
            return *it;
    return nullptr;
}

void ProjectPane::activate(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString path = item->data(0, kPathRole).toString();
    if (item->data(0, kInstanceRole).toBool())
        emit instanceActionRequested(InstanceAction::Open, path);
    else
        emit fileActivated(path);
}

QMenu* ProjectPane::menuFor(const QString& path)
{
    QTreeWidgetItem* item = itemFor(path);
    if (!item)
        return nullptr;
    // The earlier menu takes its actions with it, which clears the QPointer m_verifyAction; the
    // menu of a plain file then leaves it null. A returned menu is good only until the next call.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("projectItemMenu"));
    const QString file = item->data(0, kPathRole).toString();
    m_menuFile = file;
    // The path is captured by value, so the action still works if a refresh deletes the item while
    // the menu is open.
    const auto request = [this, file](InstanceAction action) {
        return [this, file, action] { emit instanceActionRequested(action, file); };
    };
    if (item->data(0, kInstanceRole).toBool()) {
        connect(m_menu->addAction(tr("&Open...")), &QAction::triggered, this,
                request(InstanceAction::Open));
        connect(m_menu->addAction(tr("&Regenerate")), &QAction::triggered, this,
                request(InstanceAction::Regenerate));
        connect(m_menu->addAction(tr("Write &Test Bench")), &QAction::triggered, this,
                request(InstanceAction::WriteTestBench));
        m_verifyAction = m_menu->addAction(tr("&Verify"));
        m_verifyAction->setEnabled(!m_verifying.contains(file));
        connect(m_verifyAction, &QAction::triggered, this, request(InstanceAction::Verify));
        connect(m_menu->addAction(tr("Change &Device...")), &QAction::triggered, this,
                request(InstanceAction::ChangeDevice));
    } else {
        connect(m_menu->addAction(tr("&Open")), &QAction::triggered, this,
                [this, file] { emit fileActivated(file); });
    }
    connect(m_menu->addAction(tr("Show in &Folder")), &QAction::triggered, this, [file] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    });
    return m_menu;
}

// Keeps the state for menus built later and also updates the present one, which may be open when a
// proof starts or ends. The path is compared as given, so it must be spelt as the item holds it.
void ProjectPane::setVerifying(const QString& ipcFile, bool running)
{
    if (running)
        m_verifying.insert(ipcFile);
    else
        m_verifying.remove(ipcFile);
    if (m_verifyAction && m_menuFile == ipcFile)
        m_verifyAction->setEnabled(!running);
}

void ProjectPane::showMenu(const QPoint& at)
{
    // The menu key can give a position with no item under it; the current item then stands in.
    QTreeWidgetItem* item = m_tree->itemAt(at);
    if (!item)
        item = m_tree->currentItem();
    if (!item)
        return;
    if (QMenu* menu = menuFor(item->data(0, kPathRole).toString()))
        menu->popup(m_tree->viewport()->mapToGlobal(at));
}

} // namespace IPGen
