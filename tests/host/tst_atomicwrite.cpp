// Files written whole or not at all: every failing step leaves every file as
// it was, named with the system's reason; modes, links and long names.
// The fault injector is linked in: the RSDP_FAULT_* variables make a chosen
// call fail.

#include "atomicwrite.h"
#include "testfiles.h"
#include "host/filetransaction.h"
#include "host/instancelock.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <memory>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {



// QDir::System lets FIFOs and dangling links through and QDir::Hidden lets dot files through, so a
// leftover temporary shows up in the comparison. Directories are not listed. Sorting by name makes
// the result comparable with a fixed list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Follows symbolic links, as stat does. The mask 07777 keeps the set-ID and sticky bits beside the
// permissions. A failed stat gives 0, which none of the expected modes equals.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Tells the old file put back from a new file with the same bytes: a rename or a hard link keeps
// the inode, a copy gets another. A failed stat gives 0.
ino_t inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The system's own text for the error, so that the expected messages follow the C library and
// locale of the machine instead of fixed English words.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the `nth` of the calls `calls` on files under `dir` fail with
// `error` while it lives.
struct Fault {
    // For a single call, counted from 1: nth 2 with "write" fails the second write under `dir`.
    Fault(const QString& calls, int nth, const QByteArray& error, const QString& dir)
        : Fault(calls, QByteArray::number(nth), error, dir)
    {
    }
    // Takes the call numbers as text, so that several can fail, as in "1,3". One count runs over
    // all the names in `calls` together. The settings are environment variables of the whole
    // process, so only one Fault can be in force at a time.
    Fault(const QString& calls, const QByteArray& nth, const QByteArray& error, const QString& dir)
    {
        qputenv("RSDP_FAULT_CALLS", calls.toLatin1());
        qputenv("RSDP_FAULT_NTH", nth);
        qputenv("RSDP_FAULT_ERRNO", error);
        // The pattern limits the faults to paths below `dir`; calls on files elsewhere, such as
        // the test's own output, do not match it.
        qputenv("RSDP_FAULT_PATH", QFile::encodeName(dir) + "/*");
    }
    // Removes the variables outright instead of restoring earlier values. Tests keep the Fault in
    // an inner block so that their checks, and the removal of the temporary directory, run with no
    // fault set.
    ~Fault()
    {
        for (const char* name : {"RSDP_FAULT_CALLS", "RSDP_FAULT_NTH", "RSDP_FAULT_ERRNO",
                                 "RSDP_FAULT_PATH"})
            qunsetenv(name);
    }
};

} // namespace

class tst_AtomicWrite : public QObject
{
    Q_OBJECT
private slots:
    void init() { Host::clearWrittenFiles(); }
    void writesAllAndRecordsThem();
    void failedStepChangesNothing_data();
    void failedStepChangesNothing();
    void writesPiecesInTurn();
    void restoresWithoutReadingTheOldFile();
    void restoresWithoutHardLinks();
    void keepsTheMode_data();
    void keepsTheMode();
    void readOnlyFile();
    void symbolicLinks();
    void notRegularFiles();
    void longNames_data();
    void longNames();
    void injectorSeesUnnamedFiles();
    void transactionRollsBack_data();
    void transactionRollsBack();
    void stoppedCommitPutRight_data();
    void stoppedCommitPutRight();
};

