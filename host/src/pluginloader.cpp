/*
 * Loads plug-in libraries and keeps their packages and IP cores for the host. loadLibrary() takes
 * a library through fixed steps: load, find the two exported functions, check the verification
 * text, create the instance, then ask the package for its cores. Only a library that passes them
 * is added to m_entries, from which packages() and cores() build their lists. Refusals are
 * reported and also gathered in m_errors. The pointers handed out stay owned by the entries.
 */
#include "host/pluginloader.h"

#include "host/messages.h"
#include "host/pluginverification.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ippackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>

namespace Host {

// What one plug-in brought in. A refused load drops its entry with cores and instance still empty,
// so the destructor then has nothing to delete.
struct PluginLoader::Entry {
    QString path;
    std::unique_ptr<QLibrary> library;
    // Becomes null if the object is destroyed elsewhere, so the destructor cannot delete it twice.
    QPointer<QObject> instance;
    // The same object as instance, seen through its interface, so it is not deleted separately.
    IPCore::IPPackage* package = nullptr;
    QList<IPCore::BaseIPCore*> cores;

    ~Entry()
    {
        // Cores and package belong to the host; they go before their code might.
        qDeleteAll(cores);
        delete instance.data();
    }
};

PluginLoader::PluginLoader() = default;

PluginLoader::~PluginLoader() = default;

QString PluginLoader::checkVerificationText(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.value(0) != "pattern=QT_PLUGIN_VERIFICATION_DATA")
        return QStringLiteral("line 1: expected \"pattern=QT_PLUGIN_VERIFICATION_DATA\", got \"%1\"")
            .arg(QString::fromUtf8(lines.value(0)));
    QByteArray version, debug, key;
    bool haveVersion = false, haveDebug = false, haveKey = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.startsWith("version=")) {
            version = line.mid(8);
            haveVersion = true;
            const QList<QByteArray> theirs = version.split('.');
            const QList<QByteArray> ours = QByteArray(QT_VERSION_STR).split('.');
            bool okMajor = false, okMinor = false;
            // A version without a minor part, such as "5", gives an empty second item, fails toInt
            // and is refused.
            const int major = theirs.value(0).toInt(&okMajor);
            const int minor = theirs.value(1).toInt(&okMinor);
            if (!okMajor || !okMinor)
                return QStringLiteral("line %1: \"%2\" is not a Qt version").arg(i + 1).arg(QString::fromUtf8(line));
            // The major version must match and the minor may not be newer than the host's: a 5.15
            // host takes 5.12 but refuses 5.16 and 6.0. The patch number is not compared.
            if (major != ours.value(0).toInt() || minor > ours.value(1).toInt())
                return QStringLiteral("line %1: built with Qt %2, this host runs Qt %3")
                    .arg(i + 1).arg(QString::fromUtf8(version), QLatin1String(QT_VERSION_STR));
        } else if (line.startsWith("debug=")) {
            debug = line.mid(6);
            haveDebug = true;
            const QByteArray ours = isDebugBuild() ? "true" : "false";
            if (debug != ours)
                return QStringLiteral("line %1: a %2 build, this host is a %3 build")
                    .arg(i + 1)
                    .arg(debug == "true" ? QStringLiteral("debug") : QStringLiteral("release"),
                         isDebugBuild() ? QStringLiteral("debug") : QStringLiteral("release"));
        } else if (line.startsWith("buildkey=")) {
            key = line.mid(9);
            haveKey = true;
            if (QString::fromUtf8(key) != buildKey())
                return QStringLiteral("line %1: build key \"%2\" differs from this host's \"%3\"")
                    .arg(i + 1).arg(QString::fromUtf8(key), buildKey());
        } else {
            return QStringLiteral("line %1: unexpected \"%2\"").arg(i + 1).arg(QString::fromUtf8(line));
        }
    }
    if (!haveVersion)
        return QStringLiteral("line %1: the \"version=\" line is missing").arg(lines.size() + 1);
    if (!haveDebug)
        return QStringLiteral("line %1: the \"debug=\" line is missing").arg(lines.size() + 1);
    if (!haveKey)
        return QStringLiteral("line %1: the \"buildkey=\" line is missing").arg(lines.size() + 1);
    return QString();
}

