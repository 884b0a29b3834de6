// The two entry points through which a Qt 4 style host loads this library.

#include "rsdppackage.h"

#include "host/pluginexport.h"

IPGEN_EXPORT_PLUGIN(ModRsdp::RsdpPackage)