void tst_AtomicWrite::writesAllAndRecordsThem()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.v"), "old a"));
    QVERIFY(writeFile(dir.filePath("c.mem"), "old c"));
    // One call covers three cases: an existing file replaced, a new one created, and an existing
    // one replaced by empty content, which must leave an empty file and not be skipped.
    const QString problem = Host::writeFilesAtomically(
        {{dir.filePath("a.v"), "new a"}, {dir.filePath("a_tmp.v"), "new b"},
         {dir.filePath("c.mem"), QByteArray()}});
    QCOMPARE(problem, QString());
    QCOMPARE(readFile(dir.filePath("a.v"), "<missing>"), QByteArray("new a"));
    QCOMPARE(readFile(dir.filePath("a_tmp.v"), "<missing>"), QByteArray("new b"));
    // The marker passed as second argument matters here: it stands for a file that is not there,
    // so an empty result proves that the file exists and is empty.
    QCOMPARE(readFile(dir.filePath("c.mem"), "<missing>"), QByteArray());
    QCOMPARE(entries(dir.path()), (QStringList{"a.v", "a_tmp.v", "c.mem"}));
    // The paths are recorded in the order in which the call gave them.
    QCOMPARE(Host::writtenFiles(),
             (QStringList{dir.filePath("a.v"), dir.filePath("a_tmp.v"), dir.filePath("c.mem")}));
    // A module and its template, the pair the generator writes most.
    QCOMPARE(Host::writeFilesAtomically(
                 {{dir.filePath("a.v"), "pair a"}, {dir.filePath("a_tmp.v"), "pair b"}}),
             QString());
    // Both contents are joined without a separator, so "pair a" and "pair b" compare as "pair
    // apair b".
    QCOMPARE(readFile(dir.filePath("a.v"), "<missing>")
                 + readFile(dir.filePath("a_tmp.v"), "<missing>"),
             QByteArray("pair apair b"));
}

// Three files, the first and third existing, the second new; the chosen call
// fails. Calls count per file in order: each file's temporary is written,
// synced and closed in turn, then hard links hold the old first file, then
// the three renames.
void tst_AtomicWrite::failedStepChangesNothing_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QByteArray>("error");
    // The same error twice: the injector takes the name, such as "ENOSPC", while reason() needs
    // the number to build the expected text.
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("failing"); // the file the message names

    QTest::newRow("write of the first") << "write" << 1 << QByteArray("ENOSPC") << ENOSPC << "a.v";
    QTest::newRow("write of the second, too large")
        << "write" << 2 << QByteArray("EFBIG") << EFBIG << "a_tmp.v";
    QTest::newRow("write of the third, EIO") << "write" << 3 << QByteArray("EIO") << EIO << "c.mem";
    QTest::newRow("sync of the second") << "fdatasync" << 2 << QByteArray("EIO") << EIO << "a_tmp.v";
    QTest::newRow("close of the third") << "close" << 3 << QByteArray("EDQUOT") << EDQUOT << "c.mem";
    // At this point all the temporaries are complete but no target has been touched, so undoing
    // means only removing temporaries.
    QTest::newRow("hold link of the first") << "link" << 1 << QByteArray("EIO") << EIO << "a.v";
    QTest::newRow("rename of the first") << "rename" << 1 << QByteArray("EACCES") << EACCES << "a.v";
    QTest::newRow("rename of the second")
        << "rename" << 2 << QByteArray("ENOSPC") << ENOSPC << "a_tmp.v";
    // The hardest case to undo: by the third rename a.v already holds "new a" and a_tmp.v exists,
    // so the first must be put back and the second removed.
    QTest::newRow("rename of the last") << "rename" << 3 << QByteArray("EIO") << EIO << "c.mem";
}

void tst_AtomicWrite::failedStepChangesNothing()
{
    QFETCH(QString, calls);
    QFETCH(int, nth);
    QFETCH(QByteArray, error);
    QFETCH(int, errnoValue);
    QFETCH(QString, failing);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.v"), "old a"));
    QVERIFY(writeFile(dir.filePath("c.mem"), "old c"));
    // Taken before the write, because the comparison below must show that the original file came
    // back and not a copy with equal bytes.
    const ino_t firstInode = inodeOf(dir.filePath("a.v"));
    QString problem;
    {
        const Fault fault(calls, nth, error, dir.path());
        problem = Host::writeFilesAtomically({{dir.filePath("a.v"), "new a"},
                                              {dir.filePath("a_tmp.v"), "new b"},
                                              {dir.filePath("c.mem"), "new c"}});
    }
    // The message must name the file whose step failed, which in most rows is not the first of the
    // call.
    QVERIFY2(problem.startsWith(dir.filePath(failing) + QLatin1String(": cannot write the file")),
             qPrintable(problem));
    QVERIFY2(problem.contains(reason(errnoValue)), qPrintable(problem));
    QCOMPARE(readFile(dir.filePath("a.v"), "<missing>"), QByteArray("old a"));
    QCOMPARE(inodeOf(dir.filePath("a.v")), firstInode); // the old file itself, put back
    // Here the marker is the expected value: the new file must not exist at all.
    QCOMPARE(readFile(dir.filePath("a_tmp.v"), "<missing>"), QByteArray("<missing>"));
    QCOMPARE(readFile(dir.filePath("c.mem"), "<missing>"), QByteArray("old c"));
    QCOMPARE(entries(dir.path()), (QStringList{"a.v", "c.mem"})); // no temporaries left
    // A failed call records none of its files, even those already renamed when the failure came.
    QCOMPARE(Host::writtenFiles(), QStringList());
}

