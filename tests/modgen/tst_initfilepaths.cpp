// KvModGenProxy on a mod file or an initialization file that is not a
// readable regular file: each is refused with what it is, and nothing is
// generated. Opening a FIFO does not block, a read error is never taken for
// the end of the file, and a file past 2 GiB is read, not taken as empty.

#include "hdlfixture.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Both ports are 16 words of 8 bits and the init file belongs to port A, so the refusals come from
// the file given, not from its fit to the memory. The name is also the stem of the output file
// that refusesInitFile() looks for.
const SimConfig kConfig{"paths_ram", 16, 8, 16, 8, false, false, SimConfig::Init::PortA};

// Puts a UNIX-domain socket at `path`; false when the system refuses.
bool makeSocket(const QString& path, int& fd)
{
    const QByteArray name = QFile::encodeName(path);
    // Value-initialized to zeros, because the copy below brings no terminator: the byte after the
    // path must already be NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // With ">=" one byte of sun_path stays free for the NUL. The temporary directory's path counts
    // too, so a long one ends here, with `fd` untouched.
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    // `fd` is set before bind() is tried, so a socket that could not be bound is still handed to
    // the caller, who has to close it. The entry in the file system comes from bind().
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A file of `head`, a hole, and `tail` ending past 2 GiB; an empty string
// when the file system refuses sparse files that large.
QString makeSparseFile(const QString& path, const QByteArray& head, const QByteArray& tail)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return {};
    // The cast comes before the shift, since 1 << 31 does not fit a 32-bit int. The offset is
    // 2147483648 + 4096 = 2147487744; with the 3-byte tail "ff\n" the file is 2147487747 bytes
    // long, more than a signed 32-bit size can hold.
    const off_t end = (off_t(1) << 31) + 4096;
    // The chain stops at the first step that fails or writes short. ftruncate() extends the file
    // without writing data, so the gap between `head` and `tail` reads as zero bytes and takes
    // hardly any disk space where sparse files are supported.
    const bool made =
        ::write(fd, head.constData(), std::size_t(head.size())) == head.size()
        && ::ftruncate(fd, end) == 0
        && ::pwrite(fd, tail.constData(), std::size_t(tail.size()), end) == tail.size();
    ::close(fd);
    if (!made)
        QFile::remove(path);
    return made ? path : QString();
}

// Collects the text of the host messages while it lives, then puts the former sink back. The sink
// holds `this`, so an instance must stay where it was built. `messages` is declared before
// `previous` so that the list exists by the time the sink is installed.
struct Capture {
    Capture()
        : previous(
            Host::setMessageSink([this](Host::Severity, const QString& text) { messages << text; }))
    {
    }
    ~Capture() { Host::setMessageSink(previous); }
    QStringList messages;
    Host::MessageSink previous;
};

} // namespace

// Qt Test calls init() and cleanup() around each data row. A row names a kind of file; prepare()
// makes it, and the test then expects one exact refusal for its path.
class TestInitFilePaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusesInitFile_data();
    void refusesInitFile();
    void refusesModFile_data();
    void refusesModFile();

private:
    QString prepare(const QString& kind, const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir; // a new one for each row
    // -1 when no socket is open; set through makeSocket() and closed in cleanup().
    int m_socket = -1;
};

void TestInitFilePaths::init()
{
    // Several rows use the same name, such as boot.mi for a directory and for a socket, so each
    // row needs an empty directory.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestInitFilePaths::cleanup()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // Back to -1, or the cleanup of a later row would close a descriptor number that may by then
    // belong to something else.
    m_socket = -1;
    m_dir.reset();
}

