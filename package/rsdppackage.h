#pragma once

#include "ipcore/ippackage.h"

namespace ModRsdp {

// The library's package: hands the host its one IP core, the rSDP RAM.
class RsdpPackage : public IPCore::IPPackage
{
    Q_OBJECT
    Q_INTERFACES(IPCore::IPPackage)
public:
    RsdpPackage() = default;
    ~RsdpPackage() override = default;

    QList<IPCore::BaseIPCore*> createCores() override;
};

} // namespace ModRsdp
