#pragma once

#include "host/host_global.h"

#include <QString>

namespace TE {

class HOST_EXPORT DesignManager
{
public:
    // The open project's directory, else the current directory.
    QString workingDir() const;
};

class HOST_EXPORT TaskEngine
{
public:
    static TaskEngine* instance();
    DesignManager* designManager();

private:
    TaskEngine() = default;
    DesignManager m_designManager;
};

} // namespace TE
