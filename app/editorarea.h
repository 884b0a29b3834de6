#pragma once

#include "core/editormanager.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace IPGen {

// The editors' and the log's font: the platform's fixed-pitch font, else any
// monospaced one.
QFont fixedPitchFont();

// A read-only editor tab on one file; it is the Core::IEditor that
// Core::EditorManager::openEditor hands out in the window.
class FileEditor : public QPlainTextEdit, public Core::IEditor
{
    Q_OBJECT
public:
    FileEditor(const QString& filePath, QWidget* parent = nullptr);

    // Reads the file again; false (with a host message) when it cannot be read.
    bool reload();
};

// The editor tabs of the main window.
class EditorArea : public QTabWidget
{
    Q_OBJECT
public:
    explicit EditorArea(QWidget* parent = nullptr);

    // Shows the file in its tab, reloaded, opening a tab when it has none.
    // Null (with a host message) when the file cannot be read.
    Core::IEditor* openFile(const QString& path);

    FileEditor* editorFor(const QString& path) const;
    QStringList openFiles() const;

private:
    void closeEditor(int index);
};

} // namespace IPGen