// A file whose content comes in pieces: written as they come, more than a
// write-back step of them; a failed write stops the pieces and changes
// nothing, and so do pieces that stop short on their own.
void tst_AtomicWrite::writesPiecesInTurn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("inst.v.memh");
    QByteArray expected;
    // 48 pieces of 64 KiB make 3 MiB. Each piece repeats one letter, "a" for piece 0, "b" for
    // piece 1 and "a" again for piece 26, so a lost piece or two swapped neighbours change the
    // content.
    for (int i = 0; i < 48; ++i)
        expected += QByteArray(64 * 1024, char('a' + i % 26));
    int offered = 0;
    // Builds the callback that hands over the pieces. `offered` is shared by reference with the
    // test, which must set it to 0 before each further write and can read afterwards how far the
    // callback got.
    const auto pieces = [&expected, &offered](int stopAfter) {
        return [&expected, &offered, stopAfter](const Host::PieceWriter& write) {
            for (int at = 0; at < expected.size(); at += 64 * 1024) {
                // Tested before a piece is offered: pieces(3) hands over three and then gives up
                // by itself, with no failed write. The count never equals -1, so pieces(-1) runs
                // to the end.
                if (offered == stopAfter)
                    return false;
                ++offered;
                // A false result means that the piece was not written, and the callback must pass
                // the failure on instead of offering more.
                if (!write(expected.constData() + at, 64 * 1024))
                    return false;
            }
            return true;
        };
    };
    QCOMPARE(Host::writeFilesAtomically({{path, {}, pieces(-1)}}), QString());
    QCOMPARE(offered, 48);
    QCOMPARE(readFile(path, "<missing>"), expected);

    QVERIFY(writeFile(path, "old"));
    offered = 0;
    QString problem;
    {
        // The count includes the other file: write 1 is a.v, writes 2 to 5 are the first four
        // pieces. The fifth write therefore fails on piece four, which is why `offered` ends at 4.
        const Fault fault("write", 5, "ENOSPC", dir.path());
        problem = Host::writeFilesAtomically({{dir.filePath("a.v"), "new a"}, {path, {}, pieces(-1)}});
    }
    QVERIFY2(problem.startsWith(path + QLatin1String(": cannot write the file")), qPrintable(problem));
    QVERIFY2(problem.contains(reason(ENOSPC)), qPrintable(problem));
    QCOMPARE(offered, 4); // none after the failed one
    QCOMPARE(readFile(path, "<missing>"), QByteArray("old"));
    // a.v was complete before the pieces began, yet it must not appear: a failure in a later file
    // holds back the earlier ones too.
    QCOMPARE(entries(dir.path()), QStringList{"inst.v.memh"});

    offered = 0;
    // No system call fails here, so the check below asks only for the file's name and the general
    // wording, not for a system reason.
    problem = Host::writeFilesAtomically({{path, {}, pieces(3)}});
    QVERIFY2(problem.startsWith(path + QLatin1String(": cannot write the file")), qPrintable(problem));
    QCOMPARE(readFile(path, "<missing>"), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{"inst.v.memh"});
    // The one entry comes from the first, successful write; the two failures neither add to the
    // list nor remove from it.
    QCOMPARE(Host::writtenFiles(), QStringList{path});
}

