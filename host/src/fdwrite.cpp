/*
 * Feeds a byte array to write() from a moving offset, then asks for fdatasync().
 */
#include "fdwrite.h"

#include <cerrno>

#include <unistd.h>

namespace Host {

int writeWholeAndSync(int fd, const QByteArray& content)
{
    if (fd < 0)
        return EBADF;
    // Empty content skips the loop and is only synced.
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t n =
            ::write(fd, content.constData() + done, std::size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        // After a short write the next round starts here.
        done += n;
    }
    if (::fdatasync(fd) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace Host
