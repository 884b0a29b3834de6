#pragma once

#include "host/host_global.h"

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace Host {

// A window that shows a help document: HTML, Markdown or plain text, with its
// pictures beside it. It opens wide enough for the widest picture, as far as
// the screen allows. The IP cores' dialogs and the main window share it.
class HOST_EXPORT HelpViewer : public QDialog
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the document at path (an existing file or a ":/" resource), titled title.
    void showDocument(const QString& path, const QString& title);
    QTextBrowser* browser() const { return m_browser; }

    // Whether the viewer shows a document of this kind (by its suffix).
    static bool canShow(const QString& path);
    // The width of the widest picture of the shown document, 0 without any.
    int widestPicture() const;

private:
    void fitPictures();

    QTextBrowser* m_browser = nullptr;
};

// The viewer that belongs to owner, made on first use; shows path in it.
HOST_EXPORT HelpViewer* showHelp(QWidget* owner, const QString& path, const QString& title);

} // namespace Host