void tst_AtomicWrite::restoresWithoutReadingTheOldFile()
{
    if (geteuid() == 0)
        QSKIP("root reads a file of mode 0200");
    QTemporaryDir dir;
    const QString first = dir.filePath("a.v"), second = dir.filePath("a_tmp.v");
    QVERIFY(writeFile(first, "old a"));
    QVERIFY(writeFile(second, "old b"));
    // The owner can no longer open the file for reading, so a restore that depended on copying its
    // bytes would fail. A hard link needs no read access.
    QVERIFY(::chmod(QFile::encodeName(first).constData(), 0200) == 0); // write-only
    QString problem;
    {
        // The first rename has to succeed, otherwise a.v would never be replaced and there would
        // be nothing to restore.
        const Fault fault("rename", 2, "ENOSPC", dir.path());
        problem = Host::writeFilesAtomically({{first, "new a"}, {second, "new b"}});
    }
    QVERIFY2(problem.startsWith(second + ": cannot write the file: " + reason(ENOSPC)),
             qPrintable(problem));
    // Checked before the chmod below, which makes the file readable for the comparison and so
    // overwrites the mode under test.
    QCOMPARE(modeOf(first), mode_t(0200));
    QVERIFY(::chmod(QFile::encodeName(first).constData(), 0600) == 0);
    QCOMPARE(readFile(first, "<missing>"), QByteArray("old a"));
    QCOMPARE(readFile(second, "<missing>"), QByteArray("old b"));
}

// Where the file system refuses hard links, the old file is copied aside.
void tst_AtomicWrite::restoresWithoutHardLinks()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("a.v"), second = dir.filePath("a_tmp.v");
    QVERIFY(writeFile(first, "old a"));
    QVERIFY(writeFile(second, "old b"));
    // A mode unlike the usual default for new files, so that a copy made without carrying the mode
    // over would show at the end.
    QVERIFY(::chmod(QFile::encodeName(first).constData(), 0640) == 0);
    QString problem;
    {
        // Only the hold link is refused. That alone must not fail the write: the copy takes its
        // place and no problem is returned.
        const Fault fault("link", 1, "EPERM", dir.path());
        QCOMPARE(Host::writeFilesAtomically({{first, "new a"}, {second, "new b"}}), QString());
    }
    QCOMPARE(readFile(first, "<missing>") + readFile(second, "<missing>"), QByteArray("new anew b"));
    QCOMPARE(entries(dir.path()), (QStringList{"a.v", "a_tmp.v"}));
    // Read after the first write, since that write replaced the file and with it the inode.
    const ino_t firstInode = inodeOf(first);
    {
        // The link is refused (call 1), the first rename succeeds (2), the
        // second fails (3): the copy is put back (4).
        const Fault fault("link,rename", "1,3", "EPERM", dir.path());
        problem = Host::writeFilesAtomically({{first, "newer a"}, {second, "newer b"}});
    }
    QVERIFY2(problem.startsWith(second + ": cannot write the file: " + reason(EPERM)),
             qPrintable(problem));
    QCOMPARE(readFile(first, "<missing>") + readFile(second, "<missing>"), QByteArray("new anew b"));
    // Proves that the fallback ran: with hard links the same inode would return, as
    // failedStepChangesNothing expects.
    QVERIFY(inodeOf(first) != firstInode); // the copy
    QCOMPARE(modeOf(first), mode_t(0640));
    QCOMPARE(entries(dir.path()), (QStringList{"a.v", "a_tmp.v"}));
}

void tst_AtomicWrite::keepsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("group-shared") << 0660;
    QTest::newRow("private") << 0600;
    // The leading 2 is the set-group-ID bit, which a comparison of the nine permission bits alone
    // would miss.
    QTest::newRow("group-readable, set-group-ID") << 02640;
    QTest::newRow("executable") << 0755;
}

