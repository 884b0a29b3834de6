/*
 * Shows the current project's files as a tree, with generated files grouped under the .ipc file
 * they belong to, and passes what the user asks for on as signals. followProject() attaches to a
 * project and calls refresh(), which rebuilds the tree, sets the disk watches and then the marks.
 * Later disk events reach only updateMarks(), which compares a file's present state with the one
 * kept in m_seen. m_known remembers which outputs an instance had, so a deleted file keeps its
 * row. Item roles carry path and kind, because the visible text changes with the marks.
 */
#include "projectpane.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace IPGen {

namespace {

// The instance's datasheet, <name>.html beside its .ipc, in the user's web
// browser; what stands in the way is said in the window.
void showDatasheet(const QString& ipcFile)
{
    const QFileInfo info(ipcFile);
    // completeBaseName() drops only the last suffix, so /p/fifo.a.ipc leads to /p/fifo.a.html.
    const QString page = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                         + QStringLiteral(".html");
    if (!QFileInfo(page).isFile()) {
        Host::error(ProjectPane::tr("%1: no datasheet; regenerate the instance to write it")
                        .arg(QDir::toNativeSeparators(page)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        Host::error(ProjectPane::tr("%1: cannot show the datasheet: no web browser could open it")
                        .arg(QDir::toNativeSeparators(page)));
}

constexpr int kPathRole = Qt::UserRole;
constexpr int kInstanceRole = Qt::UserRole + 1; // true on an instance's item
// Set on instances and their outputs but not on the project's other files; updateMarks() skips
// items without it.
constexpr int kNameRole = Qt::UserRole + 2;     // the text without a mark

// A file's size and time of its last change; empty when it does not exist.
QString fileState(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    // Both values go into one string so that two states compare with ==: 1200 bytes changed at
    // 5000 ms gives "1200 5000".
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

// The instance file of a generated file: module.v, module_tmp.v,
// module.v.memh and module.mod all belong to module.ipc beside them.
QString instanceFileOf(const QString& file)
{
    const QFileInfo info(file);
    QString base = info.fileName();
    // The first ending that matches decides, so "_tmp.v" must come before ".v": fifo_tmp.v also
    // ends in ".v" and would otherwise lead to fifo_tmp.ipc instead of fifo.ipc.
    for (const char* ending : {".v.memh", "_tmp.vhd", "_tmp.v", ".vhd", ".v", ".mod", ".ipc"}) {
        if (base.endsWith(QLatin1String(ending))) {
            base.chop(int(qstrlen(ending)));
            const QString ipc = info.absolutePath() + QLatin1Char('/') + base + QLatin1String(".ipc");
            // Without an .ipc on disk the file counts as an ordinary project file, and the empty
            // result tells callers so.
            return QFileInfo(ipc).isFile() ? ipc : QString();
        }
    }
    return QString();
}

} // namespace

ProjectPane::ProjectPane(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_tree(new QTreeWidget(this)),
      m_watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("projectPane"));
    m_heading->setObjectName(QStringLiteral("projectHeading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tree->setObjectName(QStringLiteral("projectFiles"));
    m_tree->setHeaderHidden(true);
    // With this policy the tree emits customContextMenuRequested, which showMenu() answers; under
    // the default policy the signal would not come.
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
    // A file replaced by a rename is no longer watched itself; its directory is.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ProjectPane::updateMarks);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ProjectPane::updateMarks);
    // The signal tells only of later changes, so a project that is already open has to be taken up
    // by hand once.
    followProject();
}

QStringList ProjectPane::files() const
{
    QStringList paths;
    if (m_project)
        paths = m_project->files();
    return paths;
}

// Reads the tree, so the answer is as of the last refresh(). Instances are always top-level items;
// their outputs are children and are not looked at.
QStringList ProjectPane::instances() const
{
    QStringList paths;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, kInstanceRole).toBool())
            paths << m_tree->topLevelItem(i)->data(0, kPathRole).toString();
    return paths;
}

// Includes outputs that are gone from disk, since their rows stay; empty when the instance is not
// listed.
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

// Tries a fixed list of endings on the instance's base path and returns just the files present
// now. Files that have disappeared must therefore come from m_known, as refresh() does it.
QStringList ProjectPane::instanceOutputs(const QString& ipcFile)
{
    const QFileInfo info(ipcFile);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    QStringList found;
    for (const char* ending :
         {".v", "_tmp.v", ".v.memh", ".vhd", "_tmp.vhd", ".mod", ".f", ".core", ".html"})
        if (QFileInfo(base + QLatin1String(ending)).isFile())
            found << base + QLatin1String(ending);
    return found;
}

void ProjectPane::followProject()
{
    // Without this the former project's filesChanged would go on rebuilding the tree. m_project is
    // a QPointer, so it is null here if that project was destroyed.
    if (m_project)
        disconnect(m_project, nullptr, this, nullptr);
    m_project = Core::ProjectManager::currentProject();
    // The remembered states belong to the former project; with them cleared, refresh() takes the
    // files as they are now as unmarked. m_busy stays, so an instance with a running operation
    // shows it when listed again.
    m_known.clear();
    m_seen.clear();
    if (m_project)
        connect(m_project, &Core::IProject::filesChanged, this, &ProjectPane::refresh);
    refresh();
}

// Rebuilds the whole tree, which deletes every item. Code that outlives one call, such as the
// menu's handlers, must hold paths and not item pointers.
void ProjectPane::refresh()
{
    m_tree->clear();
    if (!m_project) {
        m_heading->setText(tr("No project is open. Generated files are added to the open "
                              "project."));
        return;
    }
    // The label shows rich text, so name and path are escaped. One arg() call fills both places,
    // so a "%2" inside the project's name is not taken for a placeholder.
    m_heading->setText(tr("<b>%1</b><br>%2")
                           .arg(m_project->name().toHtmlEscaped(),
                                QDir::toNativeSeparators(m_project->filePath()).toHtmlEscaped()));
    const QDir dir(m_project->directory());
    // The slash in the prefix keeps sibling directories apart: with /w/demo open, /w/demo/src/a.v
    // shows as src/a.v while /w/demo2/a.v keeps its full path.
    const auto shown = [&dir](const QString& file) {
        return QDir::toNativeSeparators(file.startsWith(dir.absolutePath() + QLatin1Char('/'))
                                            ? dir.relativeFilePath(file)
                                            : file);
    };
    QStringList listed;
    for (const QString& file : m_project->files()) {
        const QString ipc = instanceFileOf(file);
        if (!ipc.isEmpty()) {
            // Several project files can lead to one instance: fifo.ipc, fifo.v and fifo_tmp.v give
            // a single item, placed where the first of them stands.
            if (listed.contains(ipc))
                continue;
            listed << ipc;
            auto* item = new QTreeWidgetItem(m_tree, {shown(ipc)});
            item->setData(0, kPathRole, ipc);
            item->setData(0, kInstanceRole, true);
            item->setToolTip(0, tr("Instance %1: Enter opens it; the menu key offers more")
                                    .arg(QDir::toNativeSeparators(ipc)));
            item->setData(0, kNameRole, shown(ipc));
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            // The files it had stay listed when they are gone, marked.
            QStringList outputs = m_known.value(ipc);
            for (const QString& output : instanceOutputs(ipc))
                if (!outputs.contains(output))
                    outputs << output;
            m_known.insert(ipc, outputs);
            for (const QString& output : outputs) {
                // Only a file not met before has its state taken. Taking it on each refresh would
                // wipe a "changed on disk" mark as soon as any file was added to the project;
                // rescan() is what replaces a state.
                if (!m_seen.contains(output))
                    m_seen.insert(output, fileState(output));
                auto* child = new QTreeWidgetItem(item, {QFileInfo(output).fileName()});
                child->setData(0, kPathRole, output);
                child->setData(0, kNameRole, QFileInfo(output).fileName());
                child->setToolTip(0, QDir::toNativeSeparators(output));
            }
            continue;
        }
        auto* item = new QTreeWidgetItem(m_tree, {shown(file)});
        item->setData(0, kPathRole, file);
        item->setToolTip(0, QDir::toNativeSeparators(file));
        // Checked at refresh only: these files have no kNameRole and are not watched through
        // m_known, so updateMarks() leaves their colour alone.
        if (!QFileInfo::exists(file))
            item->setForeground(0, Qt::gray);
    }
    m_tree->expandAll();
    watchFiles();
    updateMarks();
}

void ProjectPane::watchFiles()
{
    // Old watches go first, so files of instances no longer known stop causing updates. The
    // watcher prints a warning when given an empty list, hence the checks here and below.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    QStringList files;
    QStringList dirs;
    for (const QStringList& outputs : qAsConst(m_known))
        for (const QString& f : outputs) {
            if (QFileInfo::exists(f))
                files << f;
            // The directory is watched even when the file is missing, because a path that does not
            // exist cannot be watched and its return would otherwise go unnoticed.
            const QString dir = QFileInfo(f).absolutePath();
            if (!dirs.contains(dir))
                dirs << dir;
        }
    if (!files.isEmpty())
        m_watcher->addPaths(files);
    if (!dirs.isEmpty())
        m_watcher->addPaths(dirs);
}

// Compares the file on disk with its state in m_seen. None also covers a path whose state was
// never taken, such as an ordinary project file.
ProjectPane::FileMark ProjectPane::markOf(const QString& path) const
{
    if (!m_seen.contains(path))
        return FileMark::None;
    const QString now = fileState(path);
    if (now.isEmpty())
        return FileMark::Missing;
    // Contents are not read: "1200 5000" taken and "1200 9000" now gives Changed, even if only the
    // time differs.
    return now == m_seen.value(path) ? FileMark::None : FileMark::Changed;
}

// Replaces the remembered outputs instead of merging them, so files that no longer exist lose
// their rows. m_seen has to be overwritten before refresh(), which keeps states it finds there.
// ipcFile must be spelled as the item's path is, since m_known is looked up by that string.
void ProjectPane::rescan(const QString& ipcFile)
{
    QStringList outputs = instanceOutputs(ipcFile);
    m_known.insert(ipcFile, outputs);
    for (const QString& f : outputs)
        m_seen.insert(f, fileState(f));
    refresh();
}

// Changes texts, colours and tooltips in place, so selection and expansion survive a disk event.
void ProjectPane::updateMarks()
{
    // Files that came back after a rename are watched again.
    QStringList rewatch;
    for (const QStringList& outputs : qAsConst(m_known))
        for (const QString& f : outputs)
            if (QFileInfo::exists(f) && !m_watcher->files().contains(f))
                rewatch << f;
    if (!rewatch.isEmpty())
        m_watcher->addPaths(rewatch);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString path = item->data(0, kPathRole).toString();
        const QString name = item->data(0, kNameRole).toString();
        if (name.isEmpty())
            continue;
        // An instance shows its operation, not a file mark: "fifo.ipc" with "Verify" in m_busy
        // becomes "fifo.ipc (Verify running)". Starting from the stored name keeps the suffix from
        // piling up.
        if (item->data(0, kInstanceRole).toBool()) {
            const QString busy = m_busy.value(path);
            item->setText(0, busy.isEmpty() ? name : tr("%1 (%2 running)").arg(name, busy));
            QFont font = item->font(0);
            font.setItalic(!busy.isEmpty());
            item->setFont(0, font);
            continue;
        }
        const QString shownPath = QDir::toNativeSeparators(path);
        switch (markOf(path)) {
        // Text, colour and tooltip are all reset, because an earlier mark may have set them and
        // the file may since have come back in its old state.
        case FileMark::None:
            item->setText(0, name);
            item->setForeground(0, palette().color(QPalette::Text));
            item->setToolTip(0, shownPath);
            break;
        case FileMark::Missing:
            item->setText(0, tr("%1 (missing)").arg(name));
            item->setForeground(0, QColor(0xc0, 0, 0));
            item->setToolTip(0, tr("%1 was deleted on disk; Regenerate writes it again")
                                    .arg(shownPath));
            break;
        case FileMark::Changed:
            item->setText(0, tr("%1 (changed on disk)").arg(name));
            item->setForeground(0, QColor(0x9a, 0x67, 0));
            item->setToolTip(0, tr("%1 changed on disk after it was generated; Regenerate "
                                   "writes it again")
                                    .arg(shownPath));
            break;
        }
    }
}

// Cleans only the path asked for and compares it with the stored one as a plain string; the first
// match from the top wins. Null when nothing matches.
QTreeWidgetItem* ProjectPane::itemFor(const QString& path) const
{
    const QString wanted = QDir::cleanPath(path);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kPathRole).toString() == wanted)
            return *it;
    return nullptr;
}

