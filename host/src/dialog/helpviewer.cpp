#include "host/helpviewer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Host {

namespace {

constexpr int kStartWidth = 900;
// Properties of a picture's format: its size before it was fitted to the text.
constexpr int kNaturalWidth = QTextFormat::UserProperty + 1;
constexpr int kNaturalHeight = QTextFormat::UserProperty + 2;
constexpr int kStartHeight = 640;
const char kSizeKey[] = "helpViewer/size";
const char kSplitterKey[] = "helpViewer/splitter";
constexpr int kBlockRole = Qt::UserRole; // a contents item's block number

// The first visible widget up the parent chain decides, so a viewer that is not shown yet opens on
// its owner's screen. The fallback can be null when there is no screen at all, so the caller has
// to test the result.
const QScreen* screenOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isVisible() && w->screen())
            return w->screen();
    return QApplication::primaryScreen();
}

} // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_contents->setHeaderHidden(true);
    m_contents->setAccessibleName(QStringLiteral("Contents"));
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    m_browser->viewport()->installEventFilter(this);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("helpSplitter"));
    m_splitter->addWidget(m_contents);
    m_splitter->addWidget(m_browser);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, kStartWidth - 200});

    m_findBar = new QWidget;
    m_findBar->setObjectName(QStringLiteral("helpFindBar"));
    auto* findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(6, 2, 6, 4);
    auto* findLabel = new QLabel(QStringLiteral("&Find:"));
    m_findField = new QLineEdit;
    m_findField->setObjectName(QStringLiteral("helpFindField"));
    m_findField->setPlaceholderText(QStringLiteral("Text to find (F3: next, Shift+F3: previous)"));
    findLabel->setBuddy(m_findField);
    auto* previous = new QToolButton;
    previous->setText(QStringLiteral("Previous"));
    previous->setToolTip(QStringLiteral("Find the previous match (Shift+F3)"));
    auto* next = new QToolButton;
    next->setText(QStringLiteral("Next"));
    next->setToolTip(QStringLiteral("Find the next match (F3)"));
    m_findResult = new QLabel;
    m_findResult->setObjectName(QStringLiteral("helpFindResult"));
    auto* close = new QToolButton;
    close->setText(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    findRow->addWidget(findLabel);
    findRow->addWidget(m_findField, 1);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(m_findResult);
    findRow->addWidget(close);
    m_findBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_findBar);
    setTabOrder(m_contents, m_browser);
    setTabOrder(m_browser, m_findField);

    connect(m_contents, &QTreeWidget::itemActivated, this, &HelpViewer::showHeading);
    connect(m_contents, &QTreeWidget::itemClicked, this, &HelpViewer::showHeading);
    connect(m_findField, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(m_findField, &QLineEdit::textEdited, this, [this] {
        // Incremental: from the start of the current match.
        QTextCursor cursor = m_browser->textCursor();
        cursor.setPosition(cursor.selectionStart());
        m_browser->setTextCursor(cursor);
        findNext();
    });
    connect(next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(previous, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(close, &QToolButton::clicked, this, [this] {
        m_findBar->hide();
        m_browser->setFocus();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &HelpViewer::openFindBar);
    auto* findNextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(findNextKey, &QShortcut::activated, this, [this] {
        if (m_findField->text().isEmpty())
            openFindBar();
        else
            findNext();
    });
    auto* findPreviousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(findPreviousKey, &QShortcut::activated, this, [this] { findNext(true); });

    const QSettings settings;
    const QSize stored = settings.value(QLatin1String(kSizeKey)).toSize();
    resize(stored.isValid() ? stored : QSize(kStartWidth, kStartHeight));
    m_splitter->restoreState(settings.value(QLatin1String(kSplitterKey)).toByteArray());
}

HelpViewer::~HelpViewer() = default;

// The suffix alone decides, in either case of letters, and the file is not opened: "Guide.HTML"
// passes, a name without a suffix does not. The dialog hands other documents to the desktop.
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
    fillContents();
    fitPictures();
    fitScreen();
    show();
    scalePictures();
    raise();
    activateWindow();
}

void HelpViewer::openFindBar()
{
    m_findBar->show();
    m_findField->setFocus(Qt::ShortcutFocusReason);
    // The old text is selected so that typing replaces it.
    m_findField->selectAll();
}

// Returns true when a match is selected. The search ignores case, as no flag asks otherwise, and
// passes the end of the document once before it gives up.
bool HelpViewer::findNext(bool backward)
{
    const QString text = m_findField->text();
    m_findResult->clear();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags))
        return true;
    // Round the end: from the other end of the document.
    const QTextCursor kept = m_browser->textCursor();
    // The second search covers the whole document, so a sole match that is already selected is
    // found again rather than reported as missing.
    QTextCursor from(m_browser->document());
    from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(from);
    if (m_browser->find(text, flags))
        return true;
    // The failed search began at one end of the document; this puts the reader's place and
    // selection back.
    m_browser->setTextCursor(kept);
    m_findResult->setText(QStringLiteral("Not found"));
    return false;
}

