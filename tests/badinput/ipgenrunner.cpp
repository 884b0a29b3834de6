#include "ipgenrunner.h"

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

} // namespace

QByteArray IpgenResult::describe() const
{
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
    static QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QString program = QStringLiteral(IPGEN_EXE);
    QStringList arguments = args;
    if (asOtherUser && geteuid() == 0) {
        arguments = QStringList{QStringLiteral("--reuid=") + kNobody,
                                QStringLiteral("--regid=") + kNobody,
                                QStringLiteral("--clear-groups"), program}
                    + args;
        program = setprivPath();
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    IpgenResult r;
    r.finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
