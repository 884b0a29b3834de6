// A well-formed plug-in whose instance is not an IP package.
#include "host/pluginexport.h"

IPGEN_EXPORT_PLUGIN(QObject)
