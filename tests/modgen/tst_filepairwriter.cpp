// The module and its template are replaced together or not at all.

#include "modgen/filepairwriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The marker keeps a missing file apart from an empty one, so tests can compare for absence too.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestFilePairWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesBoth();
    void secondCommitFails_data();
    void secondCommitFails();
    void firstCannotOpen();
};

// Covers both kinds of target in one call: the first file is replaced, the second is created.
void TestFilePairWriter::writesBoth()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.v"), "old a"));
    QCOMPARE(Host::writeFilePair(dir.filePath("a.v"), "new a", dir.filePath("a_tmp.v"), "new b"),
             QString());
    QCOMPARE(readFile(dir.filePath("a.v")), QByteArray("new a"));
    QCOMPARE(readFile(dir.filePath("a_tmp.v")), QByteArray("new b"));
    // Hidden files are counted as well, so a temporary or backup file left behind would fail the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestFilePairWriter::secondCommitFails_data()
{
    // The column decides what undoing the first replacement means: bringing back the old content,
    // or removing the new file.
    QTest::addColumn<bool>("firstExisted");
    QTest::newRow("first file existed") << true;
    QTest::newRow("first file is new") << false;
}

void TestFilePairWriter::secondCommitFails()
{
    QFETCH(bool, firstExisted);
    QTemporaryDir dir;
    const QString first = dir.filePath("a.v"), second = dir.filePath("a_tmp.v");
    if (firstExisted)
        QVERIFY(writeFile(first, "old a"));
    QVERIFY(writeFile(second, "old b"));
    int commits = 0;
    // The callback really commits the first file and reports failure for the second without
    // committing it. The failure thus comes when the first file is already replaced, which is the
    // case that needs undoing.
    const QString problem = Host::writeFilePair(first, "new a", second, "new b",
                                                [&commits](QSaveFile& file) {
                                                    return ++commits == 1 && file.commit();
                                                });
    QCOMPARE(commits, 2);
    QVERIFY2(problem.startsWith(second + QLatin1String(": cannot write the file")),
             qPrintable(problem));
    QCOMPARE(readFile(first), firstExisted ? QByteArray("old a") : QByteArray("<missing>"));
    QCOMPARE(readFile(second), QByteArray("old b"));
    // The second file existed in both rows and must remain, so only the first one changes the
    // count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), firstExisted ? 2 : 1);
}

void TestFilePairWriter::firstCannotOpen()
{
    QTemporaryDir dir;
    // A directory in place of the first target makes the write fail before the second file may be
    // touched.
    QVERIFY(QDir(dir.path()).mkdir("a.v"));
    const QString problem = Host::writeFilePair(dir.filePath("a.v"), "new a",
                                                dir.filePath("a_tmp.v"), "new b");
    QVERIFY2(problem.startsWith(dir.filePath("a.v") + QLatin1String(": cannot write the file")),
             qPrintable(problem));
    QVERIFY(!QFile::exists(dir.filePath("a_tmp.v")));
    // The filter leaves out directories, so "a.v" itself is not counted and 0 means that no file
    // was left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

QTEST_GUILESS_MAIN(TestFilePairWriter)
#include "tst_filepairwriter.moc"
