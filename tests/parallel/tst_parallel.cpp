// Many ipgen processes at once against one project file: no entry is lost,
// every run succeeds, and the project's lock is taken over from a killed
// holder, waited for while its holder lives, and reported with the holder's
// process id when it is not freed in time. Every wait is on a process or a
// file, never on a clock.
#include "ipgenprocess.h"
#include "messagelog.h"

#include "core/projectmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QtTest>

#include <memory>
#include <csignal>
#include <vector>

namespace {

const char kDevice[] = "MX40-CS256-C6";
constexpr int kProcesses = 64;

// The whole run of a process, however long it takes.
IpgenRun finishWhenDone(QProcess& p)
{
    IpgenRun run;
    p.waitForFinished(-1);
    run.crashed = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.outBytes = p.readAllStandardOutput();
    run.out = QString::fromLocal8Bit(run.outBytes);
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// Starts every command at once, then waits for each; their runs in order.
QList<IpgenRun> runAll(const QList<QStringList>& commands, const QString& workDir)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : commands) {
        processes.emplace_back(new QProcess);
        startIpgen(*processes.back(), args, workDir);
    }
    QList<IpgenRun> runs;
    for (auto& p : processes)
        runs << finishWhenDone(*p);
    return runs;
}

// The processes whose parent is `parent` that have not ended (zombies left out).
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: comm may hold spaces, so from its ")".
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush();
}

QByteArray readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries of a project file as written; empty with `problem` set when it
// does not parse as a project.
QStringList projectEntries(const QString& path, QString* problem)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readText(path), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *problem = QStringLiteral("%1 does not parse: %2").arg(path, error.errorString());
        return {};
    }
    QStringList entries;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("files")).toArray())
        entries << v.toString();
    return entries;
}

QStringList createArgs(int i, bool withProject)
{
    QStringList args{"create", "--dir", QStringLiteral("d%1").arg(i), "--name",
                     QStringLiteral("r%1").arg(i), "--device", kDevice,
                     "--set", QStringLiteral("DEPTH_A=%1").arg(2 << (i % 6)),
                     "--set", QStringLiteral("DEPTH_B=%1").arg(2 << (i % 6))};
    if (withProject)
        args << "--project" << "p.ipproj";
    return args;
}

// Every run exited 0; the project parses and lists d<i>/r<i>.v exactly once
// for each i below n, and nothing else.
void checkRunsAndProject(const QList<IpgenRun>& runs, const QString& project, int n)
{
    for (const IpgenRun& run : runs)
        QVERIFY2(!run.crashed && run.exitCode == 0, describe(run));
    QString problem;
    const QStringList entries = projectEntries(project, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList expected;
    for (int i = 0; i < n; ++i)
        expected << QStringLiteral("d%1/r%1.v").arg(i);
    QStringList sorted = entries;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected);  // each once: the lists are equal with duplicates counted
}

// Reads what `p` writes on standard error into `seen` until it holds `text`;
// false when the process ends first.
bool waitForError(QProcess& p, QByteArray& seen, const QByteArray& text)
{
    p.setReadChannel(QProcess::StandardError); // what waitForReadyRead() waits for
    while (!seen.contains(text)) {
        seen += p.readAllStandardError();
        if (seen.contains(text))
            break;
        if (p.state() == QProcess::NotRunning || !p.waitForReadyRead(-1)) {
            seen += p.readAllStandardError();
            return seen.contains(text);
        }
    }
    return true;
}

QMap<QString, QByteArray> filesOf(const QString& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readText(QDir(dir).filePath(name)));
    return files;
}

