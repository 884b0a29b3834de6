#pragma once

#include "host/host_global.h"

#include <QFileDialog>
#include <QString>

#include <functional>

namespace Utils {

class HOST_EXPORT FileUtils
{
public:
    // The chosen file, or an empty text when the user cancels. The dialog
    // opens in startDirectory(parent, dir) with shownFilter(filter).
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter,
                                   QFileDialog::Options options);

    // Replaces the file dialog, for tests and batch runs; an empty function
    // restores it. The hook receives (caption, dir, filter) as the caller
    // gave them.
    // Where the chooser opens: an empty or relative `dir` is taken in the
    // output directory of the configuration dialog that `parent` belongs to
    // (an instance's relative paths are read from there); otherwise, or
    // outside such a dialog, `dir` as given.
    static QString startDirectory(QWidget* parent, const QString& dir);
    // The filter as the chooser shows it: a "*.*" pattern stands for every
    // file, those whose names have no dot included.
    static QString shownFilter(QString filter);

    using OpenFileHook = std::function<QString(const QString&, const QString&, const QString&)>;
    static void setOpenFileHook(OpenFileHook hook);
};

} // namespace Utils
