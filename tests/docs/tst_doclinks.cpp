/*
 * Tests the link checker on small pages in a temporary repository, then turns it on the real
 * documents under RSDP_SOURCE_DIR. The checker rows pair a page with the targets that must be
 * reported, and targetsOf strips line and reason so that the targets alone are compared. The
 * folder drawing is checked in both directions: required folders must be drawn, and drawn folders
 * must exist.
 */
#include "doclinks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The documents of the repository as a reader follows them: no link leads
// nowhere, and the developer document's drawing of the folders is the
// repository's as it is.
class tst_DocLinks : public QObject {
    Q_OBJECT
private slots:
    void checker_data();
    void checker();
    void repositoryLinks_data();
    void repositoryLinks();
    void folderDrawing();
};

namespace {

// QVERIFY2 returns from the function it stands in, so this helper has to be void, and a failure
// here leaves the helper but not the calling test. The file is closed on return, so its text is on
// disk before the checker reads it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(text) == text.size(),
             qPrintable(path));
}

// The targets of `broken` ("LINE: TARGET: why").
QStringList targetsOf(const QStringList& broken)
{
    // Section 1 between ": " separators is the target: "1: nofile.md: no such file" gives
    // nofile.md. Targets found by linksOf hold no blanks, so the separator cannot split one.
    QStringList targets;
    for (const QString& b : broken)
        targets << b.section(QStringLiteral(": "), 1, 1);
    return targets;
}

// The folders of the repository that the drawing must show: those of its top
// level and every folder below app/, host/ and engine/. Hidden folders, build
// trees and the ignored /tmp/ are none of them.
QStringList repositoryFolders(const QString& root)
{
    QStringList folders;
    const QDir top(root);
    for (const QString& name : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The prefix covers names such as build-debug; a build tree under another name is known by
        // its CMakeCache.txt. These tests apply to the top level, not to the folders found below.
        if (name.startsWith(QLatin1String("build")) || name == QLatin1String("tmp")
            || QFile::exists(top.filePath(name + QStringLiteral("/CMakeCache.txt"))))
            continue;
        folders << name;
        if (name != QLatin1String("app") && name != QLatin1String("host")
            && name != QLatin1String("engine"))
            continue;
        QDirIterator it(top.filePath(name), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        // Paths relative to the root, such as host/src/verify, have the form that drawnFolders
        // returns, so the two lists can be compared as strings.
        while (it.hasNext())
            folders << top.relativeFilePath(it.next());
    }
    folders.sort();
    return folders;
}

} // namespace

void tst_DocLinks::checker_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("broken");
    QTest::newRow("a file") << QByteArray("See [the target](target.md).") << QStringList();
    QTest::newRow("a folder") << QByteArray("[sub](sub/) and [sub](sub)") << QStringList();
    QTest::newRow("no such file")
        << QByteArray("Good [one](target.md), bad [one](nofile.md).") << QStringList{"nofile.md"};
    QTest::newRow("a picture") << QByteArray("![alt](sub/nopicture.png \"title\")")
                               << QStringList{"sub/nopicture.png"};
    QTest::newRow("a reference definition")
        << QByteArray("[text][ref]\n\n[ref]: nofile.md\n") << QStringList{"nofile.md"};
    QTest::newRow("from the repository's top")
        << QByteArray("[a](/target.md) [b](/sub/nofile.md)") << QStringList{"/sub/nofile.md"};
    // checker() does create outside.md, next to the repository folder, so this link fails because
    // of the boundary and not for want of a file.
    QTest::newRow("outside the repository")
        << QByteArray("[a](../outside.md)") << QStringList{"../outside.md"};
    // Of the five links one fails: notes-1 is the second "Notes" heading of target.md, and #Notes
    // passes because the anchor is put in lower case before the lookup.
    QTest::newRow("anchors")
        << QByteArray("[a](target.md#the-data-file-mi-v2) [b](target.md#ipgen-verify-and-more) "
                      "[c](target.md#notes-1) [d](target.md#Notes) [e](target.md#nowhere)")
        << QStringList{"target.md#nowhere"};
    QTest::newRow("a heading in a fence is no heading")
        << QByteArray("[a](target.md#not-a-heading)") << QStringList{"target.md#not-a-heading"};
    QTest::newRow("on the same page")
        << QByteArray("# A heading, here\n[a](#a-heading-here) [b](#elsewhere)")
        << QStringList{"#elsewhere"};
    QTest::newRow("code is no link")
        << QByteArray("`[a](nofile.md)` and\n```\n[b](nofile.md)\n```\n~~~\n[c](nofile.md)\n~~~\n")
        << QStringList();
    QTest::newRow("not followed")
        << QByteArray("[a](https://example.org/nofile.md) [b](mailto:a@example.org)")
        << QStringList();
}