// A process holding the project's lock until released() or killed.
class LockHolder
{
public:
    explicit LockHolder(const QString& project)
    {
        m_process.start(QStringLiteral(LOCKHOLDER_EXE), {project + QStringLiteral(".lock")});
    }
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    // Waits until it says it holds the lock.
    bool holding()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(-1))
                return false;
        return m_process.readLine() == "locked\n";
    }
    qint64 pid() const { return m_process.processId(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(-1);  // reaped: its pid is gone, not a zombie
    }
    bool release()
    {
        m_process.write("\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(-1) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace

class tst_Parallel : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Core::ProjectManager::closeProject(); }
    void concurrentCreates();
    void concurrentRegenerates();
    void regenerateProjectOnAllCores();
    void severalInstancesReportEachFailure();
    void staleLockTakenOver();
    void liveLockWaitedFor();
    void lockNotFreedNamesHolder();
    void createMakesDirectory();
    void jobProjectsMergedOnce();
    void listedModuleNeedsNoLock();
    void lockOfReusedPidTakenOver();
    void stoppedRunLeavesNoProcess();
    void lostInstanceFileNamed();
    void concurrentCreatesMakeOneFolder();
    void emptyOldLockTakenOver();
    void ignoredHangUpKeepsRunning();
    void overlappingRegeneratesEndAsOne();
    void emptyNewLockTakenOver();
};

void tst_Parallel::concurrentCreates()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    // Half of them know the project by a symbolic link to it: one lock all the same.
    QVERIFY(QFile::link("p.ipproj", dir.filePath("link.ipproj")));
    QList<QStringList> commands;
    for (int i = 0; i < kProcesses; ++i) {
        QStringList args = createArgs(i, true);
        if (i % 2)
            args.last() = "link.ipproj";
        commands << args;
    }
    checkRunsAndProject(runAll(commands, dir.path()), project, kProcesses);
    QVERIFY(!QFileInfo::exists(project + ".lock"));
    QVERIFY(QFileInfo(dir.filePath("link.ipproj")).isSymLink());
}

