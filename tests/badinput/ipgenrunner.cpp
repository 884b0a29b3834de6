/*
 * Starts the ipgen binary as a child process and gathers its exit status and output. When the
 * caller asks for another user and this process is root, the command goes through setpriv to a
 * staged copy of ipgen, which is made once and shared by later runs. Such a caller asks
 * canRunAsOtherUser first, then otherUserProblem for its directory, and calls runIpgen only when
 * both agree, because runIpgen does not look at the reason a copy could not be made.
 */
#include "ipgenrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

const char kNobody[] = "65534";

QString setprivPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

// Changing the user id takes root; any other process keeps its own id, whatever was asked.
bool runsAsOtherUser(bool asOtherUser)
{
    return asOtherUser && geteuid() == 0;
}

// What follows the options is the command that setpriv executes. Without --clear-groups the child
// would keep root's supplementary groups and the access they grant.
QStringList asNobody(const QString& program, const QStringList& args)
{
    return QStringList{QStringLiteral("--reuid=") + kNobody, QStringLiteral("--regid=") + kNobody,
                       QStringLiteral("--clear-groups"), program}
           + args;
}

const QFileDevice::Permissions kEveryoneEnters =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

bool copyInto(const QString& file, const QString& dir, const QString& name = QString())
{
    const QString target =
        QDir(dir).filePath(name.isEmpty() ? QFileInfo(file).fileName() : name);
    // The canonical path resolves links, so a linked library is copied as a real file under the
    // link's own name. The mode is set afterwards because the copy takes over the source's, which
    // may shut others out.
    return QFile::copy(QFileInfo(file).canonicalFilePath(), target)
           && QFile::setPermissions(target, kEveryoneEnters);
}

// The copy for another user: bin/ipgen, lib/libipgenhost.so.*, plugins/ (the
// layout ipgen finds its library and plug-ins in). Empty when it could not be made.
QString otherUserProgram(QString* why)
{
    static QTemporaryDir stage(QDir::tempPath() + QStringLiteral("/ipgen-other-user-XXXXXX"));
    static QString program;
    static QString problem;
    // The first call fills exactly one of the two strings, so success and failure are both
    // remembered and the copying is not tried again.
    if (!program.isEmpty() || !problem.isEmpty()) {
        *why = problem;
        return program;
    }
    const QFileInfo exe(QStringLiteral(IPGEN_EXE));
    const QDir build = exe.absoluteDir();
    const QString root = stage.path();
    bool ok = stage.isValid() && QFile::setPermissions(root, kEveryoneEnters);
    for (const char* sub : {"bin", "lib", "plugins"}) {
        ok = ok && QDir(root).mkdir(QLatin1String(sub))
             && QFile::setPermissions(QDir(root).filePath(QLatin1String(sub)), kEveryoneEnters);
    }
    ok = ok && copyInto(exe.filePath(), root + QStringLiteral("/bin"));
    const QDir lib(build.filePath(QStringLiteral("../lib")));
    for (const QString& so : lib.entryList({QStringLiteral("libipgenhost.so.*")}, QDir::Files))
        ok = ok && copyInto(lib.filePath(so), root + QStringLiteral("/lib"));
    const QDir plugins(QStringLiteral(RSDP_PLUGIN_DIR));
    for (const QString& f : plugins.entryList(QDir::Files))
        ok = ok && copyInto(plugins.filePath(f), root + QStringLiteral("/plugins"));
    if (!ok)
        problem = QStringLiteral("cannot copy ipgen, its library and the plug-ins into %1")
                      .arg(root);
    else
        program = root + QStringLiteral("/bin/") + exe.fileName();
    *why = problem;
    return program;
}

} // namespace

QByteArray IpgenResult::describe() const
{
    // The last call passes out and err together, which fills %3 and %4 in one pass: a "%4" within
    // the program's output stays as it is.
    return QStringLiteral("exit %1%2\n--- stdout\n%3--- stderr\n%4")
        .arg(exitCode)
        .arg(finished ? QString() : QStringLiteral(" (crashed or hung)"))
        .arg(out, err)
        .toLocal8Bit();
}

bool canRunAsOtherUser()
{
    return geteuid() != 0 || !setprivPath().isEmpty();
}

IpgenResult runIpgen(const QStringList& args, bool asOtherUser)
{
    // Static, so the runs of this process share one settings directory, which starts empty and is
    // removed at exit.
    static QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QString program = QStringLiteral(IPGEN_EXE);
    QStringList arguments = args;
    if (runsAsOtherUser(asOtherUser)) {
        QString why;
        arguments = asNobody(otherUserProgram(&why), args);
        program = setprivPath();
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    IpgenResult r;
    // False after two minutes without an end, after a crash, and when the program could not be
    // started.
    r.finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    // A run that timed out is still alive here. It is ended before its output is collected, so no
    // child outlives the call; exitCode has a meaning only when finished is true.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString otherUserProblem(const QString& dir)
{
    if (!runsAsOtherUser(true))
        return QString();
    QString why;
    const QString program = otherUserProgram(&why);
    if (program.isEmpty())
        return why;
    // The other user enters dir and starts the copy, as the run will.
    QProcess p;
    // "sh" becomes $0, dir $1 and the program $2, so the paths reach the shell as whole arguments
    // and spaces in them do no harm.
    p.start(setprivPath(),
            asNobody(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && exec \"$2\" --version"),
                      QStringLiteral("sh"), dir, program}));
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("user %1 cannot enter %2 or run %3 there: %4")
            .arg(QLatin1String(kNobody), dir, program,
                 QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return QString();
}
