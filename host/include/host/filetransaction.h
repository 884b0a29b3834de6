#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

namespace Host {

// A run of file writes that stands or falls together: an instance's
// configuration, mod file, module, template and data file, and the project's
// entry, are all replaced, or none is, also across a kill or a power cut.
//
// Calling sequence:
//     Host::FileTransaction transaction(instanceFile);  // takes the instance's lock
//     ... the writers write (host/src/atomicwrite.h) ...
//     if (done) ok = transaction.commit(); else problems = transaction.rollBack();
//
// A transaction on a unit (an instance's .ipc, or a project file) takes the
// unit's lock (Host::InstanceLock) for its life, and, where the lock finds
// the journal of a commit that a killed process left, finishes or rolls that
// back first. While it is open, every host writer writes each new file whole
// and synced beside its target, records in the unit's journal
// ("<unit>.journal") the temporary files it makes and each replacement with
// the old file's second name (a hard link, or a copy where the file system
// has none), and then makes the replacements. commit() records that all are
// in place and drops the old files and the journal; rollBack(), or the
// destructor of one that was not committed, puts every replaced file back
// and removes every created one, newest first, and drops them from the list
// of written files (Host::writtenFiles()). A process killed at any point
// leaves the journal, and whoever next takes the unit's lock does the same.
//
// SIGINT, SIGTERM and SIGHUP that arrive while a transaction is open make its
// writers fail at their next safe point (never between two renames of one
// write); once the outermost transaction has committed or rolled back, the
// signal acts as it would have (the process ends by it).
//
// Error handling: a lock that could not be taken makes every write inside
// fail with its message (blocked() says it), so the work fails as a whole.
//
// A transaction opened while another is open joins it: its commit and roll
// back do nothing, and the outer one decides. One without a unit keeps the
// old files in this process only, with no lock and no journal.
class HOST_EXPORT FileTransaction
{
public:
    enum class Unit { Instance, Project };

    FileTransaction();
    explicit FileTransaction(const QString& unitFile, Unit unit = Unit::Instance);
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // Keeps every file written since the transaction opened. False (after
    // an error message, with every file put back) when the commit could not
    // be recorded.
    bool commit();

    // Puts every file written since the transaction opened back as it was.
    // Empty when all are; else one line per file that could not be put back,
    // naming it, the reason, and where its old content is.
    QString rollBack();

    // How many files the transaction has written so far.
    int filesWritten() const;

    // Why the transaction cannot write (its unit's lock was not got); empty
    // when it can.
    QString blocked() const;

    // Removes the file `path` (a generated file that a new configuration no
    // longer writes). In an open transaction the file is renamed to a second
    // name beside it, recorded first in the unit's journal as a replacement
    // by nothing: a roll back, or the recovery after a kill, renames it back;
    // the commit drops it. Outside one, the file is simply removed. A path
    // that does not exist is nothing to remove. Empty on success, else why
    // not, naming the file; the file is then as it was.
    static QString remove(const QString& path);

    // Whether an open transaction is on the unit `unitFile` (the same file,
    // however named): the work under way is that unit's.
    static bool isOpenOn(const QString& unitFile);

    // The files removed by remove() whose removal stands (outside a
    // transaction, or committed), absolute and cleaned, in order; and a
    // fresh start of that list (before a new run).
    static QStringList removedFiles();
    static void clearRemovedFiles();

private:
    void begin();

    bool m_owner = false;
    bool m_finished = false;
};

} // namespace Host
