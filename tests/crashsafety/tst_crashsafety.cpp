// ipgen regenerate killed with SIGKILL at random moments, many times over:
// afterwards each of the instance's files (.ipc, .mod, .v, _tmp.v) holds
// either its old content or the complete new one, never a part, and the next
// regeneration succeeds. The instance is large (16384 x 32 with a full
// initialization file); the time at which its files are replaced is found by
// killing at bisected delays, and most kills are aimed at it. Besides, a
// fault injector kills the run in place of each rename or link into the
// directory in turn, so that every point between two replacements is hit
// whatever the machine's timing.
//
// The delays come from a seeded generator: RSDP_CRASH_SEED=N repeats a run,
// RSDP_CRASH_SECONDS=S changes the time budget (default 30 s; at least
// 15 kills run after the bisections whatever the budget).

#include "largeinstance.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <random>

namespace {

// The files of the instance that the new settings change, each replaced by the run.
const QStringList kOutputs = {QStringLiteral("inst.ipc"),    QStringLiteral("inst.mod"),
                              QStringLiteral("inst.v"),      QStringLiteral("inst_tmp.v"),
                              QStringLiteral("inst.v.memh"), QStringLiteral("inst.core"),
                              QStringLiteral("inst.html")};
// The file list, which names the same module before and after.
const char kFileList[] = "inst.f";
const char kInitFile[] = "inst.mi";
// Kills after the two bisections, each followed by a complete run.
constexpr int kMinKills = 15;
constexpr int kMaxKills = 300;



using LargeInstance::initFile;
using LargeInstance::instanceFile;

enum class State { Old, New, Neither };

} // namespace

class tst_CrashSafety : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void killedRegeneration();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Runs ipgen regenerate; kills it after `killAfterUs` microseconds unless
    // that is negative, or in place of its `killAtCall`th rename or link
    // into the directory when that is positive. True when it ran to its end
    // with exit status 0.
    bool regenerate(qint64 killAfterUs, QString* output = nullptr, int killAtCall = 0);
    // The renames and links into the directory of a complete run; -1 after
    // a failure.
    int replacingCalls();
    void restoreOldState();
    State stateOf(const QString& name) const;
    // One killed run and the checks after it: every file old or new, nothing
    // else left but temporary files; with `thenRegenerate`, a complete run
    // that succeeds on what the killed one left.
    void killOnce(qint64 killAfterUs, bool thenRegenerate, int* newFiles, int killAtCall = 0);
    // The shortest delay in [low, high] after which a kill leaves at least
    // `minimumNewFiles` new files, found by bisection; -1 after a failure.
    qint64 firstDelayWith(int minimumNewFiles, qint64 low, qint64 high);

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QMap<QString, QByteArray> m_old; // the files before the run, by name
    QMap<QString, QByteArray> m_new; // the files after a complete run
    QByteArray m_newInit;
    int m_kills = 0, m_allOld = 0, m_mixed = 0, m_allNew = 0, m_leftovers = 0;
};

bool tst_CrashSafety::regenerate(qint64 killAfterUs, QString* output, int killAtCall)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    if (killAtCall > 0) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RSDP_FAULT_LIBRARY));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("RSDP_FAULT_CALLS"), QStringLiteral("rename,renameat,linkat,link"));
        env.insert(QStringLiteral("RSDP_FAULT_PATH"), m_dir.path() + QStringLiteral("/*"));
        env.insert(QStringLiteral("RSDP_FAULT_ERRNO"), QStringLiteral("KILL"));
        env.insert(QStringLiteral("RSDP_FAULT_NTH"), QString::number(killAtCall));
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(IPGEN_EXE),
            {QStringLiteral("regenerate"), QStringLiteral("--force"), path(kOutputs[0])});
    if (!p.waitForStarted())
        return false;
    if (killAfterUs >= 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.nsecsElapsed() / 1000 < killAfterUs && p.state() == QProcess::Running)
            QThread::usleep(200);
        if (p.state() == QProcess::Running)
            p.kill(); // SIGKILL
    }
    p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int tst_CrashSafety::replacingCalls()
{
    restoreOldState();
    const QString log = m_config.filePath(QStringLiteral("calls.log"));
    QFile::remove(log);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RSDP_FAULT_LIBRARY));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    env.insert(QStringLiteral("RSDP_FAULT_CALLS"), QStringLiteral("rename,renameat,linkat,link"));
    env.insert(QStringLiteral("RSDP_FAULT_PATH"), m_dir.path() + QStringLiteral("/*"));
    env.insert(QStringLiteral("RSDP_FAULT_LOG"), log);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(IPGEN_EXE),
            {QStringLiteral("regenerate"), QStringLiteral("--force"), path(kOutputs[0])});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return int(readFile(log).trimmed().split('\n').size());
}

