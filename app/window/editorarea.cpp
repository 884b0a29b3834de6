#include "editorarea.h"

#include "host/messages.h"

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QTabBar>
#include <QTextBlock>
#include <QTextStream>

namespace IPGen {

namespace {

QString canonical(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString fileState(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

KSyntaxHighlighting::Repository& repository()
{
    static KSyntaxHighlighting::Repository repo;
    return repo;
}

// The margin beside an editor that shows its line numbers.
class LineNumbers : public QWidget
{
public:
    explicit LineNumbers(FileEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return QSize(m_editor->lineNumberWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->paintLineNumbers(event); }

private:
    FileEditor* m_editor;
};

// The instantiation template of a generated file: X_tmp.v for X.v, X.v.memh,
// X.mod, X.ipc or X_tmp.v itself (and the same for VHDL).
QString templateOf(const QString& file)
{
    const QFileInfo info(file);
    QString base = info.fileName();
    for (const char* ending : {".v.memh", "_tmp.vhd", "_tmp.v", ".vhd", ".v", ".mod", ".ipc"}) {
        if (!base.endsWith(QLatin1String(ending)))
            continue;
        base.chop(int(qstrlen(ending)));
        for (const char* tmp : {"_tmp.v", "_tmp.vhd"}) {
            const QString candidate = info.absolutePath() + QLatin1Char('/') + base + QLatin1String(tmp);
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        break;
    }
    return QString();
}

} // namespace

QFont fixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        // Platforms without a theme (offscreen, minimal) answer with the
        // general font; ask fontconfig for any monospaced one instead.
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

FileEditor::FileEditor(const QString& filePath, QWidget* parent)
    : QPlainTextEdit(parent), Core::IEditor(canonical(filePath)),
      m_lineNumbers(new LineNumbers(this)),
      m_highlighter(new KSyntaxHighlighting::SyntaxHighlighter(document()))
{
    setReadOnly(true);
    // A read-only text still takes the keyboard: its cursor moves and selects.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(fixedPitchFont());
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    m_highlighter->setTheme(repository().defaultTheme(
        dark ? KSyntaxHighlighting::Repository::DarkTheme
             : KSyntaxHighlighting::Repository::LightTheme));
    // A mod file is the generator's own format, not the Modula-2 that its
    // ending would suggest.
    if (!this->filePath().endsWith(QLatin1String(".mod")))
        m_highlighter->setDefinition(repository().definitionForFileName(this->filePath()));
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(lineNumberWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            m_lineNumbers->scroll(0, dy);
        else
            m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    });
    setViewportMargins(lineNumberWidth(), 0, 0, 0);
}

QString FileEditor::highlighting() const
{
    const KSyntaxHighlighting::Definition definition = m_highlighter->definition();
    return definition.isValid() ? definition.name() : QString();
}

int FileEditor::lineNumberWidth() const
{
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void FileEditor::paintLineNumbers(QPaintEvent* event)
{
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int width = m_lineNumbers->width() - 4;
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
    }
}

void FileEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_lineNumbers->setGeometry(QRect(area.left(), area.top(), lineNumberWidth(), area.height()));
}

void FileEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->addSeparator();
    QAction* copy = menu->addAction(tr("Copy &Instantiation"));
    copy->setEnabled(!templateOf(filePath()).isEmpty());
    connect(copy, &QAction::triggered, this, &FileEditor::copyInstantiationRequested);
    menu->exec(event->globalPos());
    delete menu;
}

bool FileEditor::reload()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Host::error(QStringLiteral("%1: cannot open it in an editor: %2")
                        .arg(QDir::toNativeSeparators(filePath()), file.errorString()));
        return false;
    }
    m_loadedState = fileState(filePath());
    QTextStream in(&file);
    setPlainText(in.readAll());
    return true;
}

