/*
 * Appends host messages to a read-only pane, each with its time and a colour for its severity.
 * addMessage() keeps every message twice: as a plain line in m_messages and as escaped HTML in the
 * document.
 */
#include "logpane.h"

#include "editorarea.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTime>

namespace IPGen {

namespace {

QString prefix(Host::Severity severity)
{
    switch (severity) {
    case Host::Severity::Info: return QString();
    case Host::Severity::Warning: return QStringLiteral("warning: ");
    case Host::Severity::Error: return QStringLiteral("error: ");
    }
    // Reached only by a value that the switch does not list; it is then treated like Info.
    return QString();
}

const char* colour(Host::Severity severity)
{
    switch (severity) {
    case Host::Severity::Info: return "#202020";
    case Host::Severity::Warning: return "#9a6700";
    case Host::Severity::Error: return "#c00000";
    }
    return "#202020";
}

} // namespace

LogPane::LogPane(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("logPane"));
    setReadOnly(true);
    // Long messages wrap: a horizontal scroll bar would cover the newest line.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The oldest blocks drop out of the pane beyond this number; m_messages is not shortened with
    // them.
    setMaximumBlockCount(5000);
    setFont(fixedPitchFont());
}

void LogPane::addMessage(Host::Severity severity, const QString& text)
{
    const QString line = prefix(severity) + text;
    m_messages << line;
    // The three strings go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside a message stays as it is. Escaping comes before the line breaks are replaced, or the
    // <br> tags would be shown as text.
    const QString html = QStringLiteral("<span style=\"color:#808080;\">%1</span> "
                                        "<span style=\"color:%2;\">%3</span>")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                                  QLatin1String(colour(severity)),
                                  line.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                               QStringLiteral("<br>")));
    // The pane follows the newest line, unless the reader has scrolled back.
    QScrollBar* bar = verticalScrollBar();
    // Must be read before appending, since the new text raises the maximum and the old position
    // would no longer count as the end.
    const bool atEnd = bar->value() >= bar->maximum();
    appendHtml(html);
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace IPGen