void tst_Parallel::concurrentRegenerates()
{
    // The instances exist, the project lists none of them: each regenerate
    // adds its module, all at the same time.
    QTemporaryDir dir;
    QList<QStringList> creates;
    for (int i = 0; i < kProcesses; ++i)
        creates << createArgs(i, false);
    for (const IpgenRun& run : runAll(creates, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    QList<QStringList> regenerates;
    for (int i = 0; i < kProcesses; ++i)
        regenerates << QStringList{"regenerate", QStringLiteral("d%1/r%1.ipc").arg(i), "--force",
                                   "--project", "p.ipproj"};
    checkRunsAndProject(runAll(regenerates, dir.path()), project, kProcesses);
}

void tst_Parallel::regenerateProjectOnAllCores()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": [\"notes.txt\"]}\n"));
    QList<QStringList> creates;
    for (int i = 0; i < kProcesses; ++i)
        creates << createArgs(i, true);
    for (const IpgenRun& run : runAll(creates, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    const QByteArray before = readText(project);
    QFile::remove(dir.filePath("d5/r5.v"));  // an instance whose module is gone still counts

    const IpgenRun run = runIpgen({"regenerate", "--project", "p.ipproj", "--all", "--force",
                                   "--jobs", "8", "--json"},
                                  dir.path());
    QVERIFY2(run.exitCode == 0, describe(run));
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(run.outBytes, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, describe(run));
    QCOMPARE(doc.value("status").toString(), QString("ok"));
    const QJsonArray entries = doc.value("instances").toArray();
    QString problem;
    QStringList listed = projectEntries(project, &problem);
    listed.removeAll("notes.txt");
    QCOMPARE(listed.size(), kProcesses);
    QCOMPARE(entries.size(), kProcesses);
    for (int i = 0; i < kProcesses; ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        // One entry per instance, in the project's order, each its own run's document.
        const QString module = dir.filePath(listed.at(i));
        QCOMPARE(entry.value("instance").toString(),
                 module.left(module.size() - 2) + QStringLiteral(".ipc"));
        QCOMPARE(entry.value("exitCode").toInt(-1), 0);
        QVERIFY(entry.value("written").toArray().contains(module));
    }
    QVERIFY(QFileInfo::exists(dir.filePath("d5/r5.v")));
    QCOMPARE(readText(project), before);  // every module listed already: not rewritten
}

void tst_Parallel::severalInstancesReportEachFailure()
{
    QTemporaryDir dir;
    QList<QStringList> creates;
    for (int i = 0; i < 3; ++i)
        creates << createArgs(i, false);
    for (const IpgenRun& run : runAll(creates, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    // d1's file asks for ports of unequal capacity.
    QByteArray broken = readText(dir.filePath("d1/r1.ipc"));
    broken.replace("DEPTH_B=4", "DEPTH_B=8");
    QVERIFY(writeText(dir.filePath("d1/r1.ipc"), broken));
    const QByteArray brokenModule = readText(dir.filePath("d1/r1.v"));

    const IpgenRun run = runIpgen({"regenerate", "d0/r0.ipc", "d1/r1.ipc", "gone.ipc",
                                   "d2/r2.ipc", "--force", "--jobs", "2"},
                                  dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("error: 2 of 4 instances not regenerated: d1/r1.ipc, gone.ipc"),
             describe(run));
    // The others still ran to the end, each line of their reports headed by the instance.
    for (const char* good : {"d0/r0", "d2/r2"})
        QVERIFY2(run.out.contains(QStringLiteral("%1.ipc: wrote: %2.v\n")
                                      .arg(good, dir.filePath(good))),
                 describe(run));
    QVERIFY2(run.err.contains("gone.ipc: error: gone.ipc: no such file"), describe(run));
    QCOMPARE(readText(dir.filePath("d1/r1.v")), brokenModule);
    QVERIFY2(!run.err.contains("ipgen-progress"), describe(run));

    // A window's child tells its progress as lines of their own: from none
    // ended to every one, with the failed ones counted.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("IPGEN_PROGRESS_LINES", "1");
    const IpgenRun child = runIpgen({"regenerate", "d0/r0.ipc", "d1/r1.ipc", "gone.ipc",
                                     "d2/r2.ipc", "--force", "--json", "--jobs", "2"},
                                    dir.path(), env);
    QCOMPARE(child.exitCode, 1);
    QStringList progress;
    for (const QString& line : child.err.split('\n'))
        if (line.startsWith("ipgen-progress: "))
            progress << line;
    QVERIFY2(progress.size() == 5, describe(child));
    QCOMPARE(progress.first(), QStringLiteral("ipgen-progress: 0/4 0"));
    QCOMPARE(progress.last(), QStringLiteral("ipgen-progress: 4/4 2"));
}

void tst_Parallel::staleLockTakenOver()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    {
        LockHolder holder(project);
        QVERIFY(holder.holding());
        holder.kill();
    }
    QVERIFY(QFileInfo::exists(project + ".lock"));  // left behind by the killed holder
    const IpgenRun run = runIpgen(createArgs(0, true), dir.path());
    checkRunsAndProject({run}, project, 1);
    QVERIFY(!QFileInfo::exists(project + ".lock"));
}

void tst_Parallel::liveLockWaitedFor()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    LockHolder holder(project);
    QVERIFY(holder.holding());
    QProcess create;
    startIpgen(create, createArgs(0, true), dir.path());
    // It says at once that it waits, and for whom.
    QByteArray said;
    QVERIFY2(waitForError(create, said, QStringLiteral("p.ipproj: waiting for process %1 (%2")
                                            .arg(holder.pid())
                                            .arg(QStringLiteral(LOCKHOLDER_EXE))
                                            .toLocal8Bit()),
             said.constData());
    // The module is in place before the project is changed: from then on
    // the run can only be waiting for the lock.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath("d0/r0.v"))
                                 || create.state() == QProcess::NotRunning,
                             120000);
    if (create.state() == QProcess::NotRunning)
        QFAIL(describe(finishWhenDone(create)).constData());
    QCOMPARE(readText(project), QByteArray("{\"files\": []}\n"));
    QVERIFY(holder.release());
    checkRunsAndProject({finishWhenDone(create)}, project, 1);
}

