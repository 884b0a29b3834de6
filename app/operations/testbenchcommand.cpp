/*
 * Writes an instance's test bench while holding the instance's lock, after checking that its files
 * agree, and reports the outcome through one recorder.
 */
#include "testbenchcommand.h"

#include "commonoptions.h"
#include "instanceagreement.h"
#include "operationrecorder.h"
#include "requests.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/writtenfiles.h"

namespace IPGen {

int runTestbench(const TestbenchRequest& request, OperationObserver& observer)
{
    const CommonOptions& common = request.common;
    const QString& file = request.file;
    const TestbenchOptions& options = request.options;
    OperationRecorder report(QStringLiteral("testbench"), observer);
    report.setInstance(file);
    // A double holds whole numbers exactly up to 2^53; larger ones may be reported rounded.
    report.insert(QStringLiteral("cycles"), double(options.cycles));
    report.insert(QStringLiteral("seed"), double(options.seed));
    // A run refused before writing thus reports an empty list.
    report.setWritten(QStringList());
    QString fileName;
    Host::InstanceLock lock(file);
    const QString locked = lock.take();
    if (!locked.isEmpty())
        Host::error(locked);
    // Without the lock the files are not checked. The check also fills in `fileName`, which the
    // writer needs.
    if (!locked.isEmpty() || !instanceFilesAgree(common, file, QStringLiteral("no test bench"), &fileName))
        return report.finish(ExitFailure);
    Host::clearWrittenFiles();
    const bool written = Host::writeInstanceTestbench(file, fileName, options.cycles,
                                                      options.seed, request.force);
    // Set before the result is looked at, so a failed run also reports what it wrote.
    report.setWritten(Host::writtenFiles());
    return report.finish(written ? ExitOk : ExitFailure);
}

} // namespace IPGen
