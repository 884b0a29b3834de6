#include "messagelog.h"

#include "dev/devicearg.h"
#include "ipcore/ipcorefunctions.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class tst_HostFiles : public QObject
{
    Q_OBJECT
private slots:
    void modFileWrittenLineByLine();
    void modFileRefusesBadLines_data();
    void modFileRefusesBadLines();
    void modFileRefusesBadPlaces();
    void headerAndFileType();
    void ipConfigLayoutAndTypes();
    void ipConfigFailureKeepsOldFile();
    void underDir_data();
    void underDir();
};

static QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_HostFiles::modFileWrittenLineByLine()
{
    QTemporaryDir dir;
    const QString path = IPCore::genModFile("ram", dir.path() + "/", {"#hdr", "-path /a b/", "-x 1"});
    QCOMPARE(path, dir.path() + "/ram.mod");
    QCOMPARE(readAll(path), QByteArray("#hdr\n-path /a b/\n-x 1\n"));
    // A second write replaces the file whole.
    IPCore::genModFile("ram", dir.path(), {"#hdr"});
    QCOMPARE(readAll(path), QByteArray("#hdr\n"));
}

void tst_HostFiles::modFileRefusesBadLines_data()
{
    QTest::addColumn<QString>("bad");
    QTest::newRow("line feed") << QString("-mod_name a\nb");
    QTest::newRow("carriage return") << QString("-mod_name a\rb");
    QTest::newRow("nul") << QString("-mod_name a") + QChar(0) + "b";
}

void tst_HostFiles::modFileRefusesBadLines()
{
    QFETCH(QString, bad);
    QTemporaryDir dir;
    MessageLog log;
    QVERIFY(IPCore::genModFile("ram", dir.path(), {"#hdr", "-a 1", bad}).isEmpty());
    QVERIFY2(log.joined().contains("line 3"), qPrintable(log.joined()));
    QVERIFY(!QFile::exists(dir.path() + "/ram.mod"));
}

void tst_HostFiles::modFileRefusesBadPlaces()
{
    QTemporaryDir dir;
    MessageLog log;
    QVERIFY(IPCore::genModFile("ram", dir.path() + "/missing", {"#hdr"}).isEmpty());
    QVERIFY(log.joined().contains("missing"));
    QVERIFY(IPCore::genModFile("../ram", dir.path(), {"#hdr"}).isEmpty());
    if (geteuid() != 0) { // root writes anywhere
        QDir(dir.path()).mkdir("ro");
        QFile::setPermissions(dir.path() + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        log.clear();
        QVERIFY(IPCore::genModFile("ram", dir.path() + "/ro", {"#hdr"}).isEmpty());
        QVERIFY(log.joined().contains("cannot write"));
    }
}

void tst_HostFiles::headerAndFileType()
{
    const DEV::DeviceArg dev = DEV::DeviceLibrary::find("SX120-FG676-C6");
    QCOMPARE(IPCore::modfileHeader(dev),
             QString("#RSDP-MOD 1.0 device=SX120-FG676-C6 family=Solstice name=SX120"));
    QCOMPARE(IPCore::fileTypeString(IPCore::Verilog), QString("verilog"));
    QCOMPARE(IPCore::fileTypeString(IPCore::VHDL), QString("vhdl"));
    QCOMPARE(IPCore::fileTypeString(IPCore::FileType(7)), QString("vhdl"));
}

void tst_HostFiles::ipConfigLayoutAndTypes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ram.ipc");
    const QVariantMap header{{"version", "3.0"}, {"file", "ram"}, {"module", "ram_top"}};
    const QVariantMap options{{"DEPTH_A", 1024}, {"RESET_MODE", false}, {"MEM_FILE", "a b/c.mi"}};
    QVERIFY(IPCore::writeIPConfig(path, header, options));
    QSettings s(path, QSettings::IniFormat);
    QCOMPARE(s.childGroups(), QStringList{"Config"});
    QCOMPARE(s.value("version").toString(), QString("3.0"));
    QCOMPARE(s.value("module").toString(), QString("ram_top"));
    QVERIFY(!s.contains("DEPTH_A"));
    s.beginGroup("Config");
    QCOMPARE(s.value("DEPTH_A").toInt(), 1024);
    QCOMPARE(s.value("RESET_MODE").toBool(), false);
    QCOMPARE(s.value("MEM_FILE").toString(), QString("a b/c.mi"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ram.ipc"}); // no temporaries left
    // Rewriting replaces the whole file: keys of the earlier write are gone.
    QVERIFY(IPCore::writeIPConfig(path, header, {{"DEPTH_A", 2}}));
    QSettings again(path, QSettings::IniFormat);
    QVERIFY(!again.contains("Config/MEM_FILE"));
    QCOMPARE(again.value("Config/DEPTH_A").toInt(), 2);
}

void tst_HostFiles::ipConfigFailureKeepsOldFile()
{
    QTemporaryDir dir;
    MessageLog log;
    QVERIFY(!IPCore::writeIPConfig(dir.filePath("nodir/ram.ipc"), {{"version", "3.0"}}, {}));
    QVERIFY(log.joined().contains("nodir/ram.ipc"));
    if (geteuid() == 0)
        QSKIP("root can write into read-only directories");
    const QString path = dir.filePath("ram.ipc");
    QVERIFY(IPCore::writeIPConfig(path, {{"version", "3.0"}}, {{"DEPTH_A", 4}}));
    const QByteArray before = readAll(path);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    log.clear();
    QVERIFY(!IPCore::writeIPConfig(path, {{"version", "3.0"}}, {{"DEPTH_A", 8}}));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(log.joined().contains(path));
    QCOMPARE(readAll(path), before);
}

void tst_HostFiles::underDir_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("under");
    QTest::newRow("child") << "/a/b" << "/a/b/c.mi" << true;
    QTest::newRow("same") << "/a/b" << "/a/b" << true;
    QTest::newRow("trailing slash") << "/a/b/" << "/a/b/c" << true;
    QTest::newRow("prefix is not a parent") << "/a/b" << "/a/bc" << false;
    QTest::newRow("dot-dot escapes") << "/a/b" << "/a/b/../c" << false;
    QTest::newRow("dot-dot stays") << "/a/b" << "/a/x/../b/c" << true;
    QTest::newRow("parent") << "/a/b" << "/a" << false;
    QTest::newRow("root") << "/" << "/x/y" << true;
    QTest::newRow("relative against cwd") << QDir::currentPath() << "sub/file" << true;
    QTest::newRow("empty") << "" << "/a" << false;
}

void tst_HostFiles::underDir()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    QFETCH(bool, under);
    QCOMPARE(IPCore::isUnderDir(dir, path), under);
}

QTEST_GUILESS_MAIN(tst_HostFiles)
#include "tst_hostfiles.moc"
