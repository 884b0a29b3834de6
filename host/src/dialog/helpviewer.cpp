#include "host/helpviewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Host {

namespace {

constexpr int kStartWidth = 720;
constexpr int kStartHeight = 640;

} // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(kStartWidth, kStartHeight);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

bool HelpViewer::canShow(const QString& path)
{
    static const QStringList shown{QStringLiteral("html"), QStringLiteral("htm"),
                                   QStringLiteral("md"), QStringLiteral("markdown"),
                                   QStringLiteral("txt")};
    return shown.contains(QFileInfo(path).suffix().toLower());
}

void HelpViewer::showDocument(const QString& path, const QString& title)
{
    setWindowTitle(title);
    // A path that starts with ":" is one of the application's resources.
    m_browser->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QLatin1String("qrc") + path)
                                                            : QUrl::fromLocalFile(path));
    fitPictures();
    show();
    raise();
    activateWindow();
}

int HelpViewer::widestPicture() const
{
    QTextDocument* doc = m_browser->document();
    int widest = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            int width = int(image.width());
            if (width <= 0) {
                const QVariant data =
                    doc->resource(QTextDocument::ImageResource, QUrl(image.name()));
                if (data.canConvert<QImage>())
                    width = data.value<QImage>().width();
                else if (data.canConvert<QPixmap>())
                    width = data.value<QPixmap>().width();
            }
            widest = std::max(widest, width);
        }
    }
    return widest;
}

void HelpViewer::fitPictures()
{
    const int picture = widestPicture();
    if (picture <= 0)
        return;
    // The picture, the document's margins, the frame and a vertical scroll bar.
    const int needed = picture + 2 * int(m_browser->document()->documentMargin())
                       + 2 * m_browser->frameWidth()
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    int width = std::max(this->width(), needed);
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen();
    if (screen)
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    if (width != this->width())
        resize(width, height());
}

HelpViewer* showHelp(QWidget* owner, const QString& path, const QString& title)
{
    auto* viewer = owner->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!viewer)
        viewer = new HelpViewer(owner);
    viewer->showDocument(path, title);
    return viewer;
}

} // namespace Host
