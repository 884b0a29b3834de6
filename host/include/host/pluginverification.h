#pragma once

#include "host/host_global.h"

#include <QByteArray>
#include <QString>

namespace Host {

// The verification text of a Qt 4 style plug-in: four lines joined by line
// feeds, "pattern=QT_PLUGIN_VERIFICATION_DATA", "version=V", "debug=true|false",
// "buildkey=K", without a final line feed.
HOST_EXPORT QByteArray pluginVerificationText(const QString& qtVersion, bool debug,
                                              const QString& buildKey);

// The build key of the code that includes this header, in Qt 4's style:
// architecture, operating system, compiler, "full-config". Inline on purpose:
// a plug-in reports its own build, the host its own.
inline QString buildKey()
{
#if defined(__x86_64__)
    const char* arch = "x86_64";
#elif defined(__aarch64__)
    const char* arch = "aarch64";
#elif defined(__i386__)
    const char* arch = "i386";
#else
    const char* arch = "unknown";
#endif
#if defined(__linux__)
    const char* os = "linux";
#elif defined(_WIN32)
    const char* os = "Windows";
#else
    const char* os = "unix";
#endif
#if defined(__clang__)
    const QString compiler = QStringLiteral("clang-%1").arg(__clang_major__);
#elif defined(__GNUC__)
    const QString compiler = QStringLiteral("g++-%1").arg(__GNUC__);
#elif defined(_MSC_VER)
    const QString compiler = QStringLiteral("msvc");
#else
    const QString compiler = QStringLiteral("unknown");
#endif
    return QStringLiteral("%1 %2 %3 full-config")
        .arg(QLatin1String(arch), QLatin1String(os), compiler);
}

// True when the including code is built in debug mode.
inline bool isDebugBuild()
{
#if defined(QT_NO_DEBUG)
    return false;
#else
    return true;
#endif
}

// The verification text of the including code's build.
inline QByteArray thisBuildVerificationText()
{
    return pluginVerificationText(QStringLiteral(QT_VERSION_STR), isDebugBuild(), buildKey());
}

} // namespace Host
