#pragma once

#include "fileeditor.h"

#include <QTabWidget>

class QAction;
class QFileSystemWatcher;
class QLineEdit;

namespace IPGen {

// The editor tabs of the main window, with a find field in the corner of the
// tab bar (Ctrl+F shows it, Escape puts it away; Enter or F3 the next match,
// Shift+F3 the previous one; the field says when nothing matches) and "Copy
// Instantiation" (Ctrl+Shift+C, also in each editor's context menu). Tabs of
// files with the same name show as much of their paths as tells them apart.
// Close Tab (Ctrl+W) and Close All Tabs. The files shown are watched: a tab
// whose file was deleted or changed on disk since it was read says so.
class EditorArea : public QTabWidget
{
    Q_OBJECT
public:
    explicit EditorArea(QWidget* parent = nullptr);

    // Shows the file in its tab, reloaded, opening a tab when it has none.
    // Null (with a host message) when the file cannot be read.
    Core::IEditor* openFile(const QString& path);

    FileEditor* editorFor(const QString& path) const;
    FileEditor* currentEditor() const;
    QStringList openFiles() const;
    QLineEdit* findField() const { return m_findField; }
    // Copy Instantiation and Find, for the window's menus.
    QAction* copyInstantiationAction() const { return m_copyInstantiation; }
    QAction* findAction() const { return m_findAction; }
    QAction* closeTabAction() const { return m_closeTab; }
    QAction* closeAllAction() const { return m_closeAll; }
    // "deleted" or "changed" when the tab's file is no longer what it shows.
    QString markOf(const QString& path) const;

    // Selects the next (or previous) match of the find field's text in the
    // current editor, round the end; false when there is none.
    bool findNext(bool backward = false);
    // The instantiation template of the current editor's instance (the
    // "_tmp" file beside its module): its path, empty when there is none.
    QString instantiationTemplate() const;
    // Copies that template's text to the clipboard; false (with a host
    // message) when there is none.
    bool copyInstantiation();

private:
    void closeEditor(int index);
    void updateTabTexts();
    void updateActions();
    void watchFiles();
    void showFindResult(bool found);

    QLineEdit* m_findField = nullptr;
    QAction* m_copyInstantiation = nullptr;
    QAction* m_findAction = nullptr;
    QAction* m_closeTab = nullptr;
    QAction* m_closeAll = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace IPGen
