/*
 * Checks the rSDP plug-in library and the host code that loads it, from the exported symbols up to
 * the cores read from a catalogue. Some tests work on the library file itself, resolving its entry
 * points with QLibrary or reading what nm and readelf print. Others run Host::PluginLoader on the
 * shipped directory, on a temporary directory with a made-up catalogue, or on a library that must
 * be refused. Refusals are read back from the loader's error list or from a MessageLog.
 */
#include "messagelog.h"

#include "dev/devicearg.h"
#include "host/pluginloader.h"
#include "host/pluginverification.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ippackage.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using VerificationFn = const char* (*)();
using InstanceFn = QObject* (*)();

// A plug-in directory holding a copy of the rSDP library and the given catalogue.
struct PluginDir {
    // Deletes the directory when it goes out of scope. The tests declare their PluginDir before
    // the loader, so the loader is destroyed first.
    QTemporaryDir dir;
    // The catalogue is taken as raw bytes, so a test can also write one that does not parse. The
    // file is closed when the constructor returns, so its content is on disk before a loader reads
    // it.
    explicit PluginDir(const QByteArray& ipspec)
    {
        QFile::copy(RSDP_PLUGIN_FILE, dir.filePath(QFileInfo(RSDP_PLUGIN_FILE).fileName()));
        QFile f(dir.filePath("rsdp.ipspec"));
        f.open(QIODevice::WriteOnly);
        f.write(ipspec);
    }
};

} // namespace

// Qt Test runs the private slots in declaration order and calls a test once per row of the slot
// with the same name plus _data.
class tst_Package : public QObject
{
    Q_OBJECT
private slots:
    void verificationText();
    void verificationCheck_data();
    void verificationCheck();
    void entryPointsUndecorated();
    void exportsOnlyEntryPoints();
    void runPathsRelativeToTheirFiles_data();
    void runPathsRelativeToTheirFiles();
    void instanceIsGuarded();
    void metacast_data();
    void metacast();
    void shippedCatalogue();
    void refusedCatalogue_data();
    void refusedCatalogue();
    void versionBecomesText_data();
    void versionBecomesText();
    void supportWithoutLists();
    void refusedLibraries_data();
    void refusedLibraries();
    void helpDocumentHoldsUserGuide();
};

void tst_Package::verificationText()
{
    // Fixed arguments pin the format byte for byte, whatever Qt this test is built with.
    QCOMPARE(Host::pluginVerificationText("4.8.7", false, "Windows msvc release full-config"),
             QByteArray("pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=4.8.7\ndebug=false\n"
                        "buildkey=Windows msvc release full-config"));
    QVERIFY(Host::buildKey().endsWith(" full-config"));
    // An empty answer means accepted, so the host must accept the text of its own build.
    QVERIFY(Host::PluginLoader::checkVerificationText(Host::thisBuildVerificationText()).isEmpty());
}

void tst_Package::verificationCheck_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // The rows take the key and debug flag of this build, so that a row fails on the one line it
    // alters and not on another.
    const QByteArray key = Host::buildKey().toUtf8();
    const QByteArray dbg = Host::isDebugBuild() ? "true" : "false";
    const QByteArray otherDbg = Host::isDebugBuild() ? "false" : "true";
    const QByteArray pat = "pattern=QT_PLUGIN_VERIFICATION_DATA\n";
    QTest::newRow("no pattern") << QByteArray("version=5.15.0") << "line 1";
    QTest::newRow("qt 4") << pat + "version=4.8.7\ndebug=" + dbg + "\nbuildkey=" + key << "line 2";
    QTest::newRow("newer minor") << pat + "version=5.99.0\ndebug=" + dbg + "\nbuildkey=" + key << "line 2";
    QTest::newRow("older minor") << pat + "version=5.0.0\ndebug=" + dbg + "\nbuildkey=" + key << QString();
    QTest::newRow("debug flag") << pat + "version=5.15.0\ndebug=" + otherDbg + "\nbuildkey=" + key << "line 3";
    QTest::newRow("build key") << pat + "version=5.15.0\ndebug=" + dbg + "\nbuildkey=Windows msvc release full-config" << "line 4";
    QTest::newRow("missing key") << pat + "version=5.15.0\ndebug=" + dbg << "buildkey";
    QTest::newRow("junk line") << pat + "version=5.15.0\nhello" << "line 3";
}

