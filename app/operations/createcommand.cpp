/*
 * Creates an instance from a request without a user, and makes output directories in a way that
 * can be undone. OutputDirectory remembers the directories that make() created itself; keepIf()
 * must follow with the exit code of the work and either leaves them or removes them.
 * runScriptedCreate translates the request into a NewRequest and scripted answers, and
 * runNewDialog does the work and supplies the exit code.
 */
#include "createcommand.h"

#include "operationrecorder.h"
#include "requests.h"
#include "depfile.h"
#include "commonoptions.h"
#include "instancedialog.h"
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
    // Climbs until a directory exists: for /a/b/c with only /a present, missing becomes /a/b,
    // /a/b/c, the order in which they have to be made. The root is its own parent, which ends the
    // climb there.
    for (QString d = QDir::cleanPath(path); !QFileInfo(d).isDir();) {
        missing.prepend(d);
        const QString parent = QFileInfo(d).absolutePath();
        if (parent == d)
            break;
        d = parent;
    }
    for (const QString& d : missing) {
        // One mkdir() per level tells exactly which directories this run made, and only those may
        // be removed later.
        if (::mkdir(QFile::encodeName(d).constData(), 0777) != 0) {
            // Saved at once, as the calls below may change errno.
            const int cause = errno;
            // Made by another run at the same time (creates into one new
            // folder, in parallel): there it is, and it is not this run's.
            if (cause == EEXIST && QFileInfo(d).isDir())
                continue;
            Host::error(QStringLiteral("--dir %1: cannot make the directory %2: %3")
                            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(d),
                                 QString::fromLocal8Bit(std::strerror(cause))));
            // Takes back the levels made before the one that failed.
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
    // Goes from the innermost outwards, because a parent is empty only after its child has gone.
    if (exitCode != ExitOk) {
        // Only empty ones: whatever another process put there stays.
        for (int i = m_made.size() - 1; i >= 0; --i)
            QDir().rmdir(m_made.at(i));
    }
    // With the list empty, a later keepIf() removes nothing, whatever its exit code.
    m_made.clear();
    return exitCode;
}

int runScriptedCreate(const CreateRequest& request, OperationObserver& observer)
{
    OperationRecorder report(QStringLiteral("create"), observer);
    report.setWritten(QStringList());
    report.listRemoved();

    NewRequest create;
    create.common = request.common;
    create.dir = request.dir;
    create.device = request.device;
    Host::PluginLoader loader;
    ScriptedAnswerer answerer;
    answerer.scripted.changes = request.changes;
    answerer.scripted.force = request.force;
    answerer.notDoneText = QStringLiteral("not created");
    answerer.filesExist = QStringLiteral("choose another --name or --dir, use 'ipgen regenerate' "
                                         "on the existing instance, or replace it with --force");
    answerer.refused = [](IPCore::BaseIPCore* core) {
        return QStringLiteral("the IP core %1 showed no dialog").arg(core->id());
    };
    // The lambda holds references to request, loader and answerer, so it may run only while this
    // function does. It reads the instance path when called, not when it is set up here. The false
    // marks the instance file as an output of the run.
    if (!request.depfile.isEmpty())
        answerer.finishing = [&](const DialogContext& context) {
            return writeRunDependencies(request.depfile, answerer.scripted.instance, false,
                                        request.common.project, loader, context.core);
        };
    return runNewDialog(create, loader, answerer, report);
}

} // namespace IPGen