void HelpViewer::fillContents()
{
    m_contents->clear();
    QList<QTreeWidgetItem*> open; // the last item of each level above
    const QTextDocument* doc = m_browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString text = block.text().trimmed();
        // Ordinary paragraphs have heading level 0. A blank heading is skipped, as its item would
        // have no text to show.
        if (level <= 0 || text.isEmpty())
            continue;
        // Items of this level or deeper are closed, and the last one left becomes the parent. For
        // headings A, B, C of levels 1, 2, 2 the list is A, then A B; C drops B and hangs under A
        // as well.
        while (open.size() >= level)
            open.removeLast();
        auto* item = open.isEmpty() ? new QTreeWidgetItem(m_contents)
                                    : new QTreeWidgetItem(open.last());
        item->setText(0, text);
        item->setToolTip(0, text);
        // The block number is all showHeading() needs to find the heading again.
        item->setData(0, kBlockRole, block.blockNumber());
        while (open.size() < level - 1)
            open.append(item); // a level skipped: children hang under this one
        open.append(item);
    }
    m_contents->expandAll();
    // A document without headings needs no contents list.
    m_contents->setVisible(m_contents->topLevelItemCount() > 0);
}

void HelpViewer::showHeading(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QTextBlock block =
        m_browser->document()->findBlockByNumber(item->data(0, kBlockRole).toInt());
    // A number beyond the end of the document gives an invalid block.
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    m_browser->setTextCursor(cursor);
    // The heading at the top of the view.
    const QRectF rect = m_browser->document()->documentLayout()->blockBoundingRect(block);
    // Setting the cursor scrolls only as far as needed to make it visible, which may leave the
    // heading at the bottom edge, so the scroll bar is set afterwards. It stops at its maximum, so
    // a heading near the end of the document appears further down.
    m_browser->verticalScrollBar()->setValue(int(rect.top()));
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
            int width = image.hasProperty(kNaturalWidth) ? image.property(kNaturalWidth).toInt()
                                                         : int(image.width());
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

// This only ever widens the window; the height is left alone.
void HelpViewer::fitPictures()
{
    const int picture = widestPicture();
    if (picture <= 0)
        return;
    // The picture, the document's margins, the frame, a vertical scroll bar
    // and the contents list beside it.
    const int contents = m_contents->isVisibleTo(this) ? m_splitter->sizes().value(0) : 0;
    // A picture of 800 with margins of 4, a frame of 1, a scroll bar of 16, contents of 200 and a
    // handle of 5 needs 800 + 8 + 2 + 16 + 8 + 200 + 5 = 1039, so a window 900 wide grows and one
    // 1200 wide stays.
    const int needed = picture + 2 * int(m_browser->document()->documentMargin())
                       + 2 * m_browser->frameWidth()
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8 + contents
                       + m_splitter->handleWidth();
    if (needed > width())
        resize(needed, height());
}

QSize HelpViewer::naturalSize(const QTextImageFormat& image) const
{
    const QVariant data =
        m_browser->document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
    if (data.canConvert<QImage>())
        return data.value<QImage>().size();
    if (data.canConvert<QPixmap>())
        return data.value<QPixmap>().size();
    return QSize();
}

void HelpViewer::scalePictures()
{
    // Pictures wider than the text's room are shown at its width, their
    // proportions kept, and at their own size again once there is room.
    QTextDocument* doc = m_browser->document();
    // Room for a vertical scroll bar is kept: fitted pictures may bring one.
    const int bar = m_browser->verticalScrollBar()->isVisible()
                        ? 0
                        : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int room = m_browser->viewport()->width() - 2 * int(doc->documentMargin()) - 12 - bar;
    if (room <= 0)
        return;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            if (!image.hasProperty(kNaturalWidth)) {
                // A size the document gives stands for the picture's own.
                QSize natural = naturalSize(image);
                if (image.width() > 0 && natural.width() > 0) {
                    natural = QSize(int(image.width()),
                                    image.height() > 0 ? int(image.height())
                                                       : natural.height() * int(image.width())
                                                             / natural.width());
                }
                if (natural.isEmpty())
                    continue;
                image.setProperty(kNaturalWidth, natural.width());
                image.setProperty(kNaturalHeight, natural.height());
            }
            const int w = image.property(kNaturalWidth).toInt();
            const int h = image.property(kNaturalHeight).toInt();
            const int shownWidth = std::min(w, room);
            const int shownHeight = int(qint64(h) * shownWidth / w);
            if (int(image.width()) == shownWidth && int(image.height()) == shownHeight)
                continue;
            image.setWidth(shownWidth);
            image.setHeight(shownHeight);
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_browser->viewport() && event->type() == QEvent::Resize)
        scalePictures();
    return QDialog::eventFilter(watched, event);
}

