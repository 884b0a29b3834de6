// A well-formed plug-in whose instance is not an IP package.
#include "host/pluginverification.h"

#include <QObject>
#include <QPointer>

extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data()
{
    static const QByteArray text = Host::thisBuildVerificationText();
    return text.constData();
}

extern "C" Q_DECL_EXPORT QObject* qt_plugin_instance()
{
    static QPointer<QObject> instance;
    if (!instance)
        instance = new QObject;
    return instance;
}