bool PluginLoader::loadLibrary(const QString& path)
{
    // Returns false so that each check can report and leave in one statement.
    auto refuse = [&](const QString& why) {
        const QString msg = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        m_errors.append(msg);
        Host::error(msg);
        return false;
    };
    auto entry = std::make_shared<Entry>();
    entry->path = QFileInfo(path).absoluteFilePath();
    entry->library.reset(new QLibrary(entry->path));
    if (!entry->library->load())
        return refuse(QStringLiteral("cannot load the library: %1").arg(entry->library->errorString()));

    using VerificationFn = const char* (*)();
    using InstanceFn = QObject* (*)();
    auto verification = reinterpret_cast<VerificationFn>(
        entry->library->resolve("qt_plugin_query_verification_data"));
    auto instanceFn = reinterpret_cast<InstanceFn>(entry->library->resolve("qt_plugin_instance"));
    if (!verification || !instanceFn)
        return refuse(QStringLiteral("not a plug-in: qt_plugin_query_verification_data or "
                                     "qt_plugin_instance is not exported"));
    const char* text = verification();
    if (!text)
        return refuse(QStringLiteral("line 1: the verification text is missing"));
    const QString why = checkVerificationText(QByteArray(text));
    if (!why.isEmpty())
        return refuse(QStringLiteral("verification text refused: %1").arg(why));

    // Asked for only after the text has passed: an object built against an incompatible Qt or
    // build type could not be used reliably, not even for the cast below.
    QObject* instance = instanceFn();
    if (!instance)
        return refuse(QStringLiteral("qt_plugin_instance returned no object"));
    auto* package = qobject_cast<IPCore::IPPackage*>(instance);
    if (!package)
        return refuse(QStringLiteral("the plug-in does not implement %1").arg(QLatin1String(IPCore_IPPackage_iid)));
    // Qt keeps one instance per loaded library and hands it out again, so a library loaded a
    // second time shows up as a pointer already held.
    for (const auto& e : m_entries)
        if (e->instance == instance)
            return refuse(QStringLiteral("this package is loaded already"));

    // Set only after the duplicate check; otherwise dropping the refused entry would delete the
    // object that the earlier entry still uses.
    entry->instance = instance;
    entry->package = package;
    package->packageDir = QFileInfo(entry->path).absolutePath();
    // packageDir is set before this call, so the package can already rely on it while it creates
    // its cores.
    entry->cores = package->createCores();
    // Nulls go here, so users of packages() and cores() meet none that createCores() returned.
    entry->cores.removeAll(nullptr);
    // Only a warning: a package without cores still counts as loaded.
    if (entry->cores.isEmpty())
        Host::warning(QStringLiteral("%1: the package offers no IP core")
                          .arg(QDir::toNativeSeparators(entry->path)));
    m_entries.append(entry);
    return true;
}

// Returns how many libraries were loaded. One that is refused does not stop the rest, and
// subdirectories are not searched.
int PluginLoader::loadDirectory(const QString& dir)
{
    const QDir d(dir);
    if (!d.exists()) {
        const QString msg = QStringLiteral("%1: the plug-in directory does not exist")
                                .arg(QDir::toNativeSeparators(dir));
        m_errors.append(msg);
        Host::error(msg);
        return 0;
    }
    int loaded = 0;
    // Sorted by name, so the load order, and with it the order of cores(), does not depend on how
    // the file system lists the files.
    const QFileInfoList files = d.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        if (QLibrary::isLibrary(f.fileName()) && loadLibrary(f.absoluteFilePath()))
            ++loaded;
    return loaded;
}

// The list is a copy, but its pointers are valid only as long as the loader's entries live.
QList<LoadedPackage> PluginLoader::packages() const
{
    QList<LoadedPackage> list;
    for (const auto& e : m_entries)
        list.append(LoadedPackage{e->path, e->package, e->cores});
    return list;
}

QList<IPCore::BaseIPCore*> PluginLoader::cores() const
{
    QList<IPCore::BaseIPCore*> list;
    for (const auto& e : m_entries)
        list += e->cores;
    return list;
}

QStringList PluginLoader::errors() const { return m_errors; }

QString PluginLoader::defaultPluginDir()
{
    // The plugins directory is a sibling of the executable's own: /opt/x/bin gives /opt/x/plugins.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/../plugins"));
}

} // namespace Host
