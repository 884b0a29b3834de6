/*
 * Exercises the writers of module files, IP configurations and project files through real files in
 * temporary directories, along with some small helpers for headers, file types and paths. The text
 * an IP configuration must have is not spelled out for most cases but taken from QSettings, given
 * the same values in a second file. Failures are provoked by bad arguments, by directory
 * permissions, or by the RSDP_FAULT_* environment variables. Those variables, the log of messages,
 * the list of written files and the current project are process-wide, so a test clears or unsets
 * what it uses before it checks.
 */
#include "messagelog.h"

#include "core/projectmanager.h"
#include "dev/devicearg.h"
#include "host/writtenfiles.h"
#include "ipcore/ipcorefunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test itself: it fills the table of rows for the slot it is named after, which then runs
// once per row.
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
    void ipConfigTextAsQSettingsWritesIt_data();
    void ipConfigTextAsQSettingsWritesIt();
    void ipConfigExamplesUnchanged();
    void ipConfigUtf8_data();
    void ipConfigUtf8();
    void writersReportFailures_data();
    void writersReportFailures();
    void underDir_data();
    void underDir();
};

// Gives an empty array for a file that cannot be opened as well as for an empty one, so only a
// comparison with non-empty content proves that the file exists.
static QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_HostFiles::modFileWrittenLineByLine()
{
    QTemporaryDir dir;
    // The directory has a trailing slash here and none in the second call below; both must lead to
    // the same ram.mod, with no doubled slash in the returned path.
    const QString path = IPCore::genModFile("ram", dir.path() + "/", {"#hdr", "-path /a b/", "-x 1"});
    QCOMPARE(path, dir.path() + "/ram.mod");
    QCOMPARE(readAll(path), QByteArray("#hdr\n-path /a b/\n-x 1\n"));
    // A second write replaces the file whole.
    IPCore::genModFile("ram", dir.path(), {"#hdr"});
    QCOMPARE(readAll(path), QByteArray("#hdr\n"));
}

// A module file holds one entry per line, so an entry with a line break inside would read back as
// two.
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
    // The directory is fine this time; it is the name that would climb out of it.
    QVERIFY(IPCore::genModFile("../ram", dir.path(), {"#hdr"}).isEmpty());
    if (geteuid() != 0) { // root writes anywhere
        QDir(dir.path()).mkdir("ro");
        // Read and search permission without write: a new file cannot be created in the directory.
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
    // A number cast to the enum still yields a string, the same one as VHDL.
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
    // Header keys are stored outside the Config group. QSettings presents the keys of an INI
    // file's [General] section as top-level ones, so Config is the only group it lists.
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
    // The missing directory is not created on the way; the write fails and the message names the
    // path.
    QVERIFY(!IPCore::writeIPConfig(dir.filePath("nodir/ram.ipc"), {{"version", "3.0"}}, {}));
    QVERIFY(log.joined().contains("nodir/ram.ipc"));
    if (geteuid() == 0)
        QSKIP("root can write into read-only directories");
    const QString path = dir.filePath("ram.ipc");
    QVERIFY(IPCore::writeIPConfig(path, {{"version", "3.0"}}, {{"DEPTH_A", 4}}));
    const QByteArray before = readAll(path);
    // The old file itself stays writable. Taking write permission from its directory is what stops
    // a new file from being put in its place.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    log.clear();
    QVERIFY(!IPCore::writeIPConfig(path, {{"version", "3.0"}}, {{"DEPTH_A", 8}}));
    // Restored ahead of the remaining checks, because a failing check returns from the function at
    // once and QTemporaryDir could then not delete the file inside.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(log.joined().contains(path));
    QCOMPARE(readAll(path), before);
}

using Values = QMap<QString, QVariant>;

