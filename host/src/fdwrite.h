#pragma once

#include <QByteArray>

namespace Host {

// Writes all of `content` to the open file `fd` (retrying after a signal and
// after a short write), then syncs its data. Returns 0, or the errno of the
// call that failed (EIO for a write that wrote nothing). A file system without
// fdatasync (EINVAL) counts as synced.
int writeWholeAndSync(int fd, const QByteArray& content);

} // namespace Host