void tst_Parallel::lockNotFreedNamesHolder()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": [\"a.v\"]}\n"));
    QVERIFY(Core::ProjectManager::openProject(project));
    LockHolder holder(project);
    QVERIFY(holder.holding());
    const int before = Core::ProjectManager::lockTimeout();
    Core::ProjectManager::setLockTimeout(200);
    MessageLog log;
    const bool added = Core::ProjectManager::currentProject()->addFiles({dir.filePath("b.v")});
    Core::ProjectManager::setLockTimeout(before);
    QVERIFY(!added);
    QVERIFY2(log.joined().contains(QStringLiteral("locked by process %1").arg(holder.pid())),
             qPrintable(log.joined()));
    QVERIFY2(log.joined().contains("the project was not changed"), qPrintable(log.joined()));
    QCOMPARE(readText(project), QByteArray("{\"files\": [\"a.v\"]}\n"));
    QCOMPARE(Core::ProjectManager::currentProject()->files(), QStringList{dir.filePath("a.v")});
    QVERIFY(holder.release());
    QVERIFY(Core::ProjectManager::currentProject()->addFiles({dir.filePath("b.v")}));
    QString problem;
    QCOMPARE(projectEntries(project, &problem), QStringList({"a.v", "b.v"}));
}

void tst_Parallel::createMakesDirectory()
{
    QTemporaryDir dir;
    const IpgenRun made = runIpgen({"create", "--dir", "a/b/c", "--name", "ram", "--device",
                                    kDevice},
                                   dir.path());
    QVERIFY2(made.exitCode == 0, describe(made));
    QVERIFY2(made.err.contains("made the directory " + dir.filePath("a/b/c")), describe(made));
    QVERIFY(QFileInfo::exists(dir.filePath("a/b/c/ram.v")));

    // A create that fails leaves no directory behind.
    const IpgenRun refused = runIpgen({"create", "--dir", "x/y", "--name", "ram", "--device",
                                       kDevice, "--set", "DEPTH_A=4", "--set", "DEPTH_B=8"},
                                      dir.path());
    QVERIFY2(refused.exitCode != 0, describe(refused));
    QVERIFY2(!QFileInfo::exists(dir.filePath("x")), describe(refused));

    QVERIFY(writeText(dir.filePath("plain"), "x"));
    const IpgenRun file = runIpgen({"create", "--dir", "plain", "--device", kDevice}, dir.path());
    QCOMPARE(file.exitCode, 1);
    QVERIFY2(file.err.contains("--dir plain: not a directory"), describe(file));
}