void tst_AtomicWrite::keepsTheMode()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("ram.ipc");
    QVERIFY(writeFile(path, "old"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    QCOMPARE(Host::writeFileAtomically(path, "new"), QString());
    QCOMPARE(readFile(path, "<missing>"), QByteArray("new"));
    QCOMPARE(modeOf(path), mode_t(mode));
    // A new file gets the mode that the umask leaves of 0666.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(Host::writeFileAtomically(dir.filePath("new.ipc"), "x"), QString());
    // With a umask of 022, for example, this is 0644. The umask can be read only by setting it,
    // hence the pair of calls above, the second of which puts the old value back.
    QCOMPARE(modeOf(dir.filePath("new.ipc")), mode_t(0666 & ~mask));
}

// A file that its owner made read-only is not replaced; root may replace it,
// as root may write it, and then it stays read-only.
void tst_AtomicWrite::readOnlyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ram.ipc");
    QVERIFY(writeFile(path, "old"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    // A rename needs write permission on the directory, not on the file it replaces, so the system
    // alone would let this through. The refusal has to come from looking at the file itself.
    const QString problem = Host::writeFileAtomically(path, "new");
    // Holds on both paths: for root the replacement takes over 0444, for others the file is
    // untouched.
    QCOMPARE(modeOf(path), mode_t(0444));
    if (geteuid() == 0) {
        QCOMPARE(problem, QString());
        QCOMPARE(readFile(path, "<missing>"), QByteArray("new"));
        return;
    }
    // No system call supplied this error, so the whole text is compared, including the mode in
    // octal that tells the user why.
    QCOMPARE(problem, path + ": cannot write the file: " + reason(EACCES)
                          + " (the file's mode is 0444)");
    QCOMPARE(readFile(path, "<missing>"), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{"ram.ipc"});
}

void tst_AtomicWrite::symbolicLinks()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("shared"));
    const QString target = dir.filePath("shared/ram.v");
    QVERIFY(writeFile(target, "old"));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    QVERIFY(QFile::link("shared/ram.v", dir.filePath("ram.v")));
    // Two steps to the target: chain.v leads to ram.v, which leads to shared/ram.v. Both links are
    // relative and are resolved from the directory that holds them.
    QVERIFY(QFile::link("ram.v", dir.filePath("chain.v")));

    // Written through: the file the link points to is replaced, the link stays.
    QCOMPARE(Host::writeFilesAtomically(
                 {{dir.filePath("ram.v"), "new"}, {dir.filePath("ram_tmp.v"), "t"}}),
             QString());
    QVERIFY(QFileInfo(dir.filePath("ram.v")).isSymLink());
    QCOMPARE(readFile(target, "<missing>"), QByteArray("new"));
    QCOMPARE(modeOf(target), mode_t(0640));
    QCOMPARE(Host::writeFileAtomically(dir.filePath("chain.v"), "newer"), QString());
    QVERIFY(QFileInfo(dir.filePath("chain.v")).isSymLink());
    QCOMPARE(readFile(target, "<missing>"), QByteArray("newer"));
    // No temporary may stay behind in the target's directory either, which the listing of the
    // outer directory would not show.
    QCOMPARE(entries(dir.filePath("shared")), QStringList{"ram.v"});

    // A link to nothing is refused before any file is written.
    QVERIFY(QFile::link("gone/ram.mod", dir.filePath("ram.mod")));
    // The writable file comes first on purpose: its content still being "t" afterwards shows that
    // the dangling link was found before any target was replaced.
    QString problem = Host::writeFilesAtomically(
        {{dir.filePath("ram_tmp.v"), "t2"}, {dir.filePath("ram.mod"), "m"}});
    // The link holds the relative "gone/ram.mod", but the message gives the full path, so that the
    // user can find the place.
    QCOMPARE(problem, dir.filePath("ram.mod") + ": cannot write the file: it is a symbolic link to \""
                          + dir.filePath("gone/ram.mod")
                          + "\", which does not exist; remove the link or create the file it "
                            "points to");
    QCOMPARE(readFile(dir.filePath("ram_tmp.v"), "<missing>"), QByteArray("t"));
    // The missing directory must not be created on the way.
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));

    // So is a loop.
    QVERIFY(QFile::link("loop2", dir.filePath("loop1")));
    QVERIFY(QFile::link("loop1", dir.filePath("loop2")));
    problem = Host::writeFileAtomically(dir.filePath("loop1"), "x");
    QCOMPARE(problem, dir.filePath("loop1") + ": cannot write the file: it is a symbolic link that "
                                              "cannot be followed: " + reason(ELOOP));
}

