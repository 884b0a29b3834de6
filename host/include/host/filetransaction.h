#pragma once

#include "host/host_global.h"

#include <QString>

namespace Host {

// A run of file writes that stands or falls together: an instance's
// configuration, mod file, module, template and data file are all replaced,
// or none is.
//
// While one is open, every host writer keeps the old content of each file it
// replaces (under a hard link, or a copy where the file system has none) and
// remembers each file it creates. commit() drops what was kept; rollBack(), or
// the destructor of one that was not committed, puts every replaced file back
// and removes every created one, newest first, and drops them from the list
// of written files (Host::writtenFiles()).
//
// A transaction opened while another is open joins it: its commit and roll
// back do nothing, and the outer one decides.
class HOST_EXPORT FileTransaction
{
public:
    FileTransaction();
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // Keeps every file written since the transaction opened.
    void commit();

    // Puts every file written since the transaction opened back as it was.
    // Empty when all are; else one line per file that could not be put back,
    // naming it, the reason, and where its old content is.
    QString rollBack();

    // How many files the transaction has written so far.
    int filesWritten() const;

private:
    bool m_owner = false;
    bool m_finished = false;
};

} // namespace Host