void HelpViewer::fitScreen()
{
    const QScreen* screen = screenOf(parentWidget() ? parentWidget() : this);
    if (!screen)
        return;
    // The whole window, its frame included, on the screen's free area.
    const QRect free = screen->availableGeometry();
    // The frame can be measured only once the window is shown; before that its margins count as
    // zero.
    const QMargins frame = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                  geometry().top() - frameGeometry().top(),
                                                  frameGeometry().right() - geometry().right(),
                                                  frameGeometry().bottom() - geometry().bottom())
                                       : QMargins();
    // On a free area 1920 wide, 95 percent is 1824; a frame of 1 on each side leaves 1822 for the
    // window's contents.
    const int roomWidth = free.width() * 95 / 100 - frame.left() - frame.right();
    const int roomHeight = free.height() * 95 / 100 - frame.top() - frame.bottom();
    const QSize fitted(std::min(width(), roomWidth), std::min(height(), roomHeight));
    if (fitted != size())
        resize(fitted);
    // A window that is already open keeps its place, since the user may have moved it.
    if (!isVisible()) {
        // Centred over the free area, or over the owner where it fits.
        QRect placed(QPoint(), fitted);
        placed.moveCenter(parentWidget() && parentWidget()->isVisible()
                              ? parentWidget()->frameGeometry().center()
                              : free.center());
        // On a free area from 0 to 1919, a window 1000 wide may start at 919 at most, so one
        // centred over an owner at 1700 moves from about 1200 to 919. The outer max() comes last,
        // so the left edge stays on the screen even if the window is too wide.
        placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() - fitted.width())));
        placed.moveTop(std::max(free.top(), std::min(placed.top(), free.bottom() - fitted.height())));
        move(placed.topLeft());
    }
}

// Closing the window and pressing Escape both hide it, so saving here covers them. The size saved
// is the current one, including any change made to fit a picture or the screen.
void HelpViewer::hideEvent(QHideEvent* event)
{
    QSettings settings;
    settings.setValue(QLatin1String(kSizeKey), size());
    settings.setValue(QLatin1String(kSplitterKey), m_splitter->saveState());
    QDialog::hideEvent(event);
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    // Escape in the find bar closes the bar, not the window.
    if (event->key() == Qt::Key_Escape && m_findBar->isVisible()
        && m_findBar->isAncestorOf(focusWidget())) {
        m_findBar->hide();
        m_browser->setFocus();
        // Returning here keeps the key from QDialog, which would close the window on Escape.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each owner has at most one viewer made here, found among its direct children and deleted with
// it, so the caller must not delete the result. The owner must not be null. A second call loads
// the new document into the same window.
HelpViewer* showHelp(QWidget* owner, const QString& path, const QString& title)
{
    auto* viewer = owner->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!viewer)
        viewer = new HelpViewer(owner);
    viewer->showDocument(path, title);
    return viewer;
}

} // namespace Host
