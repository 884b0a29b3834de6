/*
 * Reads a whole mod file into memory under a hard size cap, and turns each failure into one
 * message and an empty optional. RegularFileSource decides what may be opened. The size it
 * recorded only gives an early refusal; the read loop finds the real length.
 */
#include "modfilereading.h"

#include "host/messages.h"
#include "regularfilesource.h"

namespace Host {

std::optional<QByteArray> readModFileText(const QString& path)
{
    RegularFileSource file(path);
    if (!file.isOpen()) {
        Host::error(
            QStringLiteral("%1: cannot read the mod file: it %2").arg(path, file.problem()));
        return std::nullopt;
    }
    if (file.size() > kMaxModFileSize) {
        Host::error(QStringLiteral("%1: the file is too large (%2 bytes) to be a mod file")
                        .arg(path)
                        .arg(file.size()));
        return std::nullopt;
    }
    // Read to the end, whatever the size said: one byte more than the limit
    // shows a file that grew.
    QByteArray content(int(kMaxModFileSize) + 1, Qt::Uninitialized);
    qint64 length = 0;
    for (;;) {
        // A read may return less than was asked for, so the loop goes on until it gets 0 or the
        // buffer is full.
        const std::size_t count =
            file.read(content.data() + length, std::size_t(content.size() - length));
        if (count == 0)
            break;
        length += qint64(count);
        if (length == content.size())
            break;
    }
    // read() returns 0 for an error as well as at the end; without this check a partly read file
    // would pass for a whole one.
    if (!file.error().empty()) {
        Host::error(QStringLiteral("%1: cannot read the mod file: %2")
                        .arg(path, QString::fromStdString(file.error())));
        return std::nullopt;
    }
    // Exactly 1048576 bytes still pass; the spare byte makes length 1048577 for anything longer.
    if (length > kMaxModFileSize) {
        Host::error(QStringLiteral("%1: the file is too large (more than %2 bytes) to be a "
                                   "mod file")
                        .arg(path)
                        .arg(kMaxModFileSize));
        return std::nullopt;
    }
    content.truncate(int(length));
    return content;
}

} // namespace Host