// Jobs on machines of their own each list what they made in a project of
// their own; one command at the end puts them all into the design's project.
void tst_Parallel::jobProjectsMergedOnce()
{
    QTemporaryDir dir;
    QVERIFY(writeText(dir.filePath("design.ipproj"), "{\"files\": [\"top.v\"]}\n"));
    QList<QStringList> jobs;
    for (int i = 0; i < 4; ++i) {
        const QString job = QStringLiteral("job%1.ipproj").arg(i % 2);
        QVERIFY(writeText(dir.filePath(job), "{\"files\": []}\n"));
        QStringList args = createArgs(i, false);
        jobs << (args << "--project" << job);
    }
    for (const IpgenRun& run : runAll(jobs, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    const IpgenRun merged = runIpgen({"project", "--project", "design.ipproj", "--merge",
                                      "job0.ipproj", "--merge", "job1.ipproj", "--remove",
                                      "top.v"},
                                     dir.path());
    QVERIFY2(merged.exitCode == 0, describe(merged));
    QString problem;
    QStringList entries = projectEntries(dir.filePath("design.ipproj"), &problem);
    QCOMPARE(merged.outLines(), entries);
    entries.sort();
    QCOMPARE(entries, QStringList({"d0/r0.v", "d1/r1.v", "d2/r2.v", "d3/r3.v"}));

    // A project that cannot be read changes nothing.
    const QByteArray before = readText(dir.filePath("design.ipproj"));
    const IpgenRun missing = runIpgen({"project", "--project", "design.ipproj", "--add", "x.v",
                                       "--merge", "none.ipproj"},
                                      dir.path());
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("none.ipproj: cannot open the project"), describe(missing));
    QCOMPARE(readText(dir.filePath("design.ipproj")), before);
}

// Regenerating an instance whose module the project lists already changes
// nothing in the project, so it does not wait for the project's lock (nor
// need a project directory it may write to).
void tst_Parallel::listedModuleNeedsNoLock()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": [\"a.v\"]}\n"));
    QVERIFY(Core::ProjectManager::openProject(project));
    LockHolder holder(project);
    QVERIFY(holder.holding());
    const int before = Core::ProjectManager::lockTimeout();
    Core::ProjectManager::setLockTimeout(200);
    MessageLog log;
    const bool added = Core::ProjectManager::currentProject()->addFiles({dir.filePath("a.v")});
    Core::ProjectManager::setLockTimeout(before);
    QVERIFY2(added, qPrintable(log.joined()));
    QCOMPARE(readText(project), QByteArray("{\"files\": [\"a.v\"]}\n"));
    QVERIFY(holder.release());
}

// A killed holder's process id, got by a later run of the same program: the
// lock names a live process, which started after the lock was written, so
// the lock cannot be its.
void tst_Parallel::lockOfReusedPidTakenOver()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    {
        LockHolder killed(project);
        QVERIFY(killed.holding());
        killed.kill();
    }
    const QString lockFile = project + ".lock";
    LockHolder later(dir.filePath("other.ipproj"));
    QVERIFY(later.holding());
    QList<QByteArray> lines = readText(lockFile).split('\n');
    QVERIFY(lines.size() > 2);
    lines[0] = QByteArray::number(later.pid());
    QVERIFY(writeText(lockFile, lines.join('\n')));
    QFile lock(lockFile);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    lock.close();

    QVERIFY(Core::ProjectManager::openProject(project));
    const int before = Core::ProjectManager::lockTimeout();
    Core::ProjectManager::setLockTimeout(200);
    MessageLog log;
    const bool added = Core::ProjectManager::currentProject()->addFiles({dir.filePath("a.v")});
    Core::ProjectManager::setLockTimeout(before);
    QVERIFY2(added, qPrintable(log.joined()));
    QString problem;
    QCOMPARE(projectEntries(project, &problem), QStringList{"a.v"});
    QVERIFY(!QFileInfo::exists(lockFile));
    QVERIFY(later.release());
}

// SIGTERM to a regenerate of several instances (a CI job's timeout, say)
// stops its running instances too and starts no more: nothing is left
// running on its own to change the project later, the run names what was
// not regenerated and ends by the signal.
void tst_Parallel::stoppedRunLeavesNoProcess()
{
    QTemporaryDir dir;
    QList<QStringList> creates;
    for (int i = 0; i < 4; ++i)
        creates << createArgs(i, false);
    for (const IpgenRun& run : runAll(creates, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    // Each instance's run waits for the lock to add its module.
    LockHolder holder(project);
    QVERIFY(holder.holding());
    QProcess several;
    startIpgen(several, {"regenerate", "d0/r0.ipc", "d1/r1.ipc", "d2/r2.ipc", "d3/r3.ipc",
                         "--force", "--project", "p.ipproj", "--jobs", "2"},
               dir.path());
    QVERIFY(several.waitForStarted(-1));
    QList<qint64> children;
    QTRY_VERIFY_WITH_TIMEOUT((children = childrenOf(several.processId())).size() == 2
                                 || several.state() == QProcess::NotRunning,
                             120000);
    QCOMPARE(several.state(), QProcess::Running);
    ::kill(pid_t(several.processId()), SIGTERM);
    const IpgenRun run = finishWhenDone(several);
    QList<qint64> left;
    for (qint64 pid : children)
        if (alive(pid)) {
            left << pid;
            ::kill(pid_t(pid), SIGKILL);
        }
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("still running: %1; %2")
                                            .arg(left.size())
                                            .arg(QString::fromLocal8Bit(describe(run)))));
    QVERIFY2(run.crashed && several.exitCode() == SIGTERM, describe(run));
    QVERIFY2(run.err.contains("stopped by SIGTERM") && run.err.contains("d3/r3.ipc"),
             describe(run));
    QVERIFY(holder.release());
    QCOMPARE(readText(project), QByteArray("{\"files\": []}\n"));
}

