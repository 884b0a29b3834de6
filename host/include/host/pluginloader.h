#pragma once

#include "host/host_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

namespace IPCore {
class BaseIPCore;
class IPPackage;
}

namespace Host {

// A loaded plug-in library with its package and the cores it handed out.
struct HOST_EXPORT LoadedPackage {
    QString libraryPath;
    IPCore::IPPackage* package = nullptr;
    QList<IPCore::BaseIPCore*> cores;
};

// Loads Qt 4 style IP plug-ins: checks the verification text, gets the
// instance, casts it by interface identifier, sets packageDir, and owns the
// cores that createCores() returns.
class HOST_EXPORT PluginLoader
{
public:
    PluginLoader();
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Loads every plug-in library of dir. Returns the number of packages loaded;
    // each refused library is reported on the host message channel and in errors().
    int loadDirectory(const QString& dir);
    // Loads one library; false (with a message) when it is refused.
    bool loadLibrary(const QString& path);

    QList<LoadedPackage> packages() const;
    QList<IPCore::BaseIPCore*> cores() const;
    QStringList errors() const;

    // The verification check on its own: empty when text is acceptable to this
    // host, else the reason, naming the offending line.
    static QString checkVerificationText(const QByteArray& text);

    // The default plug-in directory of an application: <appdir>/../plugins.
    static QString defaultPluginDir();

private:
    struct Entry;
    QList<std::shared_ptr<Entry>> m_entries;
    QStringList m_errors;
};

} // namespace Host
