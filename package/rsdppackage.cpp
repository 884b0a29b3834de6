/*
 * Creates the core and returns it only if init() succeeds; otherwise deletes it and returns an
 * empty list.
 */
#include "rsdppackage.h"

#include "ram_rsdp.h"

namespace ModRsdp {

QList<IPCore::BaseIPCore*> RsdpPackage::createCores()
{
    QList<IPCore::BaseIPCore*> cores;
    IPCore::BaseIPCore* core = new Ram_RSDP(packageDir);
    if (core->init())
        cores.append(core);
    else
        delete core;
    return cores;
}

} // namespace ModRsdp
