// ipgen regenerate when writes fail. Each call that a regeneration makes on
// the instance's files (write, sync, close, rename, link, ...) is made to fail
// in turn, through the fault injector preloaded into ipgen; then the file
// size limit (ulimit -f), and, where this process may mount one, a small
// tmpfs filled to several levels. After each run either the exit status is 0
// and every file holds its complete new content, or the status is non-zero,
// standard error names the file and the system's reason, and every file is
// as it was; no temporary file is left behind.

#include "ipgenprocess.h"
#include "testfiles.h"
#include "largeinstance.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {



// The files name their directory (the mod file's -path): kept with a
// placeholder, and filled in for the directory at hand.
QByteArray withPlaceholder(QByteArray content, const QString& dir)
{
    return content.replace(QFile::encodeName(dir), "{dir}");
}

QByteArray inDirectory(QByteArray content, const QString& dir)
{
    return content.replace("{dir}", QFile::encodeName(dir));
}

// Whether `path` is the output `target` or its temporary file (the target's
// name, a dot and six more characters), not another file whose name begins
// like it ("inst.v" and "inst.v.memh").
bool isFileOf(const QString& path, const QString& target)
{
    return path == target
           || (path.startsWith(target + QLatin1Char('.')) && path.size() == target.size() + 7);
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// ipgen with a limit on the size of the files it writes.
// ipgen with a limit on the size of the files it writes, or with a standard
// output of our choosing.
class LimitedProcess : public QProcess
{
public:
    rlim_t fileSizeLimit = RLIM_INFINITY;
    int standardOutput = -1; // a descriptor to put in place of the pipe

protected:
    void setupChildProcess() override
    {
        if (standardOutput >= 0)
            ::dup2(standardOutput, STDOUT_FILENO);
        if (fileSizeLimit == RLIM_INFINITY)
            return;
        const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
};

// An instance: its input files, and each output before and after a
// regeneration that changes every one of them.
struct Instance {
    QString ipc;                    // the instance file's name
    QStringList outputs;            // in the order they are written
    QMap<QString, QByteArray> inputs; // besides the instance file
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    QStringList unchanged;          // outputs that the new settings leave as they were
};

// One injected fault: the calls it counts, which of them fails, and how.
struct Injection {
    QString calls = QStringLiteral("all");
    int nth = 0;          // 0: count only
    QByteArray error;     // an errno name
    QString log;          // the injector's log of the counted calls
    QString path;         // the files whose calls count; empty: those of the instance's directory
};

struct Call {
    QString name;
    QString path;
    bool failed = false;
};

QVector<Call> readLog(const QString& path)
{
    QVector<Call> calls;
    for (const QByteArray& line : readFile(path, "<missing>").split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3)
            continue;
        Call call;
        call.name = QString::fromLatin1(words.at(1));
        call.failed = line.contains(" FAILED ");
        QByteArray rest = line.mid(words.at(0).size() + words.at(1).size() + 2);
        if (call.failed)
            rest.truncate(rest.lastIndexOf(" FAILED "));
        call.path = QFile::decodeName(rest);
        calls.append(call);
    }
    return calls;
}

const QList<QPair<QByteArray, int>> kErrors = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EFBIG", EFBIG}, {"EACCES", EACCES}, {"EDQUOT", EDQUOT}};

} // namespace

class tst_WriteFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCallFails_data();
    void everyCallFails();
    void fileSizeLimit();
    void fullFileSystem_data();
    void fullFileSystem();
    void standardOutputFails_data();
    void standardOutputFails();
    void projectFileFails();

private:
    IpgenRun regenerate(const Instance& instance, const QString& dir, const Injection& fault,
                        rlim_t fileSizeLimit = RLIM_INFINITY, int standardOutput = -1,
                        const QStringList& options = {}) const;
    void putBack(const Instance& instance, const QString& dir) const;
    // The checks after a run that may have failed with `error`; `failedPath`
    // is the file of the call that failed, if known.
    void checkOutcome(const Instance& instance, const QString& dir, const IpgenRun& run,
                      int error, const QString& failedPath) const;
    Instance makeSmall();
    Instance makeLarge();

    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QMap<QString, Instance> m_instances;
};

