/*
 * Shows files as read-only text in tabs and reuses a file's tab when it is opened again. Tabs are
 * found by the path form that canonical() makes: FileEditor passes it to its base and editorFor
 * compares with it, so both must use the same form.
 */
#include "editorarea.h"

#include "host/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextStream>

namespace IPGen {

namespace {

// Works on the text of the path alone: /a/../b/x.v and /b/x.v match, but a symbolic link keeps its
// own name.
QString canonical(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QFont fixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        // Platforms without a theme (offscreen, minimal) answer with the
        // general font; ask fontconfig for any monospaced one instead.
        font.setFamily(QStringLiteral("monospace"));
        // The hint steers Qt's font matching when no family of that name exists.
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

FileEditor::FileEditor(const QString& filePath, QWidget* parent)
    : QPlainTextEdit(parent), Core::IEditor(canonical(filePath))
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(fixedPitchFont());
}

bool FileEditor::reload()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Host::error(QStringLiteral("%1: cannot open it in an editor: %2")
                        .arg(QDir::toNativeSeparators(filePath()), file.errorString()));
        return false;
    }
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
}

Core::IEditor* EditorArea::openFile(const QString& path)
{
    FileEditor* editor = editorFor(path);
    const bool fresh = editor == nullptr;
    if (fresh)
        editor = new FileEditor(path);
    if (!editor->reload()) {
        // A fresh editor has no parent until addTab, so it is deleted here. A tab that was already
        // open stays with its old text, because reload fails before it replaces any.
        if (fresh)
            delete editor;
        return nullptr;
    }
    if (fresh) {
        const int index = addTab(editor, QFileInfo(path).fileName());
        setTabToolTip(index, QDir::toNativeSeparators(editor->filePath()));
    }
    setCurrentWidget(editor);
    return editor;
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

QStringList EditorArea::openFiles() const
{
    QStringList files;
    for (int i = 0; i < count(); ++i)
        if (auto* editor = qobject_cast<FileEditor*>(widget(i)))
            files << editor->filePath();
    return files;
}

void EditorArea::closeEditor(int index)
{
    // removeTab does not delete the page, so the pointer is taken first, while the index still
    // names it.
    QWidget* editor = widget(index);
    removeTab(index);
    delete editor;
}

} // namespace IPGen
