#pragma once

// Reading Markdown documents as GitHub shows them: their links, the anchors
// of their headings and the folders of a drawing.

#include <QString>
#include <QStringList>
#include <QVector>

namespace DocLinks {

struct Link {
    int line = 0;   // 1-based
    QString target; // as written: "page.md#anchor", "#anchor", "https://..."
};

// The links and pictures of `markdown`, inline ones and reference
// definitions; none from a fenced code block or a code span.
QVector<Link> linksOf(const QString& markdown);

// The anchor of each heading of `markdown`, as GitHub makes them: the text
// in lower case without its markup and punctuation, blanks as "-", "-1",
// "-2" ... after a repeated one. Lines of a fenced code block are no headings.
QStringList anchorsOf(const QString& markdown);

// The links of the document `file` that do not resolve: a relative path
// (against the document's folder, or against `root` with a leading "/")
// that names nothing inside `root`, or an anchor that no heading of the
// Markdown page it names has. One "LINE: TARGET: why" each. Links with a
// scheme ("https:", "mailto:") are not followed.
QStringList brokenLinks(const QString& file, const QString& root);

// The folders that the drawing in the first fenced block after the heading
// `heading` of `markdown` names: one line per folder, "name/" first on the
// line, indented two blanks per level below its parent. Paths as
// "host/src/verify"; empty when there is no such block.
QStringList drawnFolders(const QString& markdown, const QString& heading);

} // namespace DocLinks
