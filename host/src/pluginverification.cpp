/*
 * Builds the four-line text in the form PluginLoader::checkVerificationText() expects, without a
 * final newline, which would be refused there.
 */
#include "host/pluginverification.h"

namespace Host {

QByteArray pluginVerificationText(const QString& qtVersion, bool debug, const QString& buildKey)
{
    return QByteArray("pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=") + qtVersion.toUtf8()
           + "\ndebug=" + (debug ? "true" : "false") + "\nbuildkey=" + buildKey.toUtf8();
}

} // namespace Host