void tst_AtomicWrite::notRegularFiles()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("ram.v"));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("ram.mod")).constData(), 0600) == 0);
    QCOMPARE(Host::writeFileAtomically(dir.filePath("ram.v"), "x"),
             dir.filePath("ram.v") + ": cannot write the file: it is a directory");
    // Opening a FIFO for writing waits for a reader, and there is none here, so a write that
    // simply opened it would hang the test.
    QCOMPARE(Host::writeFileAtomically(dir.filePath("ram.mod"), "x"),
             dir.filePath("ram.mod") + ": cannot write the file: it is a FIFO, not a regular file");
    // The directory ram.v is absent only because entries() leaves directories out; the FIFO is
    // still there and no temporary has joined it.
    QCOMPARE(entries(dir.path()), QStringList{"ram.mod"});
}

void tst_AtomicWrite::longNames_data()
{
    // The limit belongs to the file system, so it is asked for where QTemporaryDir will create its
    // directories.
    const long nameMax = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("pathLength"); // 0: in the temporary directory
    QTest::addColumn<bool>("fits");
    // The temporary's name is longer than the target's by the suffix, so the longest usable name
    // plus the suffix is exactly the limit. The next row is one character longer and must be
    // refused, though the name itself would fit.
    QTest::newRow("longest name") << int(nameMax) - Host::kTemporarySuffixLength << 0 << true;
    QTest::newRow("suffix passes the limit")
        << int(nameMax) - Host::kTemporarySuffixLength + 1 << 0 << false;
    QTest::newRow("name passes the limit") << int(nameMax) + 1 << 0 << false;
    // PATH_MAX counts the terminating NUL, so a path has at most PATH_MAX - 1 bytes, 4095 where
    // the limit is 4096, and the suffix must fit within that too. The next row is one byte over.
    QTest::newRow("longest path") << 10 << PATH_MAX - 1 - Host::kTemporarySuffixLength << true;
    QTest::newRow("suffix passes the path limit")
        << 10 << PATH_MAX - Host::kTemporarySuffixLength << false;
}

void tst_AtomicWrite::longNames()
{
    QFETCH(int, nameLength);
    QFETCH(int, pathLength);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    QString base = dir.path();
    if (pathLength > 0) {
        // Directories of 200 characters down to the length asked for.
        const int dirLength = pathLength - nameLength - 1;
        // Each pass adds a slash and 199 letters. It runs only while at least 202 characters are
        // wanting, so at least 2 remain for the last directory, a slash and one letter. With 201
        // wanting the loop stops and the last name has 200 letters, below the usual limit for a
        // name.
        while (base.size() + 201 < dirLength)
            base += QLatin1Char('/') + QString(199, QLatin1Char('d'));
        base += QLatin1Char('/') + QString(dirLength - base.size() - 1, QLatin1Char('e'));
        QVERIFY(QDir().mkpath(base));
        // Guards the arithmetic above: a wrong length would move the path off the boundary and the
        // row would test nothing.
        QCOMPARE(base.size(), dirLength);
    }
    // The ".v" takes 2 of the name's characters. All the letters are ASCII, so characters and
    // bytes, in which the limits are counted, agree.
    const QString path = base + QLatin1Char('/') + QString(nameLength - 2, QLatin1Char('n'))
                         + QLatin1String(".v");
    const QString problem = Host::writeFileAtomically(path, "x");
    if (fits) {
        QCOMPARE(problem, QString());
        QCOMPARE(readFile(path, "<missing>"), QByteArray("x"));
        return;
    }
    QVERIFY2(problem.startsWith(path + ": cannot write the file: the "), qPrintable(problem));
    QVERIFY2(problem.contains(pathLength ? "the path is too long" : "the file name is too long"),
             qPrintable(problem));
    QCOMPARE(entries(base), QStringList());
}