void tst_Package::verificationCheck()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const QString why = Host::PluginLoader::checkVerificationText(text);
    // Acceptance needs its own branch: contains() is true for an empty string, so the other check
    // would pass whatever the answer was.
    if (expected.isEmpty())
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else
        QVERIFY2(why.contains(expected), qPrintable(why));
}

void tst_Package::entryPointsUndecorated()
{
    QLibrary lib(RSDP_PLUGIN_FILE);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    // The lookup uses the plain name, which succeeds only if the function is exported with C
    // linkage.
    auto verification = reinterpret_cast<VerificationFn>(lib.resolve("qt_plugin_query_verification_data"));
    QVERIFY(verification);
    QVERIFY(lib.resolve("qt_plugin_instance"));
    const QByteArray text(verification());
    QCOMPARE(text, Host::thisBuildVerificationText());
    // Four lines joined by three newlines, with none after the build key.
    QCOMPARE(text.count('\n'), 3);
    QVERIFY(!text.endsWith('\n'));
}

// The library's dynamic symbol table defines the two entry points, the
// linker's own markers and nothing of the plug-in's own classes. A build
// with sanitizers also emits, visible since Qt declares those classes
// exported, the type information of Qt classes that its checks compare.
void tst_Package::exportsOnlyEntryPoints()
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        QSKIP("nm (binutils) is not installed");
    QProcess run;
    // -D reads the dynamic symbol table, --defined-only drops the symbols the library imports, and
    // -P puts the name first on the line, where the loop below takes it.
    run.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-P"),
                   QStringLiteral(RSDP_PLUGIN_FILE)});
    // Also false when the program could not be started.
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());
    const QStringList markers = {QStringLiteral("__bss_start"), QStringLiteral("_edata"),
                                 QStringLiteral("_end")};
    QStringList entryPoints;
    for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
        // The piece after the last newline is empty and gives an empty name, which is skipped
        // below.
        const QString name = QString::fromUtf8(line.split(' ').value(0));
        if (name.isEmpty() || markers.contains(name))
            continue;
        if (name.startsWith(QLatin1String("qt_plugin_"))) {
            entryPoints << name;
            continue;
        }
        // In the Itanium C++ ABI _ZTI marks type information and _ZTS its name string.
        // _ZTI7QObject passes, while _ZTIN7ModRsdp11RsdpPackageE contains the plug-in's namespace
        // and fails.
        const bool qtTypeInfo = (name.startsWith(QLatin1String("_ZTI"))
                                 || name.startsWith(QLatin1String("_ZTS")))
                                && !name.contains(QLatin1String("ModRsdp"));
        QVERIFY2(qtTypeInfo, qPrintable(QStringLiteral("also exported: ") + name));
    }
    // Sorting makes the comparison independent of the order nm prints. Comparing whole lists also
    // catches a missing entry point.
    entryPoints.sort();
    QCOMPARE(entryPoints, QStringList({QStringLiteral("qt_plugin_instance"),
                                       QStringLiteral("qt_plugin_query_verification_data")}));
}

// ipgen, the host library and the plug-in find their libraries from their
// own directory alone, in the build tree as in an install: no empty entry,
// which the loader takes for the current directory, and no absolute one.
void tst_Package::runPathsRelativeToTheirFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ipgen") << QStringLiteral(IPGEN_FILE);
    QTest::newRow("host library") << QStringLiteral(HOST_LIBRARY_FILE);
    QTest::newRow("plug-in") << QStringLiteral(RSDP_PLUGIN_FILE);
}

void tst_Package::runPathsRelativeToTheirFiles()
{
    QFETCH(QString, file);
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        QSKIP("readelf (binutils) is not installed");
    QProcess run;
    run.start(readelf, {QStringLiteral("-d"), QStringLiteral("-W"), file});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());
    QStringList entries;
    for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
        if (!line.contains("(RUNPATH)") && !line.contains("(RPATH)"))
            continue;
        // The path list stands in brackets: [$ORIGIN:$ORIGIN/../lib] gives two entries. split()
        // keeps empty parts, so [$ORIGIN:] or [] yields an empty entry, which the $ORIGIN check
        // below refuses.
        const int open = line.indexOf('[');
        const int close = line.lastIndexOf(']');
        QVERIFY2(open >= 0 && close > open, line.constData());
        entries += QString::fromUtf8(line.mid(open + 1, close - open - 1)).split(':');
    }
    // Without this a file with no run path would pass, as the loop below would have nothing to
    // check.
    QVERIFY2(!entries.isEmpty(), qPrintable(file + QLatin1String(" has no run path")));
    for (const QString& entry : entries)
        QVERIFY2(entry.startsWith(QLatin1String("$ORIGIN")),
                 qPrintable(QStringLiteral("%1: run path entry \"%2\"").arg(file, entry)));
}