// What QSettings itself writes for the same values, read as UTF-8.
static QByteArray qsettingsText(const QString& path, const Values& header, const Values& options)
{
    {
        // The inner block matters: QSettings writes its pending changes when it is destroyed, so
        // the file is complete only after the closing brace.
        QSettings settings(path, QSettings::IniFormat);
        // Without a codec QSettings would write non-ASCII characters as \x escapes instead of
        // UTF-8.
        settings.setIniCodec("UTF-8");
        for (auto it = header.begin(); it != header.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.beginGroup("Config");
        for (auto it = options.begin(); it != options.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
    }
    return readAll(path);
}

void tst_HostFiles::ipConfigTextAsQSettingsWritesIt_data()
{
    // Values is the same type as QVariantMap, which Qt has already registered, so it can be a
    // column without a declaration of its own.
    QTest::addColumn<Values>("header");
    QTest::addColumn<Values>("options");
    const Values header{{"file", "ram"}, {"module", "ram"}, {"target_device", "MX40-CS256-C6"},
                        {"type", "RAM_SDP"}, {"version", "3.0"}};
    QTest::newRow("typical") << header
                             << Values{{"DEPTH_A", 1024}, {"LANG", 0}, {"RESET_MODE", true},
                                       {"READ", 1}, {"DIMENSION_MATCH", 65},
                                       {"MEM_FILE", "init/ram.mi"}};
    QTest::newRow("no options") << header << Values();
    QTest::newRow("no header") << Values() << Values{{"DEPTH_A", 2}};
    // Covers the integer types apart: negative, unsigned at 2147483647, and 1 << 40 =
    // 1099511627776, which needs 64 bits. The doubles check that digits are formatted alike.
    QTest::newRow("numbers and truth")
        << header << Values{{"A", -1024}, {"B", 2147483647u}, {"C", qint64(1) << 40},
                            {"D", 1.5}, {"E", false}, {"F", 0.1}};
    // Blanks around an unquoted value are dropped on reading, so these values need quotes.
    QTest::newRow("blanks at the ends") << header
                                        << Values{{"MEM_FILE", " a b "}, {"X", "tail "}};
    // In QSettings' INI format a comma separates the items of a list and a semicolon starts a
    // comment, so neither can stand bare in a value.
    QTest::newRow("separators") << header
                                << Values{{"A", "a,b"}, {"B", "a;b"}, {"C", "a=b"}, {"D", ""}};
    QTest::newRow("quotes and backslashes") << header
                                            << Values{{"A", "say \"hi\""}, {"B", "C:\\dir\\f.mi"}};
    // A hex escape takes in the hex digits that follow it. That is why the C++ literal is split
    // before "b2", and why "F" follows 0x1f: written plainly there, it would be read as part of
    // the escape.
    QTest::newRow("control characters")
        << header << Values{{"A", "a\tb\nc\rd"}, {"B", QString("x\x01" "b2")},
                            {"C", QString("\x1f") + "F"}, {"D", "\a\b\f\v"}};
    // QSettings marks typed values with a leading @, as in @ByteArray(...), so a string that
    // starts with one must be told apart from them. An @ at the end needs nothing.
    QTest::newRow("at signs") << header << Values{{"A", "@ByteArray(x)"}, {"B", "@x"}, {"C", "a@"}};
    // The digit after the NUL is deliberate: left plain behind a \0 escape, it would be read as
    // one more digit of it.
    QTest::newRow("a NUL") << header << Values{{"A", QString("a") + QChar(0) + "1"}};
    QTest::newRow("non-ASCII text")
        << header << Values{{"MEM_FILE", QString::fromUtf8("Donn\xc3\xa9" "es/\xc3\xbc.mi")},
                            {"N", QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")},
                            {"DEL", QString(QChar(0x7f))}};
    // Keys follow other rules than values: characters outside letters, digits, underscore, hyphen
    // and dot are percent-encoded, a blank as %20. The third key consists of permitted characters
    // alone.
    QTest::newRow("keys to escape") << header << Values{{"a key", 1}, {QString::fromUtf8("k\xc3\xa9"), 2},
                                                        {"x.y-z_1", 3}};
}

// Byte for byte what QSettings writes (with a UTF-8 codec), so that a file
// that holds nothing but ASCII is as it always was.
void tst_HostFiles::ipConfigTextAsQSettingsWritesIt()
{
    QFETCH(Values, header);
    QFETCH(Values, options);
    QTemporaryDir dir;
    QVERIFY(IPCore::writeIPConfig(dir.filePath("ram.ipc"), header, options));
    QCOMPARE(readAll(dir.filePath("ram.ipc")),
             qsettingsText(dir.filePath("qsettings.ipc"), header, options));
}

// The bundled examples, read and written again, come out byte for byte.
void tst_HostFiles::ipConfigExamplesUnchanged()
{
    QDirIterator it(RSDP_SOURCE_DIR "/examples", {"*.ipc"}, QDir::Files,
                    QDirIterator::Subdirectories);
    QTemporaryDir dir;
    int examples = 0;
    while (it.hasNext()) {
        const QString example = it.next();
        QSettings settings(example, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        Values header, options;
        // childKeys lists only the keys directly in the current group, so this loop collects the
        // header and the one after beginGroup the options.
        for (const QString& key : settings.childKeys())
            header.insert(key, settings.value(key));
        settings.beginGroup("Config");
        for (const QString& key : settings.childKeys())
            options.insert(key, settings.value(key));
        // Only the file name is kept, so examples of the same name in different directories share
        // one copy. Each is compared before the next overwrites it.
        const QString copy = dir.filePath(QFileInfo(example).fileName());
        QVERIFY(IPCore::writeIPConfig(copy, header, options));
        QCOMPARE(readAll(copy), readAll(example));
        ++examples;
    }
    // If the search found no examples, the loop would check nothing and the test would pass.
    QVERIFY(examples >= 2);
}

void tst_HostFiles::ipConfigUtf8_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QString>("memFile");
    QTest::newRow("accented") << QByteArray() << QString::fromUtf8("Donn\xc3\xa9" "es/m\xc3\xa9moire.mi");
    // One character of four bytes in UTF-8 but two QChars, a surrogate pair, in the QString.
    // Converting each QChar on its own would spoil it.
    QTest::newRow("beyond the BMP") << QByteArray() << QString::fromUtf8("a\xf0\x9f\x98\x80" "b.mi");
    QTest::newRow("after a byte-order mark") << QByteArray("\xef\xbb\xbf")
                                             << QString::fromUtf8("Donn\xc3\xa9" "es/a.mi");
}

// The file holds the text as UTF-8, and reads back as UTF-8, with or without
// a byte-order mark (which QSettings skips).
void tst_HostFiles::ipConfigUtf8()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QString, memFile);
    QTemporaryDir dir;
    const QString path = dir.filePath("ram.ipc");
    QVERIFY(IPCore::writeIPConfig(path, {{"version", "3.0"}}, {{"MEM_FILE", memFile}}));
    const QByteArray text = readAll(path);
    QCOMPARE(text, "[General]\nversion=3.0\n\n[Config]\nMEM_FILE=" + memFile.toUtf8() + "\n");
    QFile file(path);
    // WriteOnly truncates, so the file becomes the prefix and the same text. With an empty prefix
    // it is simply written again.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(prefix + text) > 0);
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    QCOMPARE(settings.value("version").toString(), QString("3.0"));
    QCOMPARE(settings.value("Config/MEM_FILE").toString(), memFile);
    // Exactly the two keys: a byte-order mark taken as part of the first section's name would show
    // up as a different key.
    QCOMPARE(settings.allKeys().size(), 2);
}

// Each writer, with a chosen call failing: it says so with the file and the
// reason, leaves the old file (and its mode) as it was, and records nothing;
// without the fault it records what it wrote.
void tst_HostFiles::writersReportFailures_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("errnoValue");
    // Three writers by four failures give twelve rows. ENOSPC and EFBIG hit the same call and
    // differ in the reason that must be reported.
    for (const char* writer : {"mod file", "IP configuration", "project file"}) {
        QTest::addRow("%s, disk full", writer) << writer << "write" << QByteArray("ENOSPC") << ENOSPC;
        QTest::addRow("%s, sync fails", writer) << writer << "fdatasync" << QByteArray("EIO") << EIO;
        QTest::addRow("%s, too large", writer) << writer << "write" << QByteArray("EFBIG") << EFBIG;
        QTest::addRow("%s, rename refused", writer)
            << writer << "rename" << QByteArray("EACCES") << EACCES;
    }
}

