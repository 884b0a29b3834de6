// A plug-in built for another Qt: its instance must never be asked for.
#include <QObject>

#include <cstdlib>

extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data()
{
    return "pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=4.8.7\ndebug=false\n"
           "buildkey=Windows msvc release full-config";
}

extern "C" Q_DECL_EXPORT QObject* qt_plugin_instance()
{
    std::abort();
}
