#pragma once

#include "host/host_global.h"

#include <QString>

#include <functional>

namespace Core {

// An open editor on one file.
class HOST_EXPORT IEditor
{
public:
    explicit IEditor(const QString& filePath) : m_filePath(filePath) {}
    virtual ~IEditor();
    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};

class HOST_EXPORT EditorManager
{
public:
    // Opens the file in an editor: in the main window a read-only tab; without a
    // handler (a command-line run) nothing, silently. A missing file gives a host
    // message and null.
    static IEditor* openEditor(const QString& path, bool newEditor);

    // The main window installs the function that shows an editor; without one
    // the batch behaviour applies.
    using Handler = std::function<IEditor*(const QString& path)>;
    static void setHandler(Handler handler);
};

} // namespace Core
