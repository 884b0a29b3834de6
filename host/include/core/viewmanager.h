#pragma once

#include "host/host_global.h"

class QWidget;

namespace Core {

class HOST_EXPORT ViewManager
{
public:
    // Parent widget for configuration dialogs: the main window, null when there is none.
    static QWidget* dialogParent();
    static void setDialogParent(QWidget* parent);
};

} // namespace Core