// The fault injector finds a file opened with O_TMPFILE by its directory.
void tst_AtomicWrite::injectorSeesUnnamedFiles()
{
    QTemporaryDir dir;
    // O_TMPFILE makes a file that has no entry in the directory, so there is no file name for the
    // injector's pattern to match.
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    // Not every file system supports the flag; then there is nothing to test.
    if (fd < 0)
        QSKIP(qPrintable("no O_TMPFILE here: " + reason(errno)));
    ssize_t written = 0;
    int error = 0;
    {
        const Fault fault("write", 1, "EIO", dir.path());
        written = ::write(fd, "x", 1);
        // Saved inside the block, because the Fault's destructor runs library calls that may
        // change errno.
        error = errno;
    }
    QCOMPARE(written, ssize_t(-1));
    QCOMPARE(error, EIO);
    // The same descriptor works again once the Fault is gone, so the failure came from the
    // injector and not from the file.
    QCOMPARE(::write(fd, "x", 1), ssize_t(1));
    ::close(fd);
}

// Several writes in one transaction: a roll back leaves every file as it was
// before the first (an existing file written twice included, a symbolic link
// still a link), created files gone, nothing else left behind, and the
// written files' list without them; a commit keeps the new files only.
void tst_AtomicWrite::transactionRollsBack_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<bool>("nested"); // the writes in an inner transaction, which joins
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("journaled"); // a transaction on the instance a.ipc
    for (const bool journaled : {false, true}) {
        const char* on = journaled ? ", on the instance" : "";
        QTest::addRow("rolled back%s", on) << false << false << true << journaled;
        QTest::addRow("rolled back, no hard links%s", on) << false << false << false << journaled;
        QTest::addRow("inner one joins, outer rolls back%s", on)
            << false << true << true << journaled;
        QTest::addRow("committed%s", on) << true << false << true << journaled;
    }
}

