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

// The build key of this build, in Qt 4's style: architecture, operating
// system, compiler, "full-config".
HOST_EXPORT QString buildKey();

// True when this build is a debug build.
HOST_EXPORT bool isDebugBuild();

// The verification text of this build.
HOST_EXPORT QByteArray thisBuildVerificationText();

} // namespace Host