IpgenRun tst_WriteFaults::regenerate(const Instance& instance, const QString& dir,
                                     const Injection& fault, rlim_t fileSizeLimit,
                                     int standardOutput, const QStringList& options) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    if (!fault.log.isEmpty() || fault.nth > 0) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RSDP_FAULT_LIBRARY));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("RSDP_FAULT_CALLS"), fault.calls);
        env.insert(QStringLiteral("RSDP_FAULT_PATH"),
                   fault.path.isEmpty() ? dir + QStringLiteral("/*") : fault.path);
        env.insert(QStringLiteral("RSDP_FAULT_NTH"), QString::number(fault.nth));
        env.insert(QStringLiteral("RSDP_FAULT_ERRNO"), QString::fromLatin1(fault.error));
        env.insert(QStringLiteral("RSDP_FAULT_LOG"), fault.log);
    }
    LimitedProcess p;
    p.fileSizeLimit = fileSizeLimit;
    p.standardOutput = standardOutput;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(IPGEN_EXE), options + QStringList{QStringLiteral("regenerate"),
                                                             QStringLiteral("--force"),
                                                             QDir(dir).filePath(instance.ipc)});
    IpgenRun run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        run.crashed = true;
    }
    run.crashed = run.crashed || p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

void tst_WriteFaults::putBack(const Instance& instance, const QString& dir) const
{
    QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY(d.remove(name));
    for (auto it = instance.inputs.begin(); it != instance.inputs.end(); ++it)
        QVERIFY(writeFile(d.filePath(it.key()), it.value()));
    for (auto it = instance.before.begin(); it != instance.before.end(); ++it)
        QVERIFY(writeFile(d.filePath(it.key()), inDirectory(it.value(), dir)));
}

void tst_WriteFaults::checkOutcome(const Instance& instance, const QString& dir,
                                   const IpgenRun& run, int error, const QString& failedPath) const
{
    const QDir d(dir);
    QVERIFY2(!run.crashed, describe(run).constData());
    // The output that the failed call was writing: itself or its temporary.
    QString failedOutput;
    for (const QString& name : instance.outputs) {
        const QString path = d.filePath(name);
        if (isFileOf(failedPath, path))
            failedOutput = name;
    }
    for (const QString& name : instance.outputs) {
        const QByteArray content = readFile(d.filePath(name), "<missing>");
        const bool isNew = content == inDirectory(instance.after.value(name), dir);
        const bool isOld = content == inDirectory(instance.before.value(name), dir);
        QVERIFY2(isNew || isOld, qPrintable(QStringLiteral("%1 is neither old nor new (%2 bytes)\n%3")
                                                .arg(name).arg(content.size())
                                                .arg(QString::fromLocal8Bit(describe(run)))));
        if (run.exitCode == 0)
            QVERIFY2(isNew, qPrintable(QStringLiteral("exit 0, but %1 is the old file\n%2")
                                           .arg(name, QString::fromLocal8Bit(describe(run)))));
        else
            QVERIFY2(isOld, qPrintable(QStringLiteral("the run failed but %1 was replaced\n%2")
                                           .arg(name, QString::fromLocal8Bit(describe(run)))));
    }
    if (run.exitCode != 0) {
        QVERIFY2(run.err.contains(reason(error)), describe(run).constData());
        if (!failedOutput.isEmpty())
            QVERIFY2(run.err.contains(d.filePath(failedOutput)), describe(run).constData());
        else if (failedPath.isEmpty())
            QVERIFY2(std::any_of(instance.outputs.begin(), instance.outputs.end(),
                                 [&](const QString& name) {
                                     return run.err.contains(d.filePath(name));
                                 }),
                     describe(run).constData());
    }
    // Nothing but the instance's files.
    QStringList expected = instance.outputs + instance.inputs.keys();
    expected.sort();
    QCOMPARE(d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
}

Instance tst_WriteFaults::makeSmall()
{
    Instance in;
    in.ipc = QStringLiteral("rsdp_typical.ipc");
    in.outputs = QStringList{in.ipc,
                             "rsdp_typical.mod",
                             "rsdp_typical.v",
                             "rsdp_typical_tmp.v",
                             "rsdp_typical.f",
                             "rsdp_typical.core",
                             "rsdp_typical.html"};
    in.unchanged = QStringList{"rsdp_typical.f"}; // the same module's name
    QFile example(QStringLiteral(RSDP_SOURCE_DIR "/examples/rsdp_typical/rsdp_typical.ipc"));
    if (!example.open(QIODevice::ReadOnly))
        return in;
    const QByteArray text = example.readAll();
    // The old files: another configuration. The instance file is then edited
    // by hand into the example's.
    QByteArray old = text;
    old.replace("DEPTH_B=256", "DEPTH_B=512").replace("WIDTH_B=32", "WIDTH_B=16")
        .replace("READ=1", "READ=0");
    in.before.insert(in.ipc, old);
    in.after.insert(in.ipc, text);
    return in;
}

Instance tst_WriteFaults::makeLarge()
{
    Instance in;
    in.ipc = QStringLiteral("inst.ipc");
    in.outputs = QStringList{in.ipc,   "inst.mod",  "inst.v",   "inst_tmp.v", "inst.v.memh",
                             "inst.f", "inst.core", "inst.html"};
    in.unchanged = QStringList{"inst.f"};
    in.inputs.insert(QStringLiteral("inst.mi"), LargeInstance::initFile(1));
    in.before.insert(in.ipc, LargeInstance::instanceFile(false, false));
    in.after.insert(in.ipc, LargeInstance::instanceFile(true, false));
    return in;
}

void tst_WriteFaults::initTestCase()
{
    QVERIFY(m_work.isValid() && m_config.isValid());
    for (Instance in : {makeSmall(), makeLarge()}) {
        const QString dir = m_work.filePath(QStringLiteral("reference-") + in.ipc);
        QVERIFY(QDir().mkpath(dir));
        // The old files, generated.
        putBack(in, dir);
        IpgenRun run = regenerate(in, dir, Injection());
        QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run).constData());
        for (const QString& name : in.outputs.mid(1))
            in.before.insert(name, withPlaceholder(readFile(QDir(dir).filePath(name), "<missing>"), dir));
        // The instance file as edited by hand, other words: the new files.
        if (in.inputs.contains(QStringLiteral("inst.mi"))) {
            in.before.insert(in.ipc, LargeInstance::instanceFile(true, true));
            in.inputs.insert(QStringLiteral("inst.mi"), LargeInstance::initFile(2));
        } else {
            in.before.insert(in.ipc, "; edited by hand\n" + in.after.value(in.ipc));
        }
        putBack(in, dir);
        run = regenerate(in, dir, Injection());
        QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run).constData());
        // The instance file comes out as the example or QSettings have it.
        QCOMPARE(readFile(QDir(dir).filePath(in.ipc), "<missing>"), in.after.value(in.ipc));
        for (const QString& name : in.outputs.mid(1)) {
            in.after.insert(name, withPlaceholder(readFile(QDir(dir).filePath(name), "<missing>"), dir));
            QVERIFY2((in.after.value(name) != in.before.value(name)) != in.unchanged.contains(name),
                     qPrintable(name));
        }
        m_instances.insert(in.ipc, in);
    }
}