// The entry point hands out one shared object for as long as it lives and makes a new one after it
// was deleted. The object has no parent, so the caller may delete it.
void tst_Package::instanceIsGuarded()
{
    QLibrary lib(RSDP_PLUGIN_FILE);
    QVERIFY(lib.load());
    auto instance = reinterpret_cast<InstanceFn>(lib.resolve("qt_plugin_instance"));
    QObject* first = instance();
    QVERIFY(first);
    QVERIFY(!first->parent());
    QCOMPARE(instance(), first);
    QPointer<QObject> guard(first);
    delete first;
    QVERIFY(guard.isNull());
    QObject* second = instance();
    QVERIFY(second);
    QCOMPARE(instance(), second);
    QCOMPARE(second->metaObject()->className(), "ModRsdp::RsdpPackage");
    // Compares addresses: the plug-in and this test must use the same IPPackage meta-object, not a
    // copy each.
    QCOMPARE(second->metaObject()->superClass(), &IPCore::IPPackage::staticMetaObject);
    delete second;
}

void tst_Package::metacast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("answer"); // "self", "package", "base" (QObject's answer), "null"
    QTest::newRow("class") << QByteArray("ModRsdp::RsdpPackage") << "self";
    QTest::newRow("interface") << QByteArray("com.marlowtek.plugins.IPPackage/1.0") << "package";
    QTest::newRow("base class") << QByteArray("IPCore::IPPackage") << "package";
    QTest::newRow("QObject") << QByteArray("QObject") << "self";
    QTest::newRow("other") << QByteArray("Something::Else") << "null";
    // A class name must match in full, not just in its first characters.
    QTest::newRow("prefix of the class") << QByteArray("ModRsdp::Rsdp") << "null";
}

void tst_Package::metacast()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, answer);
    QLibrary lib(RSDP_PLUGIN_FILE);
    QVERIFY(lib.load());
    // The object is not deleted here, and QLibrary's destructor does not unload the library, so
    // the next row gets the same object.
    QObject* obj = reinterpret_cast<InstanceFn>(lib.resolve("qt_plugin_instance"))();
    void* expected = nullptr;
    if (answer == "self")
        expected = obj;
    else if (answer == "package")
        expected = static_cast<IPCore::IPPackage*>(qobject_cast<IPCore::IPPackage*>(obj));
    // If the cast to IPPackage failed, expected would be null and a null answer from qt_metacast
    // would wrongly pass.
    QVERIFY(answer == "null" || expected);
    QCOMPARE(obj->qt_metacast(name.constData()), expected);
    QCOMPARE(obj->qt_metacast(nullptr), static_cast<void*>(nullptr));
}

void tst_Package::shippedCatalogue()
{
    MessageLog log;
    Host::PluginLoader loader;
    QCOMPARE(loader.loadDirectory(RSDP_PLUGIN_DIR), 1);
    QCOMPARE(loader.cores().size(), 1);
    IPCore::BaseIPCore* core = loader.cores().first();
    QCOMPARE(core->id(), QString("RAM_SDP"));
    QCOMPARE(core->name(), QString("rSDP"));
    QVERIFY(!core->version().isEmpty());
    QVERIFY(!core->category().isEmpty());
    QVERIFY(!core->summary().isEmpty());
    QCOMPARE(loader.packages().first().package->packageDir, QDir(RSDP_PLUGIN_DIR).absolutePath());
    // The shipped catalogue limits the devices: the first two are supported, EX2 is not.
    QVERIFY(core->supportsDevice(DEV::DeviceLibrary::find("MX40")));
    QVERIFY(core->supportsDevice(DEV::DeviceLibrary::find("SX24")));
    QVERIFY(!core->supportsDevice(DEV::DeviceLibrary::find("EX2")));
    QVERIFY(QFile::exists(QString(RSDP_PLUGIN_DIR) + "/rsdp_help.md"));
}

void tst_Package::refusedCatalogue_data()
{
    QTest::addColumn<QByteArray>("ipspec");
    QTest::addColumn<QString>("expected");
    // The text ends in the middle of an object, so the message must give the offset of the parse
    // error.
    QTest::newRow("corrupt") << QByteArray("{\"ipcore\": {\"id\": ") << "offset";
    QTest::newRow("no name") << QByteArray(R"({"ipcore": {"id": "X", "category": ["M"]}})") << "ipcore.name";
    QTest::newRow("no category") << QByteArray(R"({"ipcore": {"id": "X", "name": "N"}})") << "ipcore.category";
}