// A listed module whose instance file has gone (its mod file tells that an
// instance made it) fails the run of the project, named, while a listed file
// of the designer's own is no instance at all.
void tst_Parallel::lostInstanceFileNamed()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": [\"top.v\"]}\n"));
    QVERIFY(writeText(dir.filePath("top.v"), "module top; endmodule\n"));
    for (const IpgenRun& run : runAll({createArgs(0, true), createArgs(1, true)}, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    QVERIFY(QFile::remove(dir.filePath("d1/r1.ipc")));
    const IpgenRun run = runIpgen({"regenerate", "--project", "p.ipproj", "--all", "--force"},
                                  dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("error: 1 of 2 instances not regenerated: d1/r1.ipc"),
             describe(run));
    QVERIFY2(run.out.contains("d0/r0.ipc: wrote: "), describe(run));
}

// Creates at the same time into folders below one that does not exist yet:
// each makes what is missing, and one finding a folder another has just
// made goes on.
void tst_Parallel::concurrentCreatesMakeOneFolder()
{
    QTemporaryDir dir;
    QList<QStringList> commands;
    for (int i = 0; i < kProcesses; ++i) {
        QStringList args = createArgs(i, false);
        args[2] = QStringLiteral("ip/a/b/d%1").arg(i);
        commands << args;
    }
    for (const IpgenRun& run : runAll(commands, dir.path()))
        QVERIFY2(!run.crashed && run.exitCode == 0, describe(run));
    for (int i = 0; i < kProcesses; ++i)
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("ip/a/b/d%1/r%1.v").arg(i))));
}

// A lock file that names no process: its holder was killed after making it,
// before writing it. An hour later it is no one's.
void tst_Parallel::emptyOldLockTakenOver()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    QFile lock(project + ".lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    lock.close();
    QVERIFY(Core::ProjectManager::openProject(project));
    const int before = Core::ProjectManager::lockTimeout();
    Core::ProjectManager::setLockTimeout(200);
    MessageLog log;
    const bool added = Core::ProjectManager::currentProject()->addFiles({dir.filePath("a.v")});
    Core::ProjectManager::setLockTimeout(before);
    QVERIFY2(added, qPrintable(log.joined()));
    QString problem;
    QCOMPARE(projectEntries(project, &problem), QStringList{"a.v"});
}

// Started ignoring SIGHUP (nohup), a regenerate of several instances goes
// on when the terminal hangs up.
void tst_Parallel::ignoredHangUpKeepsRunning()
{
    QTemporaryDir dir;
    for (const IpgenRun& run : runAll({createArgs(0, false), createArgs(1, false)}, dir.path()))
        QVERIFY2(run.exitCode == 0, describe(run));
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    LockHolder holder(project);
    QVERIFY(holder.holding());
    QProcess several;
    // A started program inherits the signals ignored by the one that starts it.
    const auto before = std::signal(SIGHUP, SIG_IGN);
    startIpgen(several, {"regenerate", "d0/r0.ipc", "d1/r1.ipc", "--force", "--project",
                         "p.ipproj", "--jobs", "2"},
               dir.path());
    const bool started = several.waitForStarted(-1);
    std::signal(SIGHUP, before);
    QVERIFY(started);
    QTRY_VERIFY_WITH_TIMEOUT(childrenOf(several.processId()).size() == 2
                                 || several.state() == QProcess::NotRunning,
                             120000);
    ::kill(pid_t(several.processId()), SIGHUP);
    QVERIFY(holder.release());
    const IpgenRun run = finishWhenDone(several);
    QVERIFY2(!run.crashed && run.exitCode == 0, describe(run));
    QString problem;
    QStringList entries = projectEntries(project, &problem);
    entries.sort();
    QCOMPARE(entries, QStringList({"d0/r0.v", "d1/r1.v"}));
}