void tst_WriteFaults::everyCallFails_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("call");

    // The calls of a regeneration, counted by a run that fails none.
    for (const QString& name : m_instances.keys()) {
        const Instance& in = m_instances[name];
        const QString dir = m_work.filePath(QStringLiteral("count-") + name);
        QVERIFY(QDir().mkpath(dir));
        putBack(in, dir);
        Injection counting;
        counting.log = m_work.filePath(QStringLiteral("count-") + name + QStringLiteral(".log"));
        const IpgenRun run = regenerate(in, dir, counting);
        QVERIFY2(run.exitCode == 0, describe(run).constData());
        checkOutcome(in, dir, run, 0, QString());
        const QVector<Call> calls = readLog(counting.log);
        // Each output is written, synced, closed and renamed into place.
        for (const QString& output : in.outputs)
            for (const char* kind : {"write", "fdatasync", "close", "rename"})
                QVERIFY2(std::any_of(calls.begin(), calls.end(),
                                     [&](const Call& c) {
                                         return c.name == QLatin1String(kind)
                                                && isFileOf(c.path, QDir(dir).filePath(output));
                                     }),
                         qPrintable(QStringLiteral("no %1 of %2").arg(kind, output)));
        // One sync for each file written, the instance file's included.
        for (const QString& output : in.outputs)
            QCOMPARE(std::count_if(calls.begin(), calls.end(),
                                   [&](const Call& c) {
                                       return (c.name == QLatin1String("fdatasync")
                                               || c.name == QLatin1String("fsync"))
                                              && isFileOf(c.path, QDir(dir).filePath(output));
                                   }),
                     qsizetype(1));
        for (int i = 0; i < calls.size(); ++i)
            QTest::addRow("%s, call %d: %s %s", qPrintable(name), i + 1,
                          qPrintable(calls.at(i).name),
                          qPrintable(QFileInfo(calls.at(i).path).fileName()))
                << name << i + 1 << calls.at(i).name;
    }
}