void tst_CrashSafety::restoreOldState()
{
    for (auto it = m_old.begin(); it != m_old.end(); ++it)
        QVERIFY(writeFile(path(it.key()), it.value()));
    QVERIFY(writeFile(path(kInitFile), m_newInit));
}

State tst_CrashSafety::stateOf(const QString& name) const
{
    const QByteArray content = readFile(path(name));
    if (content == m_new.value(name))
        return State::New;
    if (content == m_old.value(name))
        return State::Old;
    return State::Neither;
}

void tst_CrashSafety::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_config.isValid());
    // The old files: the old instance, generated from other words.
    QVERIFY(writeFile(path(kOutputs[0]), instanceFile(false, false)));
    QVERIFY(writeFile(path(kInitFile), initFile(1)));
    QString output;
    QVERIFY2(regenerate(-1, &output), qPrintable(output));
    for (const QString& name : kOutputs)
        m_old.insert(name, readFile(path(name)));
    // The user then edits the instance by hand, and the words.
    m_old.insert(kOutputs[0], instanceFile(true, true));
    m_newInit = initFile(2);

    restoreOldState();
    QVERIFY2(regenerate(-1, &output), qPrintable(output));
    for (const QString& name : kOutputs) {
        m_new.insert(name, readFile(path(name)));
        QVERIFY2(!m_new.value(name).isEmpty(), qPrintable(name));
        QVERIFY2(m_new.value(name) != m_old.value(name),
                 qPrintable(name + QStringLiteral(" is the same before and after")));
    }
    QCOMPARE(m_new.value(kOutputs[0]), instanceFile(true, false));
}

void tst_CrashSafety::killOnce(qint64 killAfterUs, bool thenRegenerate, int* newFiles, int killAtCall)
{
    ++m_kills;
    restoreOldState();
    regenerate(killAfterUs, nullptr, killAtCall);

    *newFiles = 0;
    for (const QString& name : kOutputs) {
        const State s = stateOf(name);
        QVERIFY2(s != State::Neither,
                 qPrintable(QStringLiteral("kill %1 (after %2 us): %3 is neither the old nor the "
                                           "new file (%4 bytes)")
                                .arg(m_kills).arg(killAfterUs).arg(name)
                                .arg(QFileInfo(path(name)).size())));
        *newFiles += s == State::New;
    }
    (*newFiles == 0 ? m_allOld : *newFiles == kOutputs.size() ? m_allNew : m_mixed)++;
    QCOMPARE(readFile(path(kInitFile)), m_newInit);

    // Besides them, a killed run may leave the temporary file that it was
    // writing, named after its target.
    QCOMPARE(readFile(path(kFileList)), QByteArray("inst.v\n"));
    const QStringList known =
        kOutputs + QStringList{QString::fromLatin1(kInitFile), QString::fromLatin1(kFileList)};
    static const QRegularExpression leftover(
        QStringLiteral("^(inst\\.ipc|inst\\.mod|inst\\.v|inst_tmp\\.v|inst\\.v\\.memh|inst\\.f|"
                       "inst\\.core|inst\\.html)\\.[A-Za-z0-9.]+$"));
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (known.contains(name))
            continue;
        QVERIFY2(leftover.match(name).hasMatch(),
                 qPrintable(QStringLiteral("kill %1: the run left %2").arg(m_kills).arg(name)));
        ++m_leftovers;
    }

    // The next regeneration succeeds, whatever the killed one left.
    if (thenRegenerate) {
        QString output;
        QVERIFY2(regenerate(-1, &output),
                 qPrintable(QStringLiteral("kill %1 (after %2 us), then:\n%3")
                                .arg(m_kills).arg(killAfterUs).arg(output)));
        for (const QString& name : kOutputs)
            QVERIFY2(stateOf(name) == State::New, qPrintable(name));
    }
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        if (!known.contains(name))
            QFile::remove(path(name));
}