// Two regenerates of one instance at once, with opposite settings: the
// instance's lock lets one after the other, so the instance ends as exactly
// one of them, and both say what they wrote. A holder of the lock keeps both
// waiting until each has said so; then they race.
void tst_Parallel::overlappingRegeneratesEndAsOne()
{
    QTemporaryDir dir;
    const IpgenRun created = runIpgen(createArgs(0, false), dir.path());
    QVERIFY2(created.exitCode == 0, describe(created));
    const QString folder = dir.filePath("d0");
    const auto args = [](const char* mode) {
        return QStringList{"regenerate", "d0/r0.ipc", "--force", "--set",
                           QStringLiteral("RESET_MODE=%1").arg(QLatin1String(mode))};
    };
    QMap<QString, QMap<QString, QByteArray>> ends; // by setting: every file once run alone
    for (const char* mode : {"true", "false"}) {
        const IpgenRun run = runIpgen(args(mode), dir.path());
        QVERIFY2(run.exitCode == 0, describe(run));
        ends.insert(QLatin1String(mode), filesOf(folder));
    }
    QVERIFY(ends.value("true") != ends.value("false"));
    QCOMPARE(ends.value("true").keys(), QStringList({"r0.core", "r0.f", "r0.html", "r0.ipc",
                                                      "r0.mod", "r0.v", "r0_tmp.v"}));

    LockHolder holder(dir.filePath("d0/r0.ipc"));
    QVERIFY(holder.holding());
    QProcess on, off;
    startIpgen(on, args("true"), dir.path());
    startIpgen(off, args("false"), dir.path());
    const QByteArray waiting =
        QStringLiteral("d0/r0.ipc: waiting for process %1").arg(holder.pid()).toLocal8Bit();
    QByteArray saidOn, saidOff;
    QVERIFY2(waitForError(on, saidOn, waiting), saidOn.constData());
    QVERIFY2(waitForError(off, saidOff, waiting), saidOff.constData());
    QVERIFY(holder.release());
    for (QProcess* p : {&on, &off}) {
        const IpgenRun run = finishWhenDone(*p);
        QVERIFY2(!run.crashed && run.exitCode == 0, describe(run));
        QVERIFY2(run.out.contains("wrote: " + dir.filePath("d0/r0.v")), describe(run));
    }
    const QMap<QString, QByteArray> end = filesOf(folder);
    QVERIFY2(end == ends.value("true") || end == ends.value("false"),
             qPrintable(QStringList(end.keys()).join(", ")));
}

// A lock file that names no process, made just now: its maker was killed
// before it could write it (older programs make it first, then fill it).
// After a few seconds it is no one's; the run does not wait for the
// minute of a live holder.
void tst_Parallel::emptyNewLockTakenOver()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("p.ipproj");
    QVERIFY(writeText(project, "{\"files\": []}\n"));
    QVERIFY(writeText(project + ".lock", QByteArray()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("IPGEN_LOCK_TIMEOUT", "60");
    QProcess create;
    startIpgen(create, createArgs(0, true), dir.path(), env);
    checkRunsAndProject({finishWhenDone(create)}, project, 1);
    QVERIFY(!QFileInfo::exists(project + ".lock"));
}

QTEST_GUILESS_MAIN(tst_Parallel)
#include "tst_parallel.moc"