void tst_WriteFaults::everyCallFails()
{
    QFETCH(QString, instance);
    QFETCH(int, nth);
    QFETCH(QString, call);
    const Instance& in = m_instances[instance];
    const QString dir = m_work.filePath(QStringLiteral("fault-") + instance);
    QVERIFY(QDir().mkpath(dir));
    putBack(in, dir);
    Injection fault;
    fault.nth = nth;
    fault.error = kErrors.at(nth % kErrors.size()).first;
    fault.log = m_work.filePath(QStringLiteral("fault-") + instance + QStringLiteral(".log"));
    QFile::remove(fault.log);
    const IpgenRun run = regenerate(in, dir, fault);
    // The call that failed, as the injector saw it: the same as counted.
    QString failedPath;
    for (const Call& c : readLog(fault.log))
        if (c.failed) {
            QCOMPARE(c.name, call);
            failedPath = c.path;
        }
    QVERIFY2(!failedPath.isEmpty(), "no call failed");
    // A failed write, sync or close of a temporary file, or a failed rename or
    // link, is a failed run; a failed close of a file that was read is not.
    const QString failedName = QFileInfo(failedPath).fileName();
    // Nor is a failed close of the commit's journal or of a lock file: each
    // of their records was synced, and checked, before.
    const bool bookkeeping = call == QLatin1String("close")
                             && (failedName.endsWith(QLatin1String(".journal"))
                                 || failedPath.endsWith(QLatin1String(" (deleted)")));
    const bool written = (!in.outputs.contains(failedName) && !in.inputs.contains(failedName)
                          && !bookkeeping)
                         || call == QLatin1String("rename") || call == QLatin1String("link");
    if (written)
        QVERIFY2(run.exitCode != 0, describe(run).constData());
    checkOutcome(in, dir, run, kErrors.at(nth % kErrors.size()).second, failedPath);
}

void tst_WriteFaults::fileSizeLimit()
{
    const Instance& in = m_instances[QStringLiteral("inst.ipc")];
    const rlim_t limit = 64 * 1024;
    // Only the data file is beyond the limit.
    QVERIFY(rlim_t(in.after.value("inst.v.memh").size()) > limit);
    for (const QString& name : in.outputs)
        if (name != QLatin1String("inst.v.memh"))
            QVERIFY2(rlim_t(in.after.value(name).size()) < limit, qPrintable(name));
    const QString dir = m_work.filePath(QStringLiteral("ulimit"));
    QVERIFY(QDir().mkpath(dir));
    putBack(in, dir);
    const IpgenRun run = regenerate(in, dir, Injection(), limit);
    QVERIFY2(run.exitCode != 0, describe(run).constData());
    checkOutcome(in, dir, run, EFBIG, QDir(dir).filePath(QStringLiteral("inst.v.memh")));
    // The module and template, written before it, are not replaced either.
    for (const char* name : {"inst.v", "inst_tmp.v"})
        QCOMPARE(readFile(QDir(dir).filePath(name), "<missing>"), inDirectory(in.before.value(name), dir));
}

void tst_WriteFaults::fullFileSystem_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<qint64>("freeBytes"); // -1: room for all
    for (const QString& name : m_instances.keys()) {
        const Instance& in = m_instances[name];
        qint64 newBytes = 0;
        for (const QByteArray& content : in.after)
            newBytes += content.size();
        for (const qint64 free : {qint64(0), qint64(4096), qint64(16384),
                                  qint64(in.after.value(in.ipc).size()) + 8192, newBytes / 2,
                                  newBytes - 4096, qint64(-1)})
            QTest::addRow("%s, %lld bytes free", qPrintable(name), free) << name << free;
    }
}

