#pragma once

// What the Qt-based fuzz targets share: an offscreen application made once,
// a host message channel that drops its messages, message boxes answered
// without a user, and a scratch directory for inputs that the readers take
// as files.

#include "host/messageboxcatcher.h"
#include "host/messages.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzSupport {

inline QTemporaryDir*& scratchDir()
{
    static QTemporaryDir* dir = nullptr;
    return dir;
}

// Call from LLVMFuzzerInitialize. The objects live until the process ends.
inline void setUp()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    Host::setMessageSink([](Host::Severity, const QString&) {});
    new Host::MessageBoxCatcher(qApp);
    scratchDir() = new QTemporaryDir;
    if (!scratchDir()->isValid())
        std::abort();
}

// Writes the input to `name` in the scratch directory; its path.
inline QString writeInput(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = QDir(scratchDir()->path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

} // namespace FuzzSupport
