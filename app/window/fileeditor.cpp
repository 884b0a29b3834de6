/*
 * Shows one file as read-only, highlighted text with numbered lines, and answers questions about
 * paths on disk. The constructor sets up the view but loads no text; reload() reads the file and
 * records its size and time, so a caller can compare loadedState() with a fresh editorFileState().
 * The number margin is a child widget that hands its painting back to the editor, and block-count,
 * scroll and resize events keep the two aligned. The context menu looks for an instantiation
 * template beside the file and only signals the request to copy it.
 */
#include "fileeditor.h"

#include "host/messages.h"

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextStream>

namespace IPGen {

namespace {

KSyntaxHighlighting::Repository& repository()
{
    // Built at the first call and then shared by all editors, so the syntax definitions are
    // indexed once instead of for each tab.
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
    // The painting lives in the editor because the block geometry it needs is protected in
    // QPlainTextEdit.
    void paintEvent(QPaintEvent* event) override { m_editor->paintLineNumbers(event); }

private:
    FileEditor* m_editor;
};

} // namespace

QString editorPath(const QString& path)
{
    // Works for a file that does not exist yet. Symbolic links are not resolved, so a link and its
    // target give different paths.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString editorFileState(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    // A 1200-byte file gives something like "1200 1700000000000", the time in milliseconds. Equal
    // strings mean equal size and time; the content is not compared.
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

QString instantiationTemplateOf(const QString& file)
{
    const QFileInfo info(file);
    QString base = info.fileName();
    // The first ending that matches decides, so "_tmp.v" must stand before ".v": otherwise X_tmp.v
    // would be cut to X_tmp and the search would be for X_tmp_tmp.v.
    for (const char* ending : {".v.memh", "_tmp.vhd", "_tmp.v", ".vhd", ".v", ".mod", ".ipc"}) {
        if (!base.endsWith(QLatin1String(ending)))
            continue;
        base.chop(int(qstrlen(ending)));
        // For X.mod this tries X_tmp.v, then X_tmp.vhd, in the file's own directory; when both
        // exist, the Verilog one is returned.
        for (const char* tmp : {"_tmp.v", "_tmp.vhd"}) {
            const QString candidate = info.absolutePath() + QLatin1Char('/') + base + QLatin1String(tmp);
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        break;
    }
    return QString();
}

QFont fixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font really found, while QFont would only repeat what was asked for.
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
    : QPlainTextEdit(parent), Core::IEditor(editorPath(filePath)),
      m_lineNumbers(new LineNumbers(this)),
      m_highlighter(new KSyntaxHighlighting::SyntaxHighlighter(document()))
{
    // Must come before the interaction flags are set, because setReadOnly() replaces those flags
    // itself.
    setReadOnly(true);
    // A read-only text still takes the keyboard: its cursor moves and selects.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(fixedPitchFont());
    // Lightness runs from 0 to 255, so a white base (255) takes the light theme. The choice is
    // made once, at construction.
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
    // The empty document has reported no change of its block count yet, so the first margin is set
    // by hand.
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
    // Counts decimal digits: 1000 blocks pass through 1000, 100 and 10, which makes 4. At least
    // three digits are reserved below, so the margin keeps its width up to 999 lines.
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
    // The top is in viewport coordinates, which the margin can use unchanged because resizeEvent()
    // starts both at the same height.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int width = m_lineNumbers->width() - 4;
    while (block.isValid() && top <= event->rect().bottom()) {
        // The height is added for blocks above the exposed area too; they are not drawn, but
        // skipping them would shift the numbers that follow.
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
    // Lies over the strip that setViewportMargins() keeps free, so both must take their width from
    // lineNumberWidth().
    m_lineNumbers->setGeometry(QRect(area.left(), area.top(), lineNumberWidth(), area.height()));
}

void FileEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns this menu, hence the delete after exec(), which returns once the menu has
    // closed.
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->addSeparator();
    QAction* copy = menu->addAction(tr("Copy &Instantiation"));
    // Looked up each time the menu opens, so a template written since then is found.
    copy->setEnabled(!instantiationTemplateOf(filePath()).isEmpty());
    connect(copy, &QAction::triggered, this, &FileEditor::copyInstantiationRequested);
    menu->exec(event->globalPos());
    delete menu;
}

bool FileEditor::reload()
{
    QFile file(filePath());
    // On failure the earlier text and m_loadedState stay as they were.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Host::error(QStringLiteral("%1: cannot open it in an editor: %2")
                        .arg(QDir::toNativeSeparators(filePath()), file.errorString()));
        return false;
    }
    // Taken before the text is read: if the file changes during the read, the recorded state is
    // the older one and a later comparison still sees a difference.
    m_loadedState = editorFileState(filePath());
    QTextStream in(&file);
    setPlainText(in.readAll());
    return true;
}

} // namespace IPGen
