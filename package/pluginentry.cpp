// The two entry points through which a Qt 4 style host loads this library.

#include "rsdppackage.h"

#include "host/pluginverification.h"

#include <QPointer>

extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data()
{
    static const QByteArray text = Host::thisBuildVerificationText();
    return text.constData();
}

extern "C" Q_DECL_EXPORT QObject* qt_plugin_instance()
{
    // Released when the library is unloaded; a package that is still alive
    // belongs to the host and is not deleted here.
    static QPointer<QObject> instance;
    if (!instance)
        instance = new ModRsdp::RsdpPackage;
    return instance;
}
