/*
 * Opens a path only when it leads to a regular file, then hands out its bytes through read(). The
 * constructor checks the type by name, opens, and checks the descriptor again; m_fd is set only
 * after the last check, so a failure leaves it at -1 with the reason in m_problem. Errors met
 * while reading go to m_error instead.
 */
#include "regularfilesource.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host {

namespace {

QString systemReason(int error)
{
    return qt_error_string(error);
}

// What a file that is not a regular one is, as the end of a sentence.
QString notRegular(mode_t mode)
{
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : nullptr;
    return kind ? QStringLiteral("is %1, not a regular file").arg(QLatin1String(kind))
                : QStringLiteral("is not a regular file");
}

} // namespace

RegularFileSource::RegularFileSource(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(name.constData(), &info) != 0) {
        // Saved at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat link {
        };
        // stat found no target but lstat finds the link itself: the link dangles.
        if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            m_problem = QStringLiteral("is a symbolic link to a file that does not exist");
        else if (error == ENOENT)
            m_problem = QStringLiteral("does not exist");
        else
            m_problem = QStringLiteral("cannot be reached: %1").arg(systemReason(error));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        m_problem = notRegular(info.st_mode);
        return;
    }
    // O_NONBLOCK: should a FIFO have taken the file's place since, opening
    // it must not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_problem = QStringLiteral("cannot be opened: %1").arg(systemReason(errno));
        return;
    }
    // The name may lead to another file by now; fstat describes the one actually opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_problem = notRegular(info.st_mode);
        ::close(fd);
        return;
    }
    // Non-blocking mode was wanted for the open alone, so only that flag is taken off and the
    // others stay.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_size = qint64(info.st_size);
}

RegularFileSource::~RegularFileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t RegularFileSource::read(char* buffer, std::size_t size)
{
    if (m_fd < 0 && m_error.empty())
        m_error = "the file is not open";
    // The first error sticks: later calls return 0 without touching the descriptor, and error()
    // keeps the original reason.
    if (!m_error.empty())
        return 0;
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count >= 0)
            return std::size_t(count);
        // A signal arrived before any byte was read; that is no failure, so the read is repeated.
        if (errno == EINTR)
            continue;
        m_error = systemReason(errno).toStdString();
        return 0;
    }
}

} // namespace Host
