#pragma once

#include "host/host_global.h"

#include <QList>
#include <QObject>
#include <QString>

namespace IPCore {

class BaseIPCore;

// A plug-in's package object: the one QObject that a plug-in library hands to
// the host, which asks it for its IP cores.
class HOST_EXPORT IPPackage : public QObject
{
    Q_OBJECT
public:
    explicit IPPackage(QObject* parent = nullptr);
    ~IPPackage() override;

    // The cores of this package; the caller owns them.
    virtual QList<BaseIPCore*> createCores() = 0;

    // Directory holding the plug-in's files; set by the host before createCores().
    QString packageDir;
};

} // namespace IPCore

#define IPCore_IPPackage_iid "com.marlowtek.plugins.IPPackage/1.0"
Q_DECLARE_INTERFACE(IPCore::IPPackage, IPCore_IPPackage_iid)