void tst_Package::refusedCatalogue()
{
    QFETCH(QByteArray, ipspec);
    QFETCH(QString, expected);
    PluginDir dir(ipspec);
    // The log is not handed to the loader, so it must exist before loadDirectory() runs.
    MessageLog log;
    Host::PluginLoader loader;
    // The count is of packages, not cores: a refused catalogue still leaves one loaded package,
    // with no core in it.
    QCOMPARE(loader.loadDirectory(dir.dir.path()), 1);
    QVERIFY(loader.cores().isEmpty());
    QVERIFY2(log.joined().contains(expected), qPrintable(log.joined()));
    QVERIFY(log.joined().contains("offers no IP core"));
}

void tst_Package::versionBecomesText_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("text");
    // The row holds a whole member with its trailing comma, so that the test can splice it in
    // before "id"; the absent row leaves valid JSON too.
    QTest::newRow("number") << QByteArray(R"("version": 2,)") << "2";
    QTest::newRow("text") << QByteArray(R"("version": "1.4",)") << "1.4";
    QTest::newRow("absent") << QByteArray() << "";
}

void tst_Package::versionBecomesText()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, text);
    PluginDir dir(R"({"ipcore": {)" + version + R"("id": "X", "name": "N", "category": ["M"]}})");
    Host::PluginLoader loader;
    loader.loadDirectory(dir.dir.path());
    QCOMPARE(loader.cores().size(), 1);
    QCOMPARE(loader.cores().first()->version(), text);
    // Asked twice on purpose: reading the version must not change what the next call returns.
    QCOMPARE(loader.cores().first()->version(), text);
}

// A catalogue that names no devices puts no limit on them, so the core supports all that the
// device library lists.
void tst_Package::supportWithoutLists()
{
    PluginDir dir(R"({"ipcore": {"id": "X", "name": "N", "category": ["M"]}})");
    Host::PluginLoader loader;
    loader.loadDirectory(dir.dir.path());
    QCOMPARE(loader.cores().size(), 1);
    for (const DEV::DeviceArg& d : DEV::DeviceLibrary::devices())
        QVERIFY2(loader.cores().first()->supportsDevice(d), qPrintable(d.id()));
}

void tst_Package::refusedLibraries_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no entry points") << "libfake_noentry.so" << "not a plug-in";
    QTest::newRow("other Qt") << "libfake_badverify.so" << "line 2";
    QTest::newRow("not a package") << "libfake_notpackage.so" << "com.marlowtek.plugins.IPPackage/1.0";
}

void tst_Package::refusedLibraries()
{
    QFETCH(QString, library);
    QFETCH(QString, expected);
    // The library is copied alone into a new directory, so the counts below concern it and none of
    // the other fakes.
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QString(FAKE_PLUGIN_DIR) + "/" + library, dir.filePath(library)));
    MessageLog log;
    Host::PluginLoader loader;
    QCOMPARE(loader.loadDirectory(dir.path()), 0);
    QVERIFY(loader.cores().isEmpty());
    QCOMPARE(loader.errors().size(), 1);
    QVERIFY2(loader.errors().first().contains(library) && loader.errors().first().contains(expected),
             qPrintable(loader.errors().first()));
}

// The shipped help document holds every page of the user guide (docs/help).
void tst_Package::helpDocumentHoldsUserGuide()
{
    QFile help(QString(RSDP_PLUGIN_DIR) + "/rsdp_help.md");
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QByteArray text = help.readAll();
    const QStringList pages =
        QDir(QString(RSDP_SOURCE_DIR) + "/docs/help").entryList({"*.md"}, QDir::Files);
    // A wrong path would give an empty list and a loop that checks nothing; a page known to exist
    // rules that out.
    QVERIFY(pages.contains("module.md"));
    for (const QString& page : pages) {
        QFile part(QString(RSDP_SOURCE_DIR) + "/docs/help/" + page);
        QVERIFY(part.open(QIODevice::ReadOnly));
        // The page must appear unbroken and byte for byte; the order of the pages is not checked.
        QVERIFY2(text.contains(part.readAll()),
                 qPrintable(page + " is not in the help document: add it to RSDP_HELP_PARTS"));
    }
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