// Makes a `kind` of file at `path`; the path to give the generator, or an
// empty string after QSKIP.
QString TestInitFilePaths::prepare(const QString& kind, const QString& path)
{
    // The result has three forms: a path to test, an empty string when a step failed, or "skip: "
    // and a reason. QSKIP returns from the function it stands in, so the test functions have to
    // look for the prefix themselves.
    const QByteArray name = QFile::encodeName(path);
    if (kind == "missing")
        return path;
    if (kind == "directory")
        return QDir().mkpath(path) ? path : QString();
    // Nothing opens the other end, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    if (kind == "FIFO")
        return ::mkfifo(name.constData(), 0600) == 0 ? path : QString();
    // A device that exists already, so `path` is not used. Reading it gives an end of file at
    // once, which without a check of the file type would look like an empty file.
    if (kind == "character device")
        return QStringLiteral("/dev/null");
    if (kind == "socket") {
        if (!makeSocket(path, m_socket))
            return QStringLiteral("skip: no UNIX-domain socket here");
        return path;
    }
    // The target is relative to the link's own directory, which is new and holds no "nowhere".
    if (kind == "dangling link")
        return ::symlink("nowhere", name.constData()) == 0 ? path : QString();
    // The FIFO gets a name of its own beside the link. The expected message speaks of a FIFO, so
    // the type has to be taken from the link's target, not from the link.
    if (kind == "link to a FIFO") {
        const QByteArray fifo = QFile::encodeName(path + QLatin1String(".fifo"));
        return ::mkfifo(fifo.constData(), 0600) == 0
                       && ::symlink(fifo.constData(), name.constData()) == 0
                   ? path
                   : QString();
    }
    if (kind == "unreadable") {
        // Permission bits do not stop root from reading, so the open would succeed and "Permission
        // denied" would not come.
        if (::geteuid() == 0)
            return QStringLiteral("skip: root reads any file");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("1\n") != 2)
            return {};
        file.close();
        // Write permission alone is left, so opening for reading fails. Removing the file later
        // depends on the directory's permissions, not on these.
        return file.setPermissions(QFileDevice::WriteOwner) ? path : QString();
    }
    if (kind == "read error") {
        // Reading this process's memory from address 0 fails with EIO.
        const int fd = ::open("/proc/self/mem", O_RDONLY);
        if (fd < 0)
            return QStringLiteral("skip: /proc/self/mem cannot be opened here");
        char byte = 0;
        // errno is looked at right after read(), before close() can change it. The probe is valid
        // for the generator too, as it runs in this same process and so opens the same memory.
        const bool fails = ::read(fd, &byte, 1) < 0 && errno == EIO;
        ::close(fd);
        return fails ? QStringLiteral("/proc/self/mem")
                     : QStringLiteral("skip: reading /proc/self/mem does not fail here");
    }
    if (kind == "sparse .mi past 2 GiB" || kind == "sparse .mem past 2 GiB") {
        const bool mi = kind.contains(QLatin1String(".mi"));
        const QString made = makeSparseFile(path, mi ? "#format=hex\n3a\n" : "3a ff\n", "ff\n");
        return made.isEmpty() ? QStringLiteral("skip: the file system refuses a sparse 2 GiB file")
                              : made;
    }
    // A kind that is not known here ends as "the file could not be made", so a mistyped row fails
    // rather than passes.
    return {};
}

void TestInitFilePaths::refusesInitFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");    // in the temporary directory
    QTest::addColumn<QString>("message"); // after "the initialization file <path> "
    QTest::newRow("missing") << "missing"
                             << "boot.mi"
                             << "does not exist";
    QTest::newRow("directory") << "directory"
                               << "boot.mi"
                               << "is a directory, not a regular file";
    QTest::newRow("FIFO") << "FIFO"
                          << "boot.mem"
                          << "is a FIFO, not a regular file";
    // The name is empty where prepare() returns a fixed system path and ignores the one it is
    // given.
    QTest::newRow("character device") << "character device"
                                      << ""
                                      << "is a character device, not a regular file";
    QTest::newRow("socket") << "socket"
                            << "boot.mi"
                            << "is a socket, not a regular file";
    QTest::newRow("dangling link") << "dangling link"
                                   << "boot.mi"
                                   << "is a symbolic link to a file that does not exist";
    QTest::newRow("link to a FIFO") << "link to a FIFO"
                                    << "boot.coe"
                                    << "is a FIFO, not a regular file";
    QTest::newRow("unreadable") << "unreadable"
                                << "boot.mi"
                                << "cannot be opened: Permission denied";
    // A message that begins with ":" follows the path directly, as "<path>:1: ...". The others
    // follow "the initialization file <path> ".
    QTest::newRow("read error") << "read error"
                                << ""
                                << ":1: the file could not be read on from here: "
                                   "Input/output error";
    QTest::newRow("sparse .mi past 2 GiB")
        << "sparse .mi past 2 GiB"
        << "big.mi"
        << ":3: the line is longer than 1048576 bytes: this is not a memory initialization file";
    QTest::newRow("sparse .mem past 2 GiB")
        << "sparse .mem past 2 GiB"
        << "big.mem"
        << ":2: the byte \\x00 is not text: this is not a Verilog memory file";
}

