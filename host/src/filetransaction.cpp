/*
 * Makes a group of file writes succeed or fail as one. Each write is reported through replaced()
 * with the path of the set-aside old file; commit() deletes those old files, while rollBack()
 * renames them back and removes files that are new. Transactions nest over one shared state, and
 * only the outermost one commits or rolls back, by its destructor if neither was called.
 */
#include "host/filetransaction.h"

#include "filetransaction_p.h"

#include "host/writtenfiles.h"

#include <QFile>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Host {

namespace {

// One file the open transaction has written.
struct Written {
    QString shown;
    QByteArray target;
    QByteArray hold; // the old file; empty: there was none
};

struct State {
    int depth = 0;
    QVector<Written> files;
};

State& state()
{
    static State s;
    return s;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace Transaction {

bool isOpen()
{
    return state().depth > 0;
}

void replaced(const QString& shown, const QByteArray& target, const QByteArray& hold)
{
    for (const Written& file : state().files) {
        if (file.target == target) {
            // Written before in this transaction: what was there first is kept.
            if (!hold.isEmpty())
                ::unlink(hold.constData());
            // For a file written twice, the second hold has only the first write's content, so it
            // goes and the first entry stays. If that entry has no hold, rolling back still
            // removes the file.
            return;
        }
    }
    state().files.append(Written{shown, target, hold});
}

} // namespace Transaction

FileTransaction::FileTransaction()
{
    // Read before the count rises: the first object sees 0 and owns the transaction, a nested one
    // sees 1 or more.
    m_owner = state().depth == 0;
    ++state().depth;
}

FileTransaction::~FileTransaction()
{
    if (m_owner && !m_finished)
        rollBack();
    --state().depth;
}

void FileTransaction::commit()
{
    if (!m_owner || m_finished)
        return;
    m_finished = true;
    for (const Written& file : state().files)
        if (!file.hold.isEmpty())
            ::unlink(file.hold.constData());
    state().files.clear();
}

QString FileTransaction::rollBack()
{
    if (!m_owner || m_finished)
        return QString();
    m_finished = true;
    QStringList problems;
    QVector<Written>& files = state().files;
    for (int i = files.size() - 1; i >= 0; --i) {
        const Written& file = files.at(i);
        const bool existed = !file.hold.isEmpty();
        const int done = existed ? std::rename(file.hold.constData(), file.target.constData())
                                 : ::unlink(file.target.constData());
        // A new file that is already gone counts as undone; a missing hold is a problem, as the
        // old content cannot return.
        if (done != 0 && !(errno == ENOENT && !existed)) {
            // Saved at once, since building the message could change errno.
            const int error = errno;
            problems << (existed ? QStringLiteral("%1: could not be put back as it was (%2); "
                                                  "its old content is in %3")
                                       .arg(file.shown, reason(error),
                                            QFile::decodeName(file.hold))
                                 : QStringLiteral("%1: could not be removed again: %2")
                                       .arg(file.shown, reason(error)));
            continue;
        }
        forgetWrittenFile(file.shown);
    }
    files.clear();
    return problems.join(QLatin1Char('\n'));
}

int FileTransaction::filesWritten() const
{
    return state().files.size();
}

} // namespace Host
