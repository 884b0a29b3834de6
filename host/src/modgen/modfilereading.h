#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Host {

// A mod file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxModFileSize = 1 << 20;

// The text of the mod file at `path`, read as the module generator reads it:
// only a regular file (a FIFO or a device is refused before it is opened),
// at most kMaxModFileSize bytes, read to its end. Nothing, after a message
// naming the file and the reason, when it cannot be read.
std::optional<QByteArray> readModFileText(const QString& path);

} // namespace Host