void tst_WriteFaults::fullFileSystem()
{
    QFETCH(QString, instance);
    QFETCH(qint64, freeBytes);
    if (geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    const Instance& in = m_instances[instance];
    qint64 bytes = 0;
    for (const auto* files : {&in.after, &in.before, &in.inputs})
        for (const QByteArray& content : *files)
            bytes += content.size();
    const QString mountPoint = m_work.filePath(QStringLiteral("tmpfs"));
    QVERIFY(QDir().mkpath(mountPoint));
    const QByteArray encoded = QFile::encodeName(mountPoint);
    const QByteArray options = "size=" + QByteArray::number(bytes * 2 + (1 << 20)) + ",mode=0700";
    if (::mount("rsdp-test", encoded.constData(), "tmpfs", 0, options.constData()) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: %1").arg(reason(errno))));
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{encoded};

    const QString dir = mountPoint + QStringLiteral("/instance");
    QVERIFY(QDir().mkpath(dir));
    putBack(in, dir);
    if (freeBytes >= 0) {
        // A file beside the instance's directory takes all but `freeBytes`.
        struct statvfs fs;
        QVERIFY(::statvfs(encoded.constData(), &fs) == 0);
        const qint64 available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        QVERIFY(available > freeBytes);
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1 << 16, 'f');
        for (qint64 left = available - freeBytes; left > 0;) {
            const qint64 n = filler.write(block.constData(), qMin<qint64>(left, block.size()));
            if (n <= 0)
                break;
            left -= n;
        }
    }
    const IpgenRun run = regenerate(in, dir, Injection());
    if (freeBytes == 0)
        QVERIFY2(run.exitCode != 0, describe(run).constData());
    if (freeBytes < 0)
        QVERIFY2(run.exitCode == 0, describe(run).constData());
    checkOutcome(in, dir, run, ENOSPC, QString());
}

void tst_WriteFaults::standardOutputFails_data()
{
    QTest::addColumn<bool>("brokenPipe");
    QTest::newRow("reader gone (ipgen ... | head -1)") << true;
    QTest::newRow("device full") << false;
}

// Standard output that cannot be written stops nothing: the instance is
// regenerated and the project updated, and no signal kills the run.
void tst_WriteFaults::standardOutputFails()
{
    QFETCH(bool, brokenPipe);
    const Instance& in = m_instances[QStringLiteral("rsdp_typical.ipc")];
    const QString dir = m_work.filePath(QStringLiteral("stdout"));
    QVERIFY(QDir().mkpath(dir));
    putBack(in, dir);
    const QString project = m_work.filePath(QStringLiteral("stdout.rsdpproj"));
    QVERIFY(writeFile(project, "{\"name\": \"p\", \"files\": []}\n"));
    int ends[2] = {-1, -1};
    if (brokenPipe) {
        QVERIFY(::pipe(ends) == 0);
        ::close(ends[0]); // no reader
    } else {
        ends[1] = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (ends[1] < 0)
            QSKIP("this system has no /dev/full");
    }
    const IpgenRun run =
        regenerate(in, dir, Injection(), RLIM_INFINITY, ends[1], {"--project", project});
    ::close(ends[1]);
    QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run).constData());
    checkOutcome(in, dir, run, 0, QString());
    QVERIFY2(readFile(project, "<missing>").contains("rsdp_typical.v"), readFile(project, "<missing>").constData());
}

// The project file is the last the confirmation writes: when it cannot be
// written, the run names it with the reason and fails, and puts back every
// file it wrote before: the instance's and the project's are as they were.
void tst_WriteFaults::projectFileFails()
{
    const Instance& in = m_instances[QStringLiteral("rsdp_typical.ipc")];
    const QString dir = m_work.filePath(QStringLiteral("project"));
    QVERIFY(QDir().mkpath(dir));
    putBack(in, dir);
    const QString project = m_work.filePath(QStringLiteral("project.rsdpproj"));
    const QByteArray before = "{\"name\": \"p\", \"files\": []}\n";
    QVERIFY(writeFile(project, before));
    Injection fault;
    fault.calls = QStringLiteral("write");
    fault.nth = 1;
    fault.error = "ENOSPC";
    fault.path = project + QStringLiteral("*");
    QMap<QString, QByteArray> files;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(d.filePath(name)));
    const IpgenRun run =
        regenerate(in, dir, fault, RLIM_INFINITY, -1, {QStringLiteral("--project"), project});
    QVERIFY2(run.exitCode == 1 && !run.crashed, describe(run).constData());
    QVERIFY2(run.err.contains(project) && run.err.contains("No space left on device"),
             describe(run).constData());
    QVERIFY2(run.err.contains("nothing was changed"), describe(run).constData());
    QCOMPARE(readFile(project, "<missing>"), before);
    QMap<QString, QByteArray> after;
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden))
        after.insert(name, readFile(d.filePath(name)));
    QCOMPARE(after.keys(), files.keys());
    QVERIFY(after == files);
}

QTEST_GUILESS_MAIN(tst_WriteFaults)
#include "tst_writefaults.moc"
