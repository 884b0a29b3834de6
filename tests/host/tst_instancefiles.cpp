// An instance's files as ipgen regenerate reads and replaces them: UTF-8 text
// (with or without a byte-order mark), the mode of an existing file, and
// symbolic links at output paths.

#include "ipgenprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {



mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray example()
{
    return readFile(QStringLiteral(RSDP_SOURCE_DIR "/examples/rsdp_typical/rsdp_typical.ipc"), "<missing>");
}

} // namespace

class tst_InstanceFiles : public QObject
{
    Q_OBJECT
private slots:
    void utf8MemoryFile_data();
    void utf8MemoryFile();
    void modeAndLinks();
    void danglingLink();
};

void tst_InstanceFiles::utf8MemoryFile_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("plain") << QByteArray();
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf");
}

// A memory file under "Données/" is found, and written back as it was given.
void tst_InstanceFiles::utf8MemoryFile()
{
    QFETCH(QByteArray, prefix);
    QTemporaryDir dir;
    const QByteArray memFile = "Donn\xc3\xa9" "es/m\xc3\xa9moire.mi";
    QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf8("Donn\xc3\xa9" "es")));
    QVERIFY(writeFile(dir.filePath(QString::fromUtf8(memFile)), "#format=hex\n01\n02\n"));
    // In the order that QSettings writes the keys.
    QByteArray text = example();
    text.replace("DEPTH_B=256\n", "DEPTH_B=256\nDIMENSION_MATCH=65\n")
        .replace("LANG=0\n", "LANG=0\nMEM_FILE=" + memFile + "\n");
    QVERIFY(writeFile(dir.filePath("rsdp_typical.ipc"), prefix + text));

    const IpgenRun run = runIpgen({"regenerate", "--force", dir.filePath("rsdp_typical.ipc")});
    QVERIFY2(run.exitCode == 0, describe(run).constData());
    QCOMPARE(readFile(dir.filePath("rsdp_typical.ipc"), "<missing>"), text);
    QVERIFY2(readFile(dir.filePath("rsdp_typical.mod"), "<missing>").contains("-init_file " + memFile),
             readFile(dir.filePath("rsdp_typical.mod"), "<missing>").constData());
}

// An existing file keeps its mode; an output that is a symbolic link is
// written through to the file it points to, and stays a link.
void tst_InstanceFiles::modeAndLinks()
{
    QTemporaryDir dir;
    const QString ipc = dir.filePath("rsdp_typical.ipc");
    QVERIFY(writeFile(ipc, "; edited\n" + example()));
    QVERIFY(::chmod(QFile::encodeName(ipc).constData(), 0660) == 0);
    QVERIFY(QDir(dir.path()).mkdir("shared"));
    QVERIFY(writeFile(dir.filePath("shared/rsdp_typical.v"), "old"));
    QVERIFY(QFile::link("shared/rsdp_typical.v", dir.filePath("rsdp_typical.v")));

    const IpgenRun run = runIpgen({"regenerate", "--force", ipc});
    QVERIFY2(run.exitCode == 0, describe(run).constData());
    QCOMPARE(readFile(ipc, "<missing>"), example());
    QCOMPARE(modeOf(ipc), mode_t(0660));
    QVERIFY(QFileInfo(dir.filePath("rsdp_typical.v")).isSymLink());
    QVERIFY(readFile(dir.filePath("shared/rsdp_typical.v"), "<missing>").startsWith("// "));
    QCOMPARE(QDir(dir.filePath("shared")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"rsdp_typical.v"});
}

// A link that points nowhere is not followed to create a file elsewhere.
void tst_InstanceFiles::danglingLink()
{
    QTemporaryDir dir;
    const QString ipc = dir.filePath("rsdp_typical.ipc");
    QVERIFY(writeFile(ipc, example()));
    QVERIFY(writeFile(dir.filePath("rsdp_typical.v"), "old module"));
    QVERIFY(QFile::link("elsewhere/t.v", dir.filePath("rsdp_typical_tmp.v")));

    const IpgenRun run = runIpgen({"regenerate", "--force", ipc});
    QVERIFY2(run.exitCode != 0, describe(run).constData());
    QVERIFY2(run.err.contains(dir.filePath("rsdp_typical_tmp.v")
                              + ": cannot write the file: it is a symbolic link to \""
                              + dir.filePath("elsewhere/t.v") + "\", which does not exist"),
             describe(run).constData());
    QCOMPARE(readFile(dir.filePath("rsdp_typical.v"), "<missing>"), QByteArray("old module"));
    QVERIFY(!QFileInfo::exists(dir.filePath("elsewhere")));
}

QTEST_GUILESS_MAIN(tst_InstanceFiles)
#include "tst_instancefiles.moc"