// An instance asks to be opened, a missing output offers regeneration, and everything else goes
// out as fileActivated.
void ProjectPane::activate(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString path = item->data(0, kPathRole).toString();
    if (item->data(0, kInstanceRole).toBool()) {
        emit instanceActionRequested(InstanceAction::Open, path);
        return;
    }
    const QString ipc = instanceFileOf(path);
    if (markOf(path) == FileMark::Missing && !ipc.isEmpty()) {
        if (QMessageBox::question(this, tr("File Missing"),
                                  tr("%1 was deleted on disk.\n\nRegenerate the instance %2?")
                                      .arg(QDir::toNativeSeparators(path),
                                           QDir::toNativeSeparators(ipc)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes)
            emit instanceActionRequested(InstanceAction::Regenerate, ipc);
        // Returns after No as well, as there is no file to open.
        return;
    }
    emit fileActivated(path);
}

// Builds a new menu for the item and keeps it in m_menu. The pane owns it and deletes it on the
// next call, so callers must neither delete it nor hold the pointer longer. Null when the path is
// not listed.
QMenu* ProjectPane::menuFor(const QString& path)
{
    QTreeWidgetItem* item = itemFor(path);
    if (!item)
        return nullptr;
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("projectItemMenu"));
    const QString file = item->data(0, kPathRole).toString();
    m_menuFile = file;
    // Yields a handler holding its own copy of the path, because a refresh may delete the item
    // while the menu is open.
    const auto request = [this, file](InstanceAction action) {
        return [this, file, action] { emit instanceActionRequested(action, file); };
    };
    if (item->data(0, kInstanceRole).toBool()) {
        // While an operation runs on the instance, only it can be cancelled.
        const QString busy = m_busy.value(file);
        const auto add = [&](const QString& text, InstanceAction action) {
            QAction* a = m_menu->addAction(text);
            // setBusy() recognises the actions to switch on and off by this property. Show
            // Datasheet, Cancel and the actions for all instances do not have it, so they are left
            // as they are.
            a->setProperty("instanceAction", int(action));
            a->setEnabled(busy.isEmpty());
            connect(a, &QAction::triggered, this, request(action));
        };
        add(tr("&Open..."), InstanceAction::Open);
        add(tr("&Regenerate"), InstanceAction::Regenerate);
        add(tr("Write &Test Bench"), InstanceAction::WriteTestBench);
        add(tr("&Verify"), InstanceAction::Verify);
        add(tr("Change &Device..."), InstanceAction::ChangeDevice);
        QAction* sheet = m_menu->addAction(tr("Show Data&sheet"));
        sheet->setObjectName(QStringLiteral("actionShowDatasheet"));
        connect(sheet, &QAction::triggered, this, [file] { showDatasheet(file); });
        if (!busy.isEmpty()) {
            QAction* cancel = m_menu->addAction(tr("&Cancel %1").arg(busy));
            cancel->setObjectName(QStringLiteral("actionCancelOperation"));
            connect(cancel, &QAction::triggered, this, request(InstanceAction::Cancel));
        }
    } else {
        connect(m_menu->addAction(tr("&Open")), &QAction::triggered, this,
                [this, file] { emit fileActivated(file); });
        const QString ipc = instanceFileOf(file);
        // Offered just for a missing or changed output whose .ipc still exists.
        if (markOf(file) != FileMark::None && !ipc.isEmpty()) {
            QAction* again = m_menu->addAction(tr("&Regenerate Instance"));
            again->setEnabled(!m_busy.contains(ipc));
            connect(again, &QAction::triggered, this, [this, ipc] {
                emit instanceActionRequested(InstanceAction::Regenerate, ipc);
            });
        }
    }
    QAction* folder = m_menu->addAction(tr("Show in &Folder"));
    if (item->data(0, kInstanceRole).toBool()) {
        m_menu->addSeparator();
        // Carries this item's path like the other requests, though the action concerns the whole
        // project.
        connect(m_menu->addAction(tr("Verify &All Instances")), &QAction::triggered, this,
                request(InstanceAction::VerifyAll));
        connect(m_menu->addAction(tr("R&egenerate All Instances")), &QAction::triggered, this,
                request(InstanceAction::RegenerateAll));
    }
    connect(folder, &QAction::triggered, this, [file] {
        const QString dir = QFileInfo(file).absolutePath();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(dir)))
            Host::error(tr("%1: cannot show the folder: no file manager could open it")
                            .arg(QDir::toNativeSeparators(dir)));
    });
    return m_menu;
}

// Holds one operation name per instance, a later one replacing the earlier. m_busy must be updated
// before updateMarks(), which reads it for the item's text.
void ProjectPane::setBusy(const QString& ipcFile, const QString& name)
{
    if (name.isEmpty())
        m_busy.remove(ipcFile);
    else
        m_busy.insert(ipcFile, name);
    // An open menu of the instance follows.
    if (m_menu && m_menuFile == ipcFile)
        for (QAction* a : m_menu->actions())
            if (a->property("instanceAction").isValid())
                a->setEnabled(name.isEmpty());
    updateMarks();
}

void ProjectPane::showMenu(const QPoint& at)
{
    // There may be no item under the point, for instance when the menu key is used; the current
    // item then serves.
    QTreeWidgetItem* item = m_tree->itemAt(at);
    if (!item)
        item = m_tree->currentItem();
    if (!item)
        return;
    if (QMenu* menu = menuFor(item->data(0, kPathRole).toString()))
        menu->popup(m_tree->viewport()->mapToGlobal(at));
}

} // namespace IPGen