void tst_DocLinks::checker()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, broken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The repository is a subfolder of the temporary directory, which leaves room for a file
    // outside it.
    const QString root = dir.filePath(QStringLiteral("repo"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    writeFile(dir.filePath(QStringLiteral("outside.md")), "# Outside\n");
    writeFile(root + QStringLiteral("/target.md"),
              "# Target\n\n## The data file (.mi), v2\n\n## `ipgen verify` and *more*\n\n"
              "## Notes\n\n## Notes\n\n```\n# Not a heading\n```\n");
    writeFile(root + QStringLiteral("/page.md"), page);
    QCOMPARE(targetsOf(DocLinks::brokenLinks(root + QStringLiteral("/page.md"), root)), broken);
}

void tst_DocLinks::repositoryLinks_data()
{
    QTest::addColumn<QString>("file");
    const QString root = QStringLiteral(RSDP_SOURCE_DIR);
    QTest::newRow("README.md") << root + QStringLiteral("/README.md");
    QDirIterator it(root + QStringLiteral("/docs"), {QStringLiteral("*.md")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList docs;
    while (it.hasNext())
        docs << it.next();
    // QDirIterator promises no order; sorting keeps the rows the same from run to run.
    docs.sort();
    // Guards against a wrong or emptied docs folder, which would otherwise add few rows or none
    // and let the test pass unnoticed.
    QVERIFY(docs.size() >= 5);
    for (const QString& doc : docs)
        QTest::newRow(qPrintable(QDir(root).relativeFilePath(doc))) << doc;
}

void tst_DocLinks::repositoryLinks()
{
    QFETCH(QString, file);
    const QStringList broken = DocLinks::brokenLinks(file, QStringLiteral(RSDP_SOURCE_DIR));
    // One message lists every broken link of the document, so a single run shows them together.
    QVERIFY2(broken.isEmpty(), qPrintable(file + QStringLiteral(":\n  ")
                                          + broken.join(QStringLiteral("\n  "))));
}

void tst_DocLinks::folderDrawing()
{
    QFile developer(QStringLiteral(RSDP_SOURCE_DIR "/docs/developer.md"));
    QVERIFY(developer.open(QIODevice::ReadOnly));
    QStringList drawn =
        DocLinks::drawnFolders(QString::fromUtf8(developer.readAll()), QStringLiteral("## Folders"));
    // A renamed heading or a missing fence gives an empty list; this known folder makes that fail
    // here, before the comparison reports each folder as not drawn.
    QVERIFY2(drawn.contains(QStringLiteral("host/src/verify")), qPrintable(drawn.join(' ')));
    const QStringList actual = repositoryFolders(QStringLiteral(RSDP_SOURCE_DIR));
    QStringList missing, gone;
    for (const QString& f : actual)
        if (!drawn.contains(f))
            missing << f;
    // Drawn folders are looked up on disk, not in the actual list, because the drawing may go
    // deeper than repositoryFolders does: a folder below tests/ need not be drawn, but if it is,
    // it must exist.
    for (const QString& f : drawn)
        if (!QFileInfo(QStringLiteral(RSDP_SOURCE_DIR "/") + f).isDir())
            gone << f;
    QVERIFY2(missing.isEmpty() && gone.isEmpty(),
             qPrintable(QStringLiteral("docs/developer.md, Folders: not drawn: %1; drawn but "
                                       "not in the repository: %2")
                            .arg(missing.join(QStringLiteral(", ")),
                                 gone.join(QStringLiteral(", ")))));
}

QTEST_GUILESS_MAIN(tst_DocLinks)
#include "tst_doclinks.moc"