EditorArea::EditorArea(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("editorArea"));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    connect(this, &QTabWidget::tabCloseRequested, this, &EditorArea::closeEditor);

    auto* corner = new QWidget;
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(2, 2, 2, 2);
    m_copyInstantiation = new QAction(tr("Copy &Instantiation"), this);
    m_copyInstantiation->setObjectName(QStringLiteral("actionCopyInstantiation"));
    m_copyInstantiation->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyInstantiation->setShortcutContext(Qt::WindowShortcut);
    m_copyInstantiation->setStatusTip(
        tr("Copy the instantiation template of this instance to the clipboard"));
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
    connect(m_closeTab, &QAction::triggered, this, [this] {
        if (count() > 0)
            closeEditor(currentIndex());
    });
    m_closeAll = new QAction(tr("Close &All Tabs"), this);
    m_closeAll->setObjectName(QStringLiteral("actionCloseAllTabs"));
    connect(m_closeAll, &QAction::triggered, this, [this] {
        while (count() > 0)
            closeEditor(count() - 1);
    });
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &EditorArea::updateTabTexts);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &EditorArea::updateTabTexts);
    // Out of the way until Ctrl+F: a narrow window keeps room for the tabs.
    m_findField->hide();
    setCornerWidget(corner, Qt::TopRightCorner);

    connect(m_copyInstantiation, &QAction::triggered, this, &EditorArea::copyInstantiation);
    connect(m_findField, &QLineEdit::returnPressed, this, [this] { showFindResult(findNext()); });
    connect(m_findField, &QLineEdit::textEdited, this, [this] {
        if (FileEditor* editor = currentEditor()) {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(cursor.selectionStart());
            editor->setTextCursor(cursor);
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
    FileEditor* editor = editorFor(path);
    const bool fresh = editor == nullptr;
    if (fresh)
        editor = new FileEditor(path);
    if (!editor->reload()) {
        if (fresh)
            delete editor;
        return nullptr;
    }
    if (fresh) {
        const int index = addTab(editor, QFileInfo(path).fileName());
        setTabToolTip(index, QDir::toNativeSeparators(editor->filePath()));
        connect(editor, &FileEditor::copyInstantiationRequested, this, [this, editor] {
            setCurrentWidget(editor);
            copyInstantiation();
        });
    }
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

QString EditorArea::markOf(const QString& path) const
{
    const FileEditor* editor = editorFor(path);
    if (!editor)
        return QString();
    const QString now = fileState(editor->filePath());
    if (now.isEmpty())
        return QStringLiteral("deleted");
    return now == editor->loadedState() ? QString() : QStringLiteral("changed");
}

void EditorArea::watchFiles()
{
    const QStringList files = openFiles();
    QStringList wantedFiles;
    QStringList wantedDirs;
    for (const QString& f : files) {
        if (QFileInfo::exists(f))
            wantedFiles << f;
        const QString dir = QFileInfo(f).absolutePath();
        if (!wantedDirs.contains(dir))
            wantedDirs << dir;
    }
    for (const QString& f : m_watcher->files())
        if (!wantedFiles.contains(f))
            m_watcher->removePath(f);
    for (const QString& d : m_watcher->directories())
        if (!wantedDirs.contains(d))
            m_watcher->removePath(d);
    for (const QString& p : wantedFiles + wantedDirs)
        if (!m_watcher->files().contains(p) && !m_watcher->directories().contains(p))
            m_watcher->addPath(p);
}

FileEditor* EditorArea::editorFor(const QString& path) const
{
    const QString wanted = canonical(path);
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
    return editor ? templateOf(editor->filePath()) : QString();
}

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
        paths << (editor ? editor->filePath() : QString());
    }
    for (int i = 0; i < count(); ++i) {
        if (paths.at(i).isEmpty())
            continue;
        const QStringList parts = paths.at(i).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString shown;
        for (int depth = 1; depth <= parts.size(); ++depth) {
            shown = QStringList(parts.mid(parts.size() - depth)).join(QLatin1Char('/'));
            bool unique = true;
            for (int j = 0; j < count() && unique; ++j)
                unique = j == i || paths.at(j).isEmpty()
                         || !(paths.at(j) == shown || paths.at(j).endsWith(QLatin1Char('/') + shown));
            if (unique)
                break;
        }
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
            tabBar()->setTabTextColor(i, QColor());
        }
    }
    watchFiles();
    updateActions();
}

void EditorArea::updateActions()
{
    m_copyInstantiation->setEnabled(!instantiationTemplate().isEmpty());
    m_findField->setEnabled(count() > 0);
    m_findAction->setEnabled(count() > 0);
    m_closeTab->setEnabled(count() > 0);
    m_closeAll->setEnabled(count() > 0);
}

} // namespace IPGen
