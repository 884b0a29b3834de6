/*
 * Keeps one tab for each open file and ties find, copy, close and file watching to those tabs.
 * openFile and closeEditor change the set of tabs and then call updateTabTexts, which renames and
 * marks them, renews the watched paths and enables the actions. The file watcher calls the same
 * method, so changes on disk and changes of tabs share one path. Find and copy work on the current
 * editor only.
 */
#include "editorarea.h"

#include "host/messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>

namespace IPGen {

EditorArea::EditorArea(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("editorArea"));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    connect(this, &QTabWidget::tabCloseRequested, this, &EditorArea::closeEditor);

    // Made without a parent; setCornerWidget below takes it over, and the find field goes with it
    // through the layout.
    auto* corner = new QWidget;
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(2, 2, 2, 2);
    m_copyInstantiation = new QAction(tr("Copy &Instantiation"), this);
    m_copyInstantiation->setObjectName(QStringLiteral("actionCopyInstantiation"));
    m_copyInstantiation->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyInstantiation->setShortcutContext(Qt::WindowShortcut);
    m_copyInstantiation->setStatusTip(
        tr("Copy the instantiation template of this instance to the clipboard"));
    // An action's shortcut works only once the action belongs to a widget; added here, it does not
    // depend on a menu.
    addAction(m_copyInstantiation);
    m_findAction = new QAction(tr("&Find..."), this);
    m_findAction->setObjectName(QStringLiteral("actionFind"));
    m_findAction->setShortcut(QKeySequence::Find);
    m_findAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_findAction);
    m_findField = new QLineEdit;
    m_findField->setObjectName(QStringLiteral("editorFindField"));
    m_findField->setPlaceholderText(tr("Find (Ctrl+F)"));
    m_findField->setToolTip(tr("Enter or F3: next match; Shift+F3: previous match"));
    m_findField->setMinimumWidth(110);
    row->addWidget(m_findField);
    m_closeTab = new QAction(tr("Close &Tab"), this);
    m_closeTab->setObjectName(QStringLiteral("actionCloseTab"));
    m_closeTab->setShortcut(QKeySequence::Close);
    m_closeTab->setShortcutContext(Qt::WindowShortcut);
    addAction(m_closeTab);
    // With no tabs the current index is -1, which closeEditor must not be given.
    connect(m_closeTab, &QAction::triggered, this, [this] {
        if (count() > 0)
            closeEditor(currentIndex());
    });
    m_closeAll = new QAction(tr("Close &All Tabs"), this);
    m_closeAll->setObjectName(QStringLiteral("actionCloseAllTabs"));
    connect(m_closeAll, &QAction::triggered, this, [this] {
        // Taken from the end, so closing one tab does not shift the index of those still to be
        // closed.
        while (count() > 0)
            closeEditor(count() - 1);
    });
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &EditorArea::updateTabTexts);
    // The directories are watched as well because a deleted file can no longer be watched itself;
    // its return shows up as a change of its directory.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &EditorArea::updateTabTexts);
    // Out of the way until Ctrl+F: a narrow window keeps room for the tabs.
    m_findField->hide();
    setCornerWidget(corner, Qt::TopRightCorner);

    connect(m_copyInstantiation, &QAction::triggered, this, &EditorArea::copyInstantiation);
    connect(m_findField, &QLineEdit::returnPressed, this, [this] { showFindResult(findNext()); });
    connect(m_findField, &QLineEdit::textEdited, this, [this] {
        if (FileEditor* editor = currentEditor()) {
            QTextCursor cursor = editor->textCursor();
            // Goes back to the start of the present match, so that more typing can extend it: with
            // "ra" found at 10, adding "m" searches from 10, not from 12, and "ram" at 10 is
            // found.
            cursor.setPosition(cursor.selectionStart());
            editor->setTextCursor(cursor);
            // findNext returns false for an empty field, but emptying the field is no failed
            // search and must not turn it red.
            showFindResult(findNext() || m_findField->text().isEmpty());
        }
    });
    connect(m_findAction, &QAction::triggered, this, [this] {
        m_findField->show();
        m_findField->setFocus(Qt::ShortcutFocusReason);
        m_findField->selectAll();
    });
    auto* next = new QShortcut(QKeySequence::FindNext, this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [this] { showFindResult(findNext()); });
    auto* previous = new QShortcut(QKeySequence::FindPrevious, this);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, [this] { showFindResult(findNext(true)); });
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), m_findField);
    // Limits Escape to the field itself, so that it stays free for other uses while the focus is
    // elsewhere.
    back->setContext(Qt::WidgetShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        if (FileEditor* editor = currentEditor())
            editor->setFocus();
        m_findField->hide();
    });
    connect(this, &QTabWidget::currentChanged, this, &EditorArea::updateActions);
    updateActions();
}

