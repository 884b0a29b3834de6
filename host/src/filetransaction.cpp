/*
 * Makes a group of file replacements and removals take effect together or be undone together. The
 * outermost FileTransaction owns one process-wide state; nested ones only raise its depth, and
 * writers reach the same state through the Transaction functions. A plain transaction keeps old
 * files under second names and renames them back on roll back, while one opened on a unit takes a
 * lock and lets a journal settle both outcomes. An owner destroyed without commit() rolls back.
 * Stop signals caught meanwhile are stored and raised again once the owner has ended.
 */
#include "host/filetransaction.h"

#include "atomicwrite.h"
#include "filetransaction_p.h"
#include "journal.h"
#include "lockfile.h"
#include "projectlock.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVector>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host {

namespace {

// One file the open transaction has written.
struct Written {
    QString shown;
    // Encoded path, compared byte for byte by hasReplaced() and replaced(), so one file must be
    // given in one spelling.
    QByteArray target;
    QByteArray hold; // the old file; empty: there was none
    bool removed = false; // removed, not replaced (FileTransaction::remove())
};

// Shared by every transaction and writer of the process without a mutex, so callers must not use
// it from two threads at once.
struct State {
    int depth = 0;
    QVector<Written> files;
    // A transaction on a unit: its lock, and its journal once a writer wrote.
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<LockFile> projectLock;
    QString journalPath;
    QString unitFile; // the unit's file, as the transaction was opened on it
    std::unique_ptr<Journal> journal;
    // What take() returned for the lock; while it is not empty, remove() returns it before
    // touching the disk.
    QString blocked;
};

State& state()
{
    static State s;
    return s;
}

// Outlives the transactions: removals gather here until clearRemovedFiles() is called.
QStringList& removedList()
{
    static QStringList list;
    return list;
}

void recordRemoved(const QString& shown)
{
    // Absolute and cleaned, so that "a/../b" and "b" make one entry.
    const QString path = QDir::cleanPath(QFileInfo(shown).absoluteFilePath());
    if (!removedList().contains(path))
        removedList().append(path);
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// ---- Temporary files and the stop signals -------------------------------

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kTemporarySlots = 64;

// Static storage rather than a container, because the signal handler reads it and must not
// allocate or lock.
char g_temporaries[kTemporarySlots][PATH_MAX];
std::atomic<bool> g_slotUsed[kTemporarySlots];
// Only 0 or 1, not the nesting depth: it tells the handler, which cannot look into State, whether
// a transaction is open.
std::atomic<int> g_depth{0};
std::atomic<int> g_stopSignal{0};
struct sigaction g_previous[std::size(kStopSignals)];

// Runs inside the signal handler too, so it keeps to atomics and unlink(). Slots stay marked as
// used; a second run merely fails to find the files.
void removeTemporaries()
{
    for (int i = 0; i < kTemporarySlots; ++i)
        if (g_slotUsed[i].load())
            ::unlink(g_temporaries[i]);
}

// Stores the signal while a transaction is open, and otherwise cleans up and hands over to the
// action that was installed before. Only the first stored signal counts: SIGTERM after SIGINT
// leaves SIGINT to be raised.
extern "C" void hostCommitStopSignal(int signal)
{
    if (g_depth.load() > 0) {
        // A commit is under way: it is finished or rolled back first.
        if (g_stopSignal.load() == 0)
            g_stopSignal.store(signal);
        return;
    }
    removeTemporaries();
    // The signal is blocked while its own handler runs, so the one raised below stays pending
    // until the earlier action is back.
    for (int i = 0; i < int(std::size(kStopSignals)); ++i)
        if (kStopSignals[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    ::raise(signal); // acts as before once this handler returns
}

// Installs the handler where another has taken its place since (a tool
// runner restores what it found); one ignored from the start stays ignored.
void ensureHandlers()
{
    // Handlers are checked again for each transaction and temporary file, but the exit function
    // must be registered only once.
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit(removeTemporaries);
    }
    for (int i = 0; i < int(std::size(kStopSignals)); ++i) {
        struct sigaction now = {};
        ::sigaction(kStopSignals[i], nullptr, &now);
        if (now.sa_handler == hostCommitStopSignal || now.sa_handler == SIG_IGN)
            continue;
        // Saved before the handler goes in, as a signal may arrive right after the sigaction()
        // call and the handler then needs this entry.
        g_previous[i] = now;
        struct sigaction action = {};
        action.sa_handler = hostCommitStopSignal;
        sigemptyset(&action.sa_mask);
        // Lets system calls that can be restarted go on after a signal that is merely stored.
        action.sa_flags = SA_RESTART;
        ::sigaction(kStopSignals[i], &action, nullptr);
    }
}

// The signal caught during the transaction now acts.
void deliverStopSignal()
{
    // Reads and clears in one step, so that a stored signal is raised once.
    const int signal = g_stopSignal.exchange(0);
    if (signal == 0)
        return;
    for (int i = 0; i < int(std::size(kStopSignals)); ++i)
        if (kStopSignals[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    // A default action ends the process without running exit functions or flushing streams, so
    // both are done by hand first.
    std::fflush(stdout);
    std::fflush(stderr);
    removeTemporaries(); // and the locks this process holds
    ::raise(signal);
}

} // namespace

// Returns the slot to hand to unregisterTemporary(), or -1 when the path with its terminator does
// not fit or all slots are taken; the file is then not removed on a stop.
int registerTemporary(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    ensureHandlers();
    for (int i = 0; i < kTemporarySlots; ++i) {
        if (g_slotUsed[i].load())
            continue;
        std::memcpy(g_temporaries[i], path.constData(), size_t(path.size()) + 1);
        // Set only after the copy, so that the handler cannot unlink a half-written path.
        g_slotUsed[i].store(true);
        return i;
    }
    return -1;
}

// Frees the slot and leaves the file alone; -1 from a failed registration is accepted and does
// nothing.
void unregisterTemporary(int slot)
{
    if (slot >= 0 && slot < kTemporarySlots)
        g_slotUsed[slot].store(false);
}

namespace Transaction {

bool isOpen()
{
    return state().depth > 0;
}

QString blocked()
{
    return state().blocked;
}

// True from the opening on a unit, even before the first announcement has created the journal.
bool isJournaled()
{
    return state().depth > 0 && !state().journalPath.isEmpty();
}

namespace {

// Creates the journal on first use, so a transaction that writes nothing leaves none. On failure
// the pointer is reset: the next announcement tries again, and commit() and rollBack() take the
// path without a journal.
QString journal()
{
    State& s = state();
    if (s.journal)
        return {};
    s.journal.reset(new Journal(s.journalPath));
    const QString problem = s.journal->create();
    if (!problem.isEmpty())
        s.journal.reset();
    return problem;
}

} // namespace

QString announceTemporary(const QByteArray& temp)
{
    QString problem = journal();
    return problem.isEmpty() ? state().journal->addTemporary(temp) : problem;
}

// Each pair is a target and the second name for its old content. remove() calls this before its
// rename, so that the journal names the old file before it moves.
QString announceReplacements(const QVector<QPair<QByteArray, QByteArray>>& targetAndOld)
{
    QString problem = journal();
    return problem.isEmpty() ? state().journal->addReplacements(targetAndOld) : problem;
}

QString announceLock(const QByteArray& lockFile)
{
    QString problem = journal();
    return problem.isEmpty() ? state().journal->addLock(lockFile) : problem;
}

QString announceShared(const QByteArray& target, const QByteArray& sha256Hex)
{
    QString problem = journal();
    return problem.isEmpty() ? state().journal->addShared(target, sha256Hex) : problem;
}

bool hasReplaced(const QByteArray& target)
{
    for (const Written& file : state().files)
        if (file.target == target)
            return true;
    return false;
}

void replaced(const QString& shown, const QByteArray& target, const QByteArray& hold)
{
    for (const Written& file : state().files) {
        // Writing A, then B, then C to one target gives holds with A and B. The second is deleted
        // here and the first stays listed, so a roll back restores A, not B.
        if (file.target == target) {
            // Written before in this transaction: what was there first is kept.
            if (!hold.isEmpty())
                ::unlink(hold.constData());
            return;
        }
    }
    state().files.append(Written{shown, target, hold});
}

int stopSignal()
{
    return g_stopSignal.load();
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signal);
}

} // namespace Transaction

FileTransaction::FileTransaction()
{
    begin();
}

FileTransaction::FileTransaction(const QString& unitFile, Unit unit)
{
    begin();
    // A nested transaction ignores its unit: the lock and journal of the owner stay in force.
    if (!m_owner)
        return;
    State& s = state();
    s.unitFile = QFileInfo(unitFile).absoluteFilePath();
    if (unit == Unit::Instance) {
        s.instanceLock.reset(new InstanceLock(unitFile));
        s.blocked = s.instanceLock->take();
        s.journalPath = InstanceLock::journalOf(unitFile);
    } else {
        // The project's lock is the caller's, held already; taking it again
        // here finishes nothing twice.
        s.projectLock.reset(new LockFile(ProjectLock::lockFileOf(unitFile),
                                         QStringLiteral("the project"),
                                         QDir::toNativeSeparators(unitFile)));
        s.blocked = s.projectLock->take(lockTimeoutFromEnvironment(60 * 1000));
        s.journalPath = ProjectLock::lockFileOf(unitFile);
        // Turns the lock's name into the journal's, "a.lock" into "a.journal"; this relies on
        // lockFileOf() ending its names in ".lock".
        s.journalPath.chop(int(qstrlen(".lock")));
        s.journalPath += QStringLiteral(".journal");
    }
}

void FileTransaction::begin()
{
    // Has to be read before the depth is raised, since the owner is the one that finds it at 0.
    m_owner = state().depth == 0;
    ++state().depth;
    if (m_owner) {
        ensureHandlers();
        g_depth.store(1);
    }
}

FileTransaction::~FileTransaction()
{
    if (m_owner && !m_finished) {
        // The locks are still held during this roll back. A destructor cannot return the problems,
        // so each line is reported as an error.
        const QString problems = rollBack();
        for (const QString& p : problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            Host::error(p);
    }
    --state().depth;
    if (m_owner) {
        State& s = state();
        // The journal is dropped before the locks, so whoever takes a lock next does not meet it
        // still open. Delivering the signal comes last because it may end the process.
        s.journal.reset();
        s.journalPath.clear();
        s.unitFile.clear();
        s.blocked.clear();
        s.instanceLock.reset();
        s.projectLock.reset();
        g_depth.store(0);
        deliverStopSignal();
    }
}

bool FileTransaction::commit()
{
    // For a nested transaction true decides nothing: its files stay listed and the owner may still
    // roll them back.
    if (!m_owner || m_finished)
        return true;
    State& s = state();
    if (s.journal) {
        const QString problem = s.journal->addCommit();
        if (!problem.isEmpty()) {
            Host::error(problem);
            // Works only because m_finished is still false; rollBack() returns at once when it is
            // set.
            const QString problems = rollBack();
            for (const QString& p : problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                Host::error(p);
            return false;
        }
        m_finished = true;
        s.journal->close();
        // With the commit entry written the outcome stands, so what recover() could not settle is
        // only a warning and commit() still succeeds.
        for (const Journal::Problem& p : Journal::recover(s.journalPath))
            Host::warning(p.text);
        for (const Written& file : s.files)
            if (file.removed)
                recordRemoved(file.shown);
        s.files.clear();
        return true;
    }
    m_finished = true;
    // The new files are in place already; committing just deletes the old content kept beside
    // them.
    for (const Written& file : s.files) {
        if (!file.hold.isEmpty())
            ::unlink(file.hold.constData());
        if (file.removed)
            recordRemoved(file.shown);
    }
    s.files.clear();
    return true;
}

// Returns the problems joined by newlines, empty if there were none. Does nothing in a nested
// transaction or after the end of this one.
QString FileTransaction::rollBack()
{
    if (!m_owner || m_finished)
        return QString();
    m_finished = true;
    State& s = state();
    QStringList problems;
    QVector<Written>& files = s.files;
    if (s.journal) {
        s.journal->close();
        QVector<QByteArray> restored;
        // The same call as in commit(), but on a journal without a commit entry. Only targets it
        // reports as restored are forgotten as written files.
        const QVector<Journal::Problem> left = Journal::recover(s.journalPath, nullptr, &restored);
        for (const Journal::Problem& p : left)
            problems << p.text;
        for (const Written& file : files)
            if (restored.contains(file.target))
                forgetWrittenFile(file.shown);
        files.clear();
        return problems.join(QLatin1Char('\n'));
    }
    for (int i = files.size() - 1; i >= 0; --i) {
        const Written& file = files.at(i);
        // With a hold, rename() puts the old file over the new one in a single step; without one
        // the transaction created the file, so undoing means deleting it.
        const bool existed = !file.hold.isEmpty();
        const int done = existed ? std::rename(file.hold.constData(), file.target.constData())
                                 : ::unlink(file.target.constData());
        // A created file may be gone already, for example written and then passed to remove(), and
        // that is fine. A missing hold is an error, as old content is lost.
        if (done != 0 && !(errno == ENOENT && !existed)) {
            // Copied at once, because the string calls below may change errno. The loop then goes
            // on, so one failure does not keep the other files from being restored.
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

// Counts targets, removals included, over the whole open transaction; 0 again after commit() or
// rollBack().
int FileTransaction::filesWritten() const
{
    return state().files.size();
}

QString FileTransaction::blocked() const
{
    return state().blocked;
}

namespace {

QString removeFailure(const QString& shown, const QString& why)
{
    return QStringLiteral("%1: cannot remove the file: %2").arg(shown, why);
}

// A free name beside `target`, as the writers name their temporary files.
QByteArray holdName(const QByteArray& target)
{
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        // The dot counts towards the suffix length, hence the loop from 1: a length of 7 would
        // give a dot and six letters. Subtracting the terminator from sizeof leaves 62 characters,
        // indexes 0 to 61.
        QByteArray name = target + '.';
        for (int i = 1; i < kTemporarySuffixLength; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        struct stat st;
        // lstat() sees a dangling symbolic link as taken, where stat() would call the name free.
        if (::lstat(name.constData(), &st) != 0 && errno == ENOENT)
            return name;
    }
}

// A rename changes the directory, not the file, so the directory is what must be synced. "/etc/a"
// gives "/etc" and "/a" gives "/". Failures are ignored, as the rename has already happened.
void syncDirectoryOf(const QByteArray& target)
{
    const int slash = target.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? target.left(slash) : QByteArray("/");
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Returns an empty string on success, which includes a file that does not exist, and otherwise the
// text to show.
QString FileTransaction::remove(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!Transaction::blocked().isEmpty())
        return Transaction::blocked();
    // A stored stop signal refuses further removals, so that the caller can end the transaction
    // and let the signal act.
    if (const int signal = Transaction::stopSignal())
        return removeFailure(shown,
                             QStringLiteral("stopped by %1").arg(Transaction::signalName(signal)));
    // The name itself: a symbolic link goes, not the file it points to.
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st;
    if (::lstat(target.constData(), &st) != 0)
        return errno == ENOENT ? QString() : removeFailure(shown, reason(errno));
    if (S_ISDIR(st.st_mode))
        return removeFailure(shown, QStringLiteral("it is a directory"));
    if (!Transaction::isOpen() || Transaction::hasReplaced(target)) {
        // Outside a transaction, or written in this one already (whose roll
        // back puts its first content back, or removes it).
        if (::unlink(target.constData()) != 0)
            return removeFailure(shown, reason(errno));
        if (!Transaction::isOpen())
            recordRemoved(path);
        return {};
    }
    // Moved aside instead of deleted, so that the content survives until commit().
    const QByteArray hold = holdName(target);
    const bool journaled = Transaction::isJournaled();
    if (journaled) {
        const QString problem = Transaction::announceReplacements({qMakePair(target, hold)});
        if (!problem.isEmpty())
            return problem;
    }
    if (std::rename(target.constData(), hold.constData()) != 0)
        return removeFailure(shown, reason(errno));
    syncDirectoryOf(target);
    // The journal owns the second name of a journaled transaction's files.
    state().files.append(Written{path, target, journaled ? QByteArray() : hold, true});
    return {};
}

bool FileTransaction::isOpenOn(const QString& unitFile)
{
    const State& s = state();
    // A plain transaction has no unit file and so is open on none.
    if (s.depth == 0 || s.unitFile.isEmpty())
        return false;
    const auto form = [](const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        // canonicalFilePath() resolves symbolic links but is empty for a file that does not exist,
        // such as a unit not yet written; the cleaned absolute path then stands in.
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return form(s.unitFile) == form(unitFile);
}

QStringList FileTransaction::removedFiles()
{
    return removedList();
}

void FileTransaction::clearRemovedFiles()
{
    removedList().clear();
}

} // namespace Host