void tst_AtomicWrite::transactionRollsBack()
{
    QFETCH(bool, commit);
    QFETCH(bool, nested);
    QFETCH(bool, hardLinks);
    QFETCH(bool, journaled);
    QTemporaryDir dir;
    const QString ipc = dir.filePath("a.ipc"), mod = dir.filePath("a.mod");
    const QString module = dir.filePath("a.v"), data = dir.filePath("real.memh");
    const QString link = dir.filePath("a.v.memh");
    QVERIFY(writeFile(ipc, "old ipc"));
    QVERIFY(writeFile(data, "old data"));
    QVERIFY(QFile::link(data, link));
    QVERIFY(::chmod(QFile::encodeName(ipc).constData(), 0640) == 0);
    const QStringList before = entries(dir.path());
    QString notes;
    {
        std::unique_ptr<Fault> noLinks;
        if (!hardLinks)
            noLinks.reset(new Fault("link,linkat", 0, "EPERM", dir.path()));
        std::unique_ptr<Host::FileTransaction> owner(journaled ? new Host::FileTransaction(ipc)
                                                               : new Host::FileTransaction);
        Host::FileTransaction& transaction = *owner;
        QCOMPARE(transaction.blocked(), QString());
        {
            std::unique_ptr<Host::FileTransaction> inner;
            if (nested)
                inner.reset(new Host::FileTransaction);
            QCOMPARE(Host::writeFileAtomically(ipc, "new ipc"), QString());
            QCOMPARE(Host::writeFileAtomically(mod, "new mod"), QString());
            QCOMPARE(Host::writeFilesAtomically({{module, "new v"}, {link, "new data"}}),
                     QString());
            QCOMPARE(Host::writeFileAtomically(ipc, "newer ipc"), QString());
            if (inner) {
                inner->commit();
                QCOMPARE(inner->rollBack(), QString());
            }
        }
        QCOMPARE(transaction.filesWritten(), 4);
        QCOMPARE(readFile(ipc), QByteArray("newer ipc"));
        QCOMPARE(readFile(data), QByteArray("new data"));
        if (journaled)
            QVERIFY(QFileInfo::exists(ipc + ".journal") && QFileInfo::exists(ipc + ".lock"));
        if (commit)
            QVERIFY(transaction.commit());
        else
            notes = transaction.rollBack();
    }
    QCOMPARE(notes, QString());
    if (commit) {
        QCOMPARE(readFile(ipc), QByteArray("newer ipc"));
        QCOMPARE(readFile(mod), QByteArray("new mod"));
        QCOMPARE(readFile(data), QByteArray("new data"));
        QCOMPARE(entries(dir.path()), (QStringList{"a.ipc", "a.mod", "a.v", "a.v.memh",
                                                   "real.memh"}));
        // In the order of their last writes.
        QCOMPARE(Host::writtenFiles(), (QStringList{mod, module, link, ipc}));
        return;
    }
    QCOMPARE(readFile(ipc), QByteArray("old ipc"));
    QCOMPARE(modeOf(ipc), mode_t(0640));
    QCOMPARE(readFile(data), QByteArray("old data"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(Host::writtenFiles(), QStringList());
}

// What a killed commit leaves, as its journal names it, put right by the
// next taker of the instance's lock: finished when it had recorded that all
// files were in place, else rolled back; an old copy that is still the
// target itself (killed before the rename) goes too; a line cut short by the
// kill is not read.
void tst_AtomicWrite::stoppedCommitPutRight_data()
{
    QTest::addColumn<QByteArray>("journal"); // {dir} for the directory
    QTest::addColumn<QByteArray>("ipc");     // a.ipc afterwards
    QTest::addColumn<QByteArray>("module");  // a.v afterwards ("" : gone)
    const QByteArray head = "RSDP-JOURNAL 1\n"
                            "temp {dir}/a.ipc.T1\nfile {dir}/a.ipc {dir}/a.ipc.H1\n"
                            "temp {dir}/a.v.T2\nfile {dir}/a.v -\n";
    QTest::newRow("all replaced, committed") << head + "commit\n" << QByteArray("new ipc")
                                             << QByteArray("new v");
    QTest::newRow("all replaced, not committed") << head << QByteArray("old ipc") << QByteArray();
    QTest::newRow("commit cut short") << head + "comm" << QByteArray("old ipc") << QByteArray();
}

void tst_AtomicWrite::stoppedCommitPutRight()
{
    QFETCH(QByteArray, journal);
    QFETCH(QByteArray, ipc);
    QFETCH(QByteArray, module);
    QTemporaryDir dir;
    const QString d = QFileInfo(dir.path()).canonicalFilePath();
    // The run had replaced a.ipc (its old content under a.ipc.H1) and made a.v;
    // a.mod's old copy is a second name of a.mod itself, left by a kill before its rename.
    QVERIFY(writeFile(d + "/a.ipc.H1", "old ipc"));
    QVERIFY(writeFile(d + "/a.ipc", "new ipc"));
    QVERIFY(writeFile(d + "/a.v", "new v"));
    QVERIFY(writeFile(d + "/a.v.T2", "half"));
    QVERIFY(writeFile(d + "/a.mod", "old mod"));
    QVERIFY(::link(QFile::encodeName(d + "/a.mod").constData(),
                   QFile::encodeName(d + "/a.mod.H3").constData()) == 0);
    journal.replace("{dir}", QFile::encodeName(d));
    const QByteArray modRecord = "file " + QFile::encodeName(d + "/a.mod") + ' '
                                 + QFile::encodeName(d + "/a.mod.H3") + '\n';
    journal.insert(journal.indexOf("temp " + QFile::encodeName(d + "/a.v.T2")), modRecord);
    QVERIFY(writeFile(d + "/a.ipc.journal", journal));
    {
        Host::InstanceLock lock(d + "/a.ipc");
        QCOMPARE(lock.take(), QString());
    }
    QCOMPARE(readFile(d + "/a.ipc"), ipc);
    QCOMPARE(readFile(d + "/a.mod"), QByteArray("old mod"));
    QCOMPARE(readFile(d + "/a.v", ""), module);
    QStringList expected{"a.ipc", "a.mod"};
    if (!module.isEmpty())
        expected << "a.v";
    QCOMPARE(entries(d), expected);
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(tst_AtomicWrite)
#include "tst_atomicwrite.moc"
