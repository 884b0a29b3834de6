#pragma once

#include "host/host_global.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QSplitter;
class QTextBlock;
class QTextBrowser;
class QTextImageFormat;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Host {

// A window that shows a help document: HTML, Markdown or plain text, with its
// pictures beside it (scaled down to the text's width where they are wider),
// a contents list made from the document's headings and a
// find bar (Ctrl+F; F3 and Shift+F3 find the next and the previous match;
// Escape closes the bar). It fits the screen it opens on, in both directions,
// and keeps the size the user gave it, also from one run to the next. The IP
// cores' dialogs and the main window share it.
class HOST_EXPORT HelpViewer : public QDialog
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Shows the document at path (an existing file or a ":/" resource), titled title.
    void showDocument(const QString& path, const QString& title);
    QTextBrowser* browser() const { return m_browser; }
    // The headings of the shown document, nested by level.
    QTreeWidget* contents() const { return m_contents; }
    // The find bar and its text field.
    QWidget* findBar() const { return m_findBar; }
    QLineEdit* findField() const { return m_findField; }

    // Selects the next (or previous) match of the find field's text, from
    // the current selection on and round the end; false when there is none.
    bool findNext(bool backward = false);
    // Opens the find bar with the field focused and its text selected.
    void openFindBar();

    // Whether the viewer shows a document of this kind (by its suffix).
    static bool canShow(const QString& path);
    // The width of the widest picture of the shown document, 0 without any.
    int widestPicture() const;

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitPictures();
    // Fits the pictures wider than the text to its width.
    void scalePictures();
    QSize naturalSize(const QTextImageFormat& image) const;
    void fitScreen();
    void fillContents();
    void showHeading(QTreeWidgetItem* item);

    QSplitter* m_splitter = nullptr;
    QTreeWidget* m_contents = nullptr;
    QTextBrowser* m_browser = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findField = nullptr;
    QLabel* m_findResult = nullptr;
};

// The viewer that belongs to owner, made on first use; shows path in it.
HOST_EXPORT HelpViewer* showHelp(QWidget* owner, const QString& path, const QString& title);

} // namespace Host