Core::IEditor* EditorArea::openFile(const QString& path)
{
    // A file that already has a tab is read again in that tab, not opened twice.
    FileEditor* editor = editorFor(path);
    const bool fresh = editor == nullptr;
    if (fresh)
        editor = new FileEditor(path);
    // Read before a tab exists, so a file that cannot be read leaves no empty tab behind. An
    // editor made just now has no owner yet and is deleted here; one with a tab stays open.
    if (!editor->reload()) {
        if (fresh)
            delete editor;
        return nullptr;
    }
    if (fresh) {
        const int index = addTab(editor, QFileInfo(path).fileName());
        setTabToolTip(index, QDir::toNativeSeparators(editor->filePath()));
        connect(editor, &FileEditor::copyInstantiationRequested, this, [this, editor] {
            // copyInstantiation looks at the current editor, so the one that sent the request is
            // made current first.
            setCurrentWidget(editor);
            copyInstantiation();
        });
    }
    // Adding a tab can make another tab's short name ambiguous, and reloading can clear a mark, so
    // the texts of all tabs are worked out again.
    updateTabTexts();
    setCurrentWidget(editor);
    return editor;
}

void EditorArea::showFindResult(bool found)
{
    // The field turns red and says so in its tool tip when nothing matches.
    m_findField->setStyleSheet(found ? QString()
                                     : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    m_findField->setToolTip(found ? tr("Enter or F3: next match; Shift+F3: previous match")
                                  : tr("No match for \"%1\"").arg(m_findField->text()));
    if (!found)
        Host::info(tr("Find: no match for \"%1\"").arg(m_findField->text()));
}

// Compares the file's state on disk with the one noted by the editor when it loaded. An empty
// state counts as deleted; an empty result means unchanged, or that the file has no tab.
QString EditorArea::markOf(const QString& path) const
{
    const FileEditor* editor = editorFor(path);
    if (!editor)
        return QString();
    const QString now = editorFileState(editor->filePath());
    if (now.isEmpty())
        return QStringLiteral("deleted");
    return now == editor->loadedState() ? QString() : QStringLiteral("changed");
}

// Brings the watcher in line with the open tabs: first the wanted paths are collected, then
// surplus ones are removed and lacking ones added.
void EditorArea::watchFiles()
{
    const QStringList files = openFiles();
    QStringList wantedFiles;
    QStringList wantedDirs;
    for (const QString& f : files) {
        // A deleted file is left out, while its directory stays wanted. When the file comes back,
        // the directory change leads here again and the file is added once more.
        if (QFileInfo::exists(f))
            wantedFiles << f;
        const QString dir = QFileInfo(f).absolutePath();
        if (!wantedDirs.contains(dir))
            wantedDirs << dir;
    }
    // files() returns a copy of the list, so paths can be removed from the watcher during the
    // loop.
    for (const QString& f : m_watcher->files())
        if (!wantedFiles.contains(f))
            m_watcher->removePath(f);
    for (const QString& d : m_watcher->directories())
        if (!wantedDirs.contains(d))
            m_watcher->removePath(d);
    // The watcher drops a file by itself when it is removed or renamed, so one replaced on disk is
    // missing here and is added again.
    for (const QString& p : wantedFiles + wantedDirs)
        if (!m_watcher->files().contains(p) && !m_watcher->directories().contains(p))
            m_watcher->addPath(p);
}

FileEditor* EditorArea::editorFor(const QString& path) const
{
    // The path is put through editorPath first, so the comparison is made on one form of it; each
    // tab's filePath is expected in the same form.
    const QString wanted = editorPath(path);
    for (int i = 0; i < count(); ++i) {
        auto* editor = qobject_cast<FileEditor*>(widget(i));
        if (editor && editor->filePath() == wanted)
            return editor;
    }
    return nullptr;
}

FileEditor* EditorArea::currentEditor() const
{
    return qobject_cast<FileEditor*>(currentWidget());
}

QStringList EditorArea::openFiles() const
{
    QStringList files;
    for (int i = 0; i < count(); ++i)
        if (auto* editor = qobject_cast<FileEditor*>(widget(i)))
            files << editor->filePath();
    return files;
}

// Searches from the cursor to the end of the text, or to its start when going backward, and then
// once more over the whole text from the other end. A sole match is therefore found again on the
// second pass.
bool EditorArea::findNext(bool backward)
{
    FileEditor* editor = currentEditor();
    const QString text = m_findField->text();
    if (!editor || text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (editor->find(text, flags))
        return true;
    // The cursor has to be moved for the second pass, so it is kept and put back if that fails
    // too; a search without a match leaves the selection and position as they were.
    const QTextCursor kept = editor->textCursor();
    QTextCursor from(editor->document());
    from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    editor->setTextCursor(from);
    if (editor->find(text, flags))
        return true;
    editor->setTextCursor(kept);
    return false;
}

QString EditorArea::instantiationTemplate() const
{
    const FileEditor* editor = currentEditor();
    // Without a current editor the path is empty, which callers treat like a file without a
    // template.
    return editor ? instantiationTemplateOf(editor->filePath()) : QString();
}

// The path is looked up anew on each call. A missing template gives a warning and an unreadable
// one an error, and in both cases the clipboard keeps what it held.
bool EditorArea::copyInstantiation()
{
    const QString path = instantiationTemplate();
    if (path.isEmpty()) {
        Host::warning(tr("This file has no instantiation template beside it."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Host::error(tr("%1: cannot read it: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    QApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
    Host::info(tr("Copied the instantiation template %1.").arg(QDir::toNativeSeparators(path)));
    return true;
}

void EditorArea::closeEditor(int index)
{
    QWidget* editor = widget(index);
    // removeTab takes the page out but does not delete it, so the editor is deleted here. The
    // update afterwards can shorten the names of other tabs and drops paths no longer watched.
    removeTab(index);
    delete editor;
    updateTabTexts();
}

void EditorArea::updateTabTexts()
{
    // Each tab shows the file's name; files of the same name show as many of
    // their last directories as tell them apart ("a/ram.v", "b/ram.v").
    QStringList paths;
    for (int i = 0; i < count(); ++i) {
        const auto* editor = qobject_cast<FileEditor*>(widget(i));
        // A tab that is not a FileEditor gets an empty entry, so that paths keeps the same indexes
        // as the tabs; the loops below pass over such entries.
        paths << (editor ? editor->filePath() : QString());
    }
    for (int i = 0; i < count(); ++i) {
        if (paths.at(i).isEmpty())
            continue;
        const QStringList parts = paths.at(i).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString shown;
        // For "/p/a/ram.v" and "/p/b/ram.v", depth 1 gives "ram.v", which ends both paths; depth 2
        // gives "a/ram.v", which ends only the first, and the loop stops. If no depth is unique,
        // the full path without its leading slash is shown.
        for (int depth = 1; depth <= parts.size(); ++depth) {
            shown = QStringList(parts.mid(parts.size() - depth)).join(QLatin1Char('/'));
            bool unique = true;
            // The slash before the shown part makes whole names count: "/p/xram.v" does not clash
            // with "ram.v".
            for (int j = 0; j < count() && unique; ++j)
                unique = j == i || paths.at(j).isEmpty()
                         || !(paths.at(j) == shown || paths.at(j).endsWith(QLatin1Char('/') + shown));
            if (unique)
                break;
        }
        // Text, tool tip and colour are set in all three cases, so a tab loses its old mark once
        // its file matches again.
        const QString mark = markOf(paths.at(i));
        const QString tip = QDir::toNativeSeparators(paths.at(i));
        if (mark == QLatin1String("deleted")) {
            setTabText(i, tr("%1 (deleted)").arg(QDir::toNativeSeparators(shown)));
            setTabToolTip(i, tr("%1 was deleted on disk; this is what it held. Regenerate its "
                                "instance from the Project pane to write it again.")
                                 .arg(tip));
            tabBar()->setTabTextColor(i, QColor(0xc0, 0, 0));
        } else if (mark == QLatin1String("changed")) {
            setTabText(i, tr("%1 (changed on disk)").arg(QDir::toNativeSeparators(shown)));
            setTabToolTip(i, tr("%1 changed on disk after it was shown; open it again to see "
                                "it, or regenerate its instance.")
                                 .arg(tip));
            tabBar()->setTabTextColor(i, QColor(0x9a, 0x67, 0));
        } else {
            setTabText(i, QDir::toNativeSeparators(shown));
            setTabToolTip(i, tip);
            // An invalid colour gives the tab back its default text colour.
            tabBar()->setTabTextColor(i, QColor());
        }
    }
    // Done on each update, also those started by the watcher, since the event may have changed
    // which files exist.
    watchFiles();
    updateActions();
}

// Runs on a change of current tab and after each update of the tab texts, so a template that
// appears or goes away in a watched directory also switches the copy action. The other actions
// need only an open tab.
void EditorArea::updateActions()
{
    m_copyInstantiation->setEnabled(!instantiationTemplate().isEmpty());
    m_findField->setEnabled(count() > 0);
    m_findAction->setEnabled(count() > 0);
    m_closeTab->setEnabled(count() > 0);
    m_closeAll->setEnabled(count() > 0);
}

} // namespace IPGen