qint64 tst_CrashSafety::firstDelayWith(int minimumNewFiles, qint64 low, qint64 high)
{
    // The file writes take a small part of the run; the kills must find them.
    for (int step = 0; step < 6 && high - low > 200; ++step) {
        const qint64 middle = (low + high) / 2;
        int newFiles = 0;
        killOnce(middle, false, &newFiles);
        if (QTest::currentTestFailed())
            return -1;
        (newFiles >= minimumNewFiles ? high : low) = middle;
    }
    return high;
}

void tst_CrashSafety::killedRegeneration()
{
    QElapsedTimer budget; // for the whole test
    budget.start();
    // The length of a complete run, the longest of three.
    qint64 fullUs = 0;
    for (int i = 0; i < 3; ++i) {
        restoreOldState();
        QElapsedTimer t;
        t.start();
        QVERIFY(regenerate(-1));
        fullUs = std::max(fullUs, t.nsecsElapsed() / 1000);
    }
    const qint64 longest = fullUs + fullUs / 10;

    // Killed in place of each rename or link into the directory in turn.
    const int calls = replacingCalls();
    QVERIFY2(calls >= kOutputs.size(), qPrintable(QString::number(calls)));
    for (int n = 1; n <= calls; ++n) {
        int newFiles = 0;
        killOnce(-1, true, &newFiles, n);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d renames and links into the directory, each a kill: %d before any file was "
          "replaced, %d between files", calls, m_allOld, m_mixed);
    QVERIFY2(m_allOld > 0 && m_mixed > 0, "no kill in place of a rename fell between two replacements");

    // When the files are replaced: found by killing, so it holds for this
    // machine and build.
    const qint64 firstWrite = firstDelayWith(1, 0, longest);
    if (QTest::currentTestFailed())
        return;
    const qint64 lastWrite = firstDelayWith(kOutputs.size(), firstWrite, longest);
    if (QTest::currentTestFailed())
        return;

    const unsigned seed = qEnvironmentVariableIsSet("RSDP_CRASH_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("RSDP_CRASH_SEED"))
                              : 20261222u;
    const int budgetSeconds = qEnvironmentVariableIsSet("RSDP_CRASH_SECONDS")
                                  ? qEnvironmentVariableIntValue("RSDP_CRASH_SECONDS")
                                  : 30;
    qInfo("seed %u; a complete run takes %lld ms, its files are replaced from about %lld to "
          "%lld ms; budget %d s",
          seed, fullUs / 1000, firstWrite / 1000, lastWrite / 1000, budgetSeconds);
    // Three kills in four fall while the files are replaced, with a margin
    // for the start-up time that varies from run to run; the others anywhere.
    const qint64 margin = 2000 + (lastWrite - firstWrite) / 4;
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> anywhere(0, longest);
    std::uniform_int_distribution<qint64> writing(std::max<qint64>(0, firstWrite - margin),
                                                  lastWrite + margin);
    std::bernoulli_distribution focused(0.75);

    const int probes = m_kills;
    while (m_kills - probes < kMaxKills
           && (m_kills - probes < kMinKills || budget.elapsed() < budgetSeconds * 1000)) {
        int newFiles = 0;
        killOnce(focused(random) ? writing(random) : anywhere(random), true, &newFiles);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d kills: %d before any file was replaced, %d between files, %d after all; "
          "%d temporary files left behind",
          m_kills, m_allOld, m_mixed, m_allNew, m_leftovers);
    // The kills must have hit the run while it wrote, or the test shows nothing.
    QVERIFY2(m_mixed > 0, "no kill landed between the replacement of two files");
    QVERIFY(m_allOld > 0);
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
