#pragma once

#include "modgen/textinput.h"

#include <QString>

#include <string>

namespace Host {

// A file read through the engine's ByteSource, only when it is a regular
// file: a FIFO, a device, a directory or a socket is refused before it is
// opened, and the file is opened without blocking, so that a FIFO put in its
// place meanwhile cannot hang the reader. A read error is kept with the
// system's reason; it never looks like the end of the file.
class RegularFileSource : public rsdp::ByteSource
{
public:
    explicit RegularFileSource(const QString& path);
    ~RegularFileSource() override;
    RegularFileSource(const RegularFileSource&) = delete;
    RegularFileSource& operator=(const RegularFileSource&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why the file is not open, to follow the path in a sentence: "does not
    // exist", "is a FIFO, not a regular file", "cannot be opened: Permission
    // denied". Empty when it is open.
    QString problem() const { return m_problem; }
    // The file's size when it was opened, in bytes.
    qint64 size() const { return m_size; }

    std::size_t read(char* buffer, std::size_t size) override;
    std::string error() const override { return m_error; }

private:
    int m_fd = -1;
    QString m_problem;
    qint64 m_size = 0;
    std::string m_error;
};

} // namespace Host