void tst_HostFiles::writersReportFailures()
{
    QFETCH(QString, writer);
    QFETCH(QString, call);
    QFETCH(QByteArray, error);
    QFETCH(int, errnoValue);
    QTemporaryDir dir;
    const QString name = writer == "mod file" ? "ram.mod" : writer == "project file" ? "p.rsdpproj"
                                                                                     : "ram.ipc";
    const QString path = dir.filePath(name);
    // Brings the three writers to one result, true for success; genModFile returns a path instead,
    // empty on failure. It is called twice, with the fault and without.
    const auto write = [&] {
        if (writer == "mod file")
            return !IPCore::genModFile("ram", dir.path(), {"#hdr", "-x 1"}).isEmpty();
        if (writer == "project file")
            return Core::ProjectManager::currentProject()->addFiles({dir.filePath("a.v")});
        return IPCore::writeIPConfig(path, {{"version", "3.0"}}, {{"DEPTH_A", 8}});
    };
    const QByteArray old = "old content\n";
    // A project needs a valid file to open, so its old content is whatever createProject writes
    // rather than the fixed text.
    if (writer == "project file") {
        QVERIFY(Core::ProjectManager::createProject(path));
        QVERIFY(Core::ProjectManager::currentProject());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    const QByteArray before = readAll(path);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0660) == 0);
    // Cleared after the setup, so that creating the project does not count as a write of the test.
    Host::clearWrittenFiles();
    MessageLog log;
    bool written = true;
    {
        qputenv("RSDP_FAULT_CALLS", call.toLatin1());
        qputenv("RSDP_FAULT_ERRNO", error);
        qputenv("RSDP_FAULT_PATH", QFile::encodeName(dir.path()) + "/*");
        // The result is only stored here. A check inside the block could return early and leave
        // the fault variables set for the tests that follow.
        written = write();
        for (const char* variable : {"RSDP_FAULT_CALLS", "RSDP_FAULT_ERRNO", "RSDP_FAULT_PATH"})
            qunsetenv(variable);
    }
    QVERIFY(!written);
    const QString reason = QString::fromLocal8Bit(std::strerror(errnoValue));
    // A change to a project begins with writing its lock file beside it, and
    // syncing it: a failing write or sync fails there first.
    const QString expected = writer == "project file" && (call == "write" || call == "fdatasync")
                                 ? path + ": cannot create the lock file " + path + ".lock: "
                                       + reason
                                 : path + ": cannot write the file: " + reason;
    QVERIFY2(log.joined().contains(expected), qPrintable(log.joined()));
    QCOMPARE(readAll(path), before);
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0660));
    // Hidden files are listed too, so a leftover temporary with a leading dot would be seen, as
    // would the project's lock file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QCOMPARE(Host::writtenFiles(), QStringList());

    // The same change again, now without the fault. For the project this also shows that the
    // failed attempt did not leave a.v behind in memory as already added, since the file must now
    // differ.
    QVERIFY(write());
    QVERIFY(readAll(path) != before);
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0660));
    QCOMPARE(Host::writtenFiles(), QStringList{path});
    Core::ProjectManager::closeProject();
}

