// ipgen on malformed input, through the real binary: the command line,
// instance files (.ipc), memory initialization files (.mi) and the core's
// catalogue. Every row runs in a fresh directory and must end with a non-zero
// status, the messages that name what was wrong, no module file, and the
// directory as it was (see Reach for the one thing a confirmed configuration
// may leave).

#include "badcases.h"
#include "directorysnapshot.h"
#include "ipgenrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString substituted(QString text, const QString& dir)
{
    return text.replace(QLatin1String("{parent}"), QFileInfo(dir).absolutePath())
        .replace(QLatin1String("{dir}"), dir);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QString builtPlugin()
{
    const QStringList found =
        QDir(QStringLiteral(RSDP_PLUGIN_DIR)).entryList({QStringLiteral("*rsdp*.so")}, QDir::Files);
    return found.isEmpty() ? QString()
                           : QDir(QStringLiteral(RSDP_PLUGIN_DIR)).filePath(found.first());
}

// Lets everyone enter the directory and read its files (a run as another
// user needs that), or takes away the right to write it.
void setMode(const QString& path, bool writable)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                 | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (writable)
        p |= QFileDevice::WriteOwner;
    QFile::setPermissions(path, p);
}

} // namespace

Q_DECLARE_METATYPE(BadCase)

class tst_BadInputBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void batch_data();
    void batch();

private:
    QTemporaryDir m_tmp;
    int m_rows = 0;
};

void tst_BadInputBatch::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(!builtPlugin().isEmpty(), "the plug-in is not built in " RSDP_PLUGIN_DIR);
    setMode(m_tmp.path(), true);
}

void tst_BadInputBatch::batch_data()
{
    QTest::addColumn<BadCase>("row");
    int count = 0;
    for (const auto& rows : {commandLineCases(), instanceFileCases(), memoryFileCases(),
                             catalogueCases()}) {
        for (const BadCase& c : rows) {
            QTest::newRow(qPrintable(c.name)) << c;
            ++count;
        }
    }
    QVERIFY2(count >= 40, "the table holds fewer than 40 malformed inputs");
}

void tst_BadInputBatch::batch()
{
    QFETCH(BadCase, row);
    if (row.asOtherUser && !canRunAsOtherUser())
        QSKIP("running as root without setpriv: every directory is writable");

    const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("row%1").arg(++m_rows));
    QVERIFY(QDir().mkpath(dir));
    setMode(dir, true);
    if (row.asOtherUser) {
        const QString why = otherUserProblem(dir);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }
    for (auto it = row.files.begin(); it != row.files.end(); ++it)
        QVERIFY2(writeFile(QDir(dir).filePath(it.key()), it.value()), qPrintable(it.key()));
    QStringList args;
    for (const QString& a : row.args)
        args << substituted(a, dir);
    if (row.plugins) {
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/plugins")));
        const QString plugin = builtPlugin();
        QVERIFY(QFile::link(plugin, dir + QStringLiteral("/plugins/") + QFileInfo(plugin).fileName()));
    }
    if (!row.readOnlyDir.isEmpty())
        setMode(QDir(dir).filePath(row.readOnlyDir), false);

    const DirectorySnapshot before(dir);
    const IpgenResult run = runIpgen(args, row.asOtherUser);
    const DirectorySnapshot after(dir);
    if (!row.readOnlyDir.isEmpty())
        setMode(QDir(dir).filePath(row.readOnlyDir), true);

    QVERIFY2(run.finished, run.describe());
    QVERIFY2(run.exitCode == row.exitCode, run.describe());
    // Each error is said once (a confirmation after the loading repeats
    // neither the loading's messages nor its own).
    QStringList said;
    for (const QString& line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("error: ")) && !line.startsWith(QLatin1String("Error: ")))
            continue;
        QVERIFY2(!said.contains(line), qPrintable(QStringLiteral("said twice: %1\n%2")
                                                      .arg(line, QString::fromLocal8Bit(run.describe()))));
        said << line;
    }
    if (row.firstMessage) {
        QVERIFY2(!said.isEmpty(), run.describe());
        QCOMPARE(said.first(), QStringLiteral("error: ") + substituted(row.messages.first(), dir));
        QCOMPARE(said.size(), 1);
        QVERIFY2(!run.err.contains(QLatin1String("warning:")), run.describe());
    }
    int from = 0;
    for (const QString& m : row.messages) {
        const QString expected = substituted(m, dir);
        const int at = run.err.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing, or out of order: %1\n%2")
                                         .arg(expected, QString::fromLocal8Bit(run.describe()))));
        from = at + expected.size();
    }
    // No usage lines and no module file: the run produced nothing.
    QVERIFY2(!run.out.contains(QLatin1String("Usage:")), run.describe());
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("wrote: ")))
            QVERIFY2(line.endsWith(QLatin1String(".ipc")) || line.endsWith(QLatin1String(".mod")),
                     run.describe());
    }

    // The directory as it was; a confirmed configuration may leave a mod
    // file, and rewrites the instance file with the same bytes.
    QStringList allowed;
    if (row.reach == Reach::Generator)
        allowed << QStringLiteral("inst.mod");
    const QStringList changes = after.differencesFrom(before, allowed);
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n')) + QLatin1Char('\n')
                                           + QString::fromLocal8Bit(run.describe())));
}

QTEST_GUILESS_MAIN(tst_BadInputBatch)
#include "tst_badinput_batch.moc"
