#pragma once

#include "core/editormanager.h"

#include <QPlainTextEdit>

namespace KSyntaxHighlighting { class SyntaxHighlighter; }

namespace IPGen {

// The editors' and the log's font: the platform's fixed-pitch font, else any
// monospaced one.
QFont fixedPitchFont();

// A read-only editor tab on one file, with line numbers in a margin and the
// highlighting of its language (Verilog, VHDL, INI, ... by the file's name,
// from KSyntaxHighlighting); it is the Core::IEditor that
// Core::EditorManager::openEditor hands out in the window.
class FileEditor : public QPlainTextEdit, public Core::IEditor
{
    Q_OBJECT
public:
    FileEditor(const QString& filePath, QWidget* parent = nullptr);

    // Reads the file again; false (with a host message) when it cannot be read.
    bool reload();
    // The file's state when it was last read: size and time of its last change.
    QString loadedState() const { return m_loadedState; }
    // The name of the highlighting in use; empty when the file has none.
    QString highlighting() const;
    // The width of the line-number margin, in pixels.
    int lineNumberWidth() const;
    void paintLineNumbers(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    void copyInstantiationRequested();

private:
    QWidget* m_lineNumbers;
    KSyntaxHighlighting::SyntaxHighlighter* m_highlighter;
    QString m_loadedState;
};

// The path an editor shows a file under: absolute and clean.
QString editorPath(const QString& path);
// A file's size and the time of its last change; empty when it does not exist.
QString editorFileState(const QString& path);
// The instantiation template of a generated file: X_tmp.v for X.v, X.v.memh,
// X.mod, X.ipc or X_tmp.v itself (and the same for VHDL); empty when there is none.
QString instantiationTemplateOf(const QString& file);

} // namespace IPGen
