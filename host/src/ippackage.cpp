/*
 * Anchors the package classes' constructor and destructors, which do nothing extra.
 */
#include "ipcore/baseipcore.h"
#include "ipcore/ippackage.h"

namespace IPCore {

IPPackage::IPPackage(QObject* parent) : QObject(parent) {}

IPPackage::~IPPackage() = default;

BaseIPCore::~BaseIPCore() = default;

} // namespace IPCore
