/*
 * Regenerates one instance without a user by filling an OpenRequest and a ScriptedAnswerer from
 * the request and handing both to runOpenDialog(), whose result is the exit code. The report
 * records the instance under its cleaned absolute path, whatever spelling the caller used.
 */
#include "regenerate.h"

#include "commonoptions.h"
#include "depfile.h"
#include "instancedialog.h"
#include "operationrecorder.h"
#include "requests.h"
#include "scripteddialog.h"

#include "host/pluginloader.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>

namespace IPGen {

int runRegenerate(const RegenerateRequest& request, OperationObserver& observer)
{
    OperationRecorder report(QStringLiteral("regenerate"), observer);
    report.setWritten(QStringList());
    report.listRemoved();
    report.setInstance(QDir::cleanPath(QFileInfo(request.file).absoluteFilePath()));

    OpenRequest open;
    open.common = request.common;
    open.file = request.file;
    open.device = request.device;
    Host::PluginLoader loader;
    ScriptedAnswerer answerer;
    answerer.scripted.changes = request.changes;
    answerer.scripted.force = request.force;
    answerer.notDoneText = QStringLiteral("not regenerated");
    answerer.filesExist = QStringLiteral("--force overwrites them");
    answerer.refused = [](IPCore::BaseIPCore* core) {
        return QStringLiteral("the IP core %1 refused the instance file").arg(core->id());
    };
    // Without a depfile no finishing step is set. The lambda captures the request and the loader
    // by reference, so both must outlive the answerer; the loader is declared before it for that
    // reason among others.
    if (!request.depfile.isEmpty())
        answerer.finishing = [&](const DialogContext& context) {
            return writeRunDependencies(request.depfile, context.path, true,
                                        request.common.project, loader, context.core);
        };
    return runOpenDialog(open, loader, answerer, report);
}

} // namespace IPGen
