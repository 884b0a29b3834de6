/*
 * Scans Markdown line by line with regular expressions for links, heading anchors and drawn
 * folders, and checks the links against the disk. Fenced code is blanked first, so linksOf and
 * anchorsOf see prose alone; brokenLinks runs a document through linksOf and, where a link carries
 * an anchor, the page it names through anchorsOf. drawnFolders does the reverse and reads the
 * inside of a fence.
 */
#include "doclinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace DocLinks {

namespace {

const QRegularExpression kFence(QStringLiteral("^ {0,3}(```|~~~)"));

// The lines of `markdown`, those of fenced code blocks blanked out.
QStringList proseLines(const QString& markdown)
{
    // Fenced lines are emptied, not removed, so an index into the result still gives the line
    // number in the document. A fence left open blanks everything to the end.
    QStringList lines = markdown.split(QLatin1Char('\n'));
    QString fence;
    for (QString& line : lines) {
        const QRegularExpressionMatch m = kFence.match(line);
        if (fence.isEmpty() && m.hasMatch()) {
            fence = m.captured(1);
            line.clear();
        } else if (!fence.isEmpty()) {
            // A fence closes on its own kind of marker; tildes inside a backtick fence are
            // content.
            if (m.hasMatch() && m.captured(1) == fence)
                fence.clear();
            line.clear();
        }
    }
    return lines;
}

QString withoutCodeSpans(QString line)
{
    // The backreference ends a span at a backtick run like the one that opened it, so a
    // double-backtick span may hold a single one.
    static const QRegularExpression span(QStringLiteral("(`+).*?\\1"));
    return line.remove(span);
}

QString anchorOf(QString heading)
{
    static const QRegularExpression link(QStringLiteral("!?\\[([^\\]]*)\\]\\([^)]*\\)"));
    heading.replace(link, QStringLiteral("\\1"));
    heading.remove(QLatin1Char('`')).remove(QLatin1Char('*'));
    // Other punctuation is dropped while each blank yields a hyphen: "The data file (.mi), v2"
    // becomes the-data-file-mi-v2, and "a & b" becomes a--b.
    QString out;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
        else if (c == QLatin1Char(' '))
            out += QLatin1Char('-');
    }
    return out;
}

QString readText(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QVector<Link> linksOf(const QString& markdown)
{
    static const QRegularExpression inlineLink(QStringLiteral(
        "!?\\[[^\\]]*\\]\\(\\s*<?([^)\\s>]+)>?(?:\\s+(?:\"[^\"]*\"|'[^']*'))?\\s*\\)"));
    static const QRegularExpression definition(
        QStringLiteral("^ {0,3}\\[[^\\]]+\\]:\\s*<?([^\\s>]+)>?"));
    QVector<Link> links;
    const QStringList lines = proseLines(markdown);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = withoutCodeSpans(lines[i]);
        const QRegularExpressionMatch d = definition.match(line);
        if (d.hasMatch())
            links.push_back({i + 1, d.captured(1)});
        QRegularExpressionMatchIterator it = inlineLink.globalMatch(line);
        while (it.hasNext())
            links.push_back({i + 1, it.next().captured(1)});
    }
    return links;
}

QStringList anchorsOf(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^ {0,3}#{1,6}\\s+(.*?)(?:\\s+#+)?\\s*$"));
    QStringList anchors;
    QHash<QString, int> seen;
    for (const QString& line : proseLines(markdown)) {
        const QRegularExpressionMatch m = heading.match(line);
        if (!m.hasMatch())
            continue;
        const QString anchor = anchorOf(m.captured(1));
        // Repeats are counted by the plain anchor: two headings "Notes" give notes and notes-1.
        const int n = seen.value(anchor, 0);
        seen.insert(anchor, n + 1);
        anchors << (n == 0 ? anchor : anchor + QLatin1Char('-') + QString::number(n));
    }
    return anchors;
}

QStringList brokenLinks(const QString& file, const QString& root)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*:|//)"));
    bool ok = false;
    const QString text = readText(file, &ok);
    if (!ok)
        return {QStringLiteral("0: %1: cannot be read").arg(file)};
    const QString top = QDir::cleanPath(QDir(root).absolutePath());
    QStringList broken;
    for (const Link& link : linksOf(text)) {
        // This must come before the path handling, where a target such as //host/x would pass for
        // a path from the root.
        if (scheme.match(link.target).hasMatch())
            continue;
        const int hash = link.target.indexOf(QLatin1Char('#'));
        // With no hash, left(-1) returns the whole target. Decoding follows the split, so an
        // encoded %23 stays part of the file name.
        const QString path = QUrl::fromPercentEncoding(link.target.left(hash).toUtf8());
        const QString anchor =
            hash < 0 ? QString() : QUrl::fromPercentEncoding(link.target.mid(hash + 1).toUtf8());
        QString target = QFileInfo(file).absoluteFilePath();
        if (!path.isEmpty())
            target = QDir::cleanPath(
                path.startsWith(QLatin1Char('/'))
                    ? top + path
                    : QFileInfo(file).absoluteDir().filePath(path));
        // Target and reason go in through one arg call: with chained calls, a %2C in the target
        // would be taken for a placeholder.
        const auto fault = [&](const QString& why) {
            broken << QStringLiteral("%1: %2: %3").arg(link.line).arg(link.target, why);
        };
        // The added slash keeps a sibling such as /repo-old from counting as inside /repo. The
        // comparison is of text, so it relies on cleanPath having resolved the ".." parts.
        if (target != top && !target.startsWith(top + QLatin1Char('/'))) {
            fault(QStringLiteral("outside the repository"));
        } else if (!QFileInfo::exists(target)) {
            fault(QStringLiteral("no such file"));
        } else if (!anchor.isEmpty() && target.endsWith(QLatin1String(".md"))) {
            bool read = false;
            const QString page = readText(target, &read);
            if (!read)
                fault(QStringLiteral("cannot be read"));
            else if (!anchorsOf(page).contains(anchor.toLower()))
                fault(QStringLiteral("no heading with this anchor"));
        }
    }
    return broken;
}

QStringList drawnFolders(const QString& markdown, const QString& heading)
{
    static const QRegularExpression folder(QStringLiteral("^( *)([A-Za-z0-9_.-]+)/(\\s|$)"));
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    int i = lines.indexOf(heading);
    if (i < 0)
        return {};
    while (++i < lines.size() && !kFence.match(lines[i]).hasMatch()) {
    }
    QStringList folders;
    QStringList parents;
    for (++i; i < lines.size() && !kFence.match(lines[i]).hasMatch(); ++i) {
        const QRegularExpressionMatch m = folder.match(lines[i]);
        if (!m.hasMatch())
            continue;
        // Cutting the parents to this level drops the deeper folders of the previous branch: after
        // host/, src/ and verify/, a line include/ indented by two blanks has level 1, keeps host
        // and gives host/include.
        const int level = m.captured(1).size() / 2;
        parents = parents.mid(0, level);
        parents << m.captured(2);
        folders << parents.join(QLatin1Char('/'));
    }
    return folders;
}

} // namespace DocLinks
