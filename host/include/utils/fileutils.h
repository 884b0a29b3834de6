#pragma once

#include "host/host_global.h"

#include <QFileDialog>
#include <QString>

#include <functional>

namespace Utils {

class HOST_EXPORT FileUtils
{
public:
    // The chosen file, or an empty text when the user cancels.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter,
                                   QFileDialog::Options options);

    // Replaces the file dialog, for tests and batch runs; an empty function
    // restores it. The hook receives (caption, dir, filter).
    using OpenFileHook = std::function<QString(const QString&, const QString&, const QString&)>;
    static void setOpenFileHook(OpenFileHook hook);
};

} // namespace Utils
