#pragma once

// Exports the two entry points of a Qt 4 style plug-in, as Qt 4's
// Q_EXPORT_PLUGIN2 did: the verification text of the build that compiles the
// plug-in, and the instance, created on the first request and kept in a
// guarded pointer (released when the library is unloaded; a package that is
// still alive belongs to the host and is not deleted then).
//
// Use it once per plug-in library, at namespace scope:
//     IPGEN_EXPORT_PLUGIN(ModRsdp::RsdpPackage)

#include "host/pluginverification.h"

#include <QObject>
#include <QPointer>

#define IPGEN_EXPORT_PLUGIN(PluginClass)                                                 \
    extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data()             \
    {                                                                                    \
        static const QByteArray text = Host::thisBuildVerificationText();                \
        return text.constData();                                                         \
    }                                                                                    \
    extern "C" Q_DECL_EXPORT QObject* qt_plugin_instance()                               \
    {                                                                                    \
        static QPointer<QObject> instance;                                               \
        if (!instance)                                                                   \
            instance = new PluginClass;                                                  \
        return instance;                                                                 \
    }