void tst_HostFiles::underDir_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("under");
    QTest::newRow("child") << "/a/b" << "/a/b/c.mi" << true;
    QTest::newRow("same") << "/a/b" << "/a/b" << true;
    QTest::newRow("trailing slash") << "/a/b/" << "/a/b/c" << true;
    // A plain comparison of prefixes would accept this one: /a/bc starts with /a/b but lies beside
    // it.
    QTest::newRow("prefix is not a parent") << "/a/b" << "/a/bc" << false;
    // Dot-dot parts are resolved before comparing: this path is /a/c, outside, and the next row's
    // /a/x/../b/c is /a/b/c, inside.
    QTest::newRow("dot-dot escapes") << "/a/b" << "/a/b/../c" << false;
    QTest::newRow("dot-dot stays") << "/a/b" << "/a/x/../b/c" << true;
    QTest::newRow("parent") << "/a/b" << "/a" << false;
    // The root already ends in a slash; adding another before comparing would give "//", which
    // /x/y does not start with.
    QTest::newRow("root") << "/" << "/x/y" << true;
    QTest::newRow("relative against cwd") << QDir::currentPath() << "sub/file" << true;
    // An empty directory contains nothing; it does not stand for the root or the current
    // directory.
    QTest::newRow("empty") << "" << "/a" << false;
}

void tst_HostFiles::underDir()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    QFETCH(bool, under);
    QCOMPARE(IPCore::isUnderDir(dir, path), under);
}

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(tst_HostFiles)
#include "tst_hostfiles.moc"
