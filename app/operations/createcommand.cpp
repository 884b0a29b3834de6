#include "createcommand.h"

#include "operationrecorder.h"
#include "requests.h"
#include "depfile.h"
#include "commonoptions.h"
#include "scripteddialog.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace IPGen {

bool OutputDirectory::make(const QString& path)
{
    QStringList missing;
    for (QString d = QDir::cleanPath(path); !QFileInfo(d).isDir();) {
        missing.prepend(d);
        const QString parent = QFileInfo(d).absolutePath();
        if (parent == d)
            break;
        d = parent;
    }
    for (const QString& d : missing) {
        if (::mkdir(QFile::encodeName(d).constData(), 0777) != 0) {
            const int cause = errno;
            // Made by another run at the same time (creates into one new
            // folder, in parallel): there it is, and it is not this run's.
            if (cause == EEXIST && QFileInfo(d).isDir())
                continue;
            Host::error(QStringLiteral("--dir %1: cannot make the directory %2: %3")
                            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(d),
                                 QString::fromLocal8Bit(std::strerror(cause))));
            keepIf(ExitFailure);
            return false;
        }
        m_made.append(d);
    }
    if (!m_made.isEmpty())
        Host::info(QStringLiteral("made the directory %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

int OutputDirectory::keepIf(int exitCode)
{
    if (exitCode != ExitOk) {
        // Only empty ones: whatever another process put there stays.
        for (int i = m_made.size() - 1; i >= 0; --i)
            QDir().rmdir(m_made.at(i));
    }
    m_made.clear();
    return exitCode;
}

int runScriptedCreate(const CreateRequest& request, OperationObserver& observer)
{
    const CommonOptions& options = request.common;
    const QString& dir = request.dir;
    const QString& deviceId = request.device;
    const ScriptedChanges& changes = request.changes;
    const QString& depfile = request.depfile;
    const bool force = request.force;
    OperationRecorder report(QStringLiteral("create"), observer);
    report.setWritten(QStringList());
    report.listRemoved();
    Host::PluginLoader loader;
    QString path;
    DEV::DeviceArg device;
    IPCore::BaseIPCore* core = prepareNewInstance(loader, options, dir, deviceId, path, device);
    if (!core)
        return report.finish(ExitFailure);
    OutputDirectory output;
    if (!output.make(path))
        return report.finish(ExitFailure);

    ScriptedDialog scripted;
    scripted.changes = changes;
    scripted.force = force;
    if (!depfile.isEmpty())
        scripted.finishing = [&] {
            return writeRunDependencies(depfile, scripted.instance, false, options.project,
                                        loader, core);
        };
    const QString where = QDir::toNativeSeparators(path);
    const ScriptedWording words{
        QStringLiteral("not created"),
        QStringLiteral("the IP core %1 showed no dialog").arg(core->id()),
        QStringLiteral("choose another --name or --dir, use 'ipgen regenerate' on the "
                       "existing instance, or replace it with --force")};
    return output.keepIf(
        runAndReport(scripted, report, where, words, [&] { core->create(path, device); }));
}

} // namespace IPGen