void TestInitFilePaths::refusesInitFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString dir = m_dir->path() + QLatin1Char('/');
    const QString path = prepare(kind, dir + name);
    // Tested before the check for an empty path; mid(6) drops the six characters of "skip: " and
    // leaves the reason.
    if (path.startsWith(QLatin1String("skip: ")))
        QSKIP(qPrintable(path.mid(6)));
    QVERIFY2(!path.isEmpty(), "the file could not be made");
    // generate() returns an empty string on success, so a file that is wrongly accepted fails the
    // check of the result code below.
    const QString failure = HdlFixture::generate(kConfig, true, dir, path);
    QVERIFY2(failure.startsWith(
                 QStringLiteral("startModGen gave %1:").arg(int(KvModGenProxy::InitFileInvalid))),
             qPrintable(failure));
    const QString expected =
        message.startsWith(QLatin1Char(':'))
            ? path + message
            : QStringLiteral("the initialization file %1 %2").arg(path, message);
    // A substring is enough here, because `failure` also holds the result code and possibly more
    // messages.
    QVERIFY2(failure.contains(expected),
             qPrintable(QStringLiteral("expected \"%1\" in:\n%2").arg(expected, failure)));
    // The name must follow kConfig.name; with another one this check would look for a file that no
    // run writes, and so could not fail.
    QVERIFY(!QFile::exists(dir + QLatin1String("paths_ram.v")));
}

void TestInitFilePaths::refusesModFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // after "<path>: cannot read the mod file: "
    QTest::newRow("missing") << "missing"
                             << "it does not exist";
    QTest::newRow("directory") << "directory"
                               << "it is a directory, not a regular file";
    QTest::newRow("FIFO") << "FIFO"
                          << "it is a FIFO, not a regular file";
    QTest::newRow("character device") << "character device"
                                      << "it is a character device, not a regular file";
    // Here the system's reason stands alone, without a line number and without the "it is" of the
    // other rows.
    QTest::newRow("read error") << "read error"
                                << "Input/output error";
}

void TestInitFilePaths::refusesModFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = prepare(kind, m_dir->filePath(QStringLiteral("ram.mod")));
    if (path.startsWith(QLatin1String("skip: ")))
        QSKIP(qPrintable(path.mid(6)));
    QVERIFY2(!path.isEmpty(), "the file could not be made");
    // Must be in place before startModGen() runs. It also restores the former sink when a failed
    // check returns early.
    Capture capture;
    QCOMPARE(KvModGenProxy().startModGen(path, IPCore::Verilog, false),
             int(KvModGenProxy::ModFileUnreadable));
    const QString expected = path + QLatin1String(": cannot read the mod file: ") + message;
    // contains() on a string list compares whole entries, so one message must equal the expected
    // text exactly, unlike the substring search in refusesInitFile().
    QVERIFY2(capture.messages.contains(expected),
             qPrintable(QStringLiteral("expected \"%1\" in:\n%2")
                            .arg(expected, capture.messages.join(QLatin1Char('\n')))));
}

// Runs without a GUI application, so no display is needed. The .moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestInitFilePaths)
#include "tst_initfilepaths.moc"
