/*
 * Maps a parsed command line to the function that carries it out and returns that function's exit
 * code. The shared options are gathered first, then a switch picks the path. Window, list,
 * devices, interactive create, open and report call their run functions directly, while work on
 * one instance becomes a request that runOne starts. Regenerate, testbench and verify first ask
 * placementOf, and go to the runs over several instances when it answers Children.
 */
#include "dispatch.h"

#include "catalogcommands.h"
#include "commandline.h"
#include "commandrequests.h"
#include "commonoptions.h"
#include "createcommand.h"
#include "estimate.h"
#include "operationrun.h"
#include "projectcommand.h"
#include "projectruns.h"
#include "regenerate.h"
#include "regenerateall.h"
#include "reportcommand.h"
#include "reportrendering.h"
#include "requests.h"
#include "scriptedchanges.h"
#include "verifycommand.h"
#include "windowcommands.h"

#include "host/messages.h"
#include "host/pluginloader.h"

namespace IPGen {

namespace {

// One instance's operation for the command line, where the operations layer
// puts a caller that waits for it: in this process, reporting to the
// renderer. The exit code.
template <typename Request>
int runOne(const QString& instance, const Request& request, CommandLineRenderer& renderer)
{
    const StartedOperation started = startOperation(
        QString(), instance, request, Caller::CommandLine, &renderer, QString(), nullptr);
    // The exit code is read straight after the start, which is right only for an operation that
    // ran in this process and left no child.
    Q_ASSERT(started.placement == Placement::InProcess && !started.child);
    return started.exitCode;
}

} // namespace

int runInvocation(const Invocation& inv, bool haveDisplay)
{
    CommonOptions options;
    options.pluginDir =
        inv.pluginDir.isEmpty() ? Host::PluginLoader::defaultPluginDir() : inv.pluginDir;
    options.project = inv.project;
    options.coreId = inv.coreId;
    // Only the interactive create below uses these changes; the request builders take the parsed
    // command line itself.
    ScriptedChanges changes = ScriptedChanges::fromSets(inv.sets);
    changes.name = inv.name;
    changes.language = inv.language;

    CommandLineRenderer renderer(inv.json);
    switch (inv.command) {
    case Command::Window:
        return runWindow(options, inv.screenshot);
    case Command::List:
        return openProjectOption(options) ? runList(options, inv.json) : int(ExitFailure);
    case Command::Devices:
        return openProjectOption(options) ? runDevices(options, inv.json) : int(ExitFailure);
    case Command::Create:
        if (runsScripted(inv, haveDisplay))
            return runOne(inv.dir, createRequest(inv, options), renderer);
        return runCreate(options, inv.dir, inv.device, changes, inv.screenshot);
    case Command::Open:
        return runOpen(options, inv.file, inv.screenshot);
    case Command::Regenerate:
        // Two files count as several even without --all; one file without --all does not.
        if (placementOf(Caller::CommandLine, inv.all || inv.files.size() > 1)
            == Placement::Children) {
            // The structure filled below is given no device, so --device is refused here rather
            // than silently dropped.
            if (!inv.device.isEmpty()) {
                Host::error(QStringLiteral("--device moves one instance: give one FILE.ipc"));
                return ExitUsage;
            }
            SeveralInstances several;
            several.files = inv.files;
            several.all = inv.all;
            several.jobs = inv.jobs;
            several.instanceOptions = inv.instanceOptions;
            return runRegenerateSeveral(options, several, renderer);
        }
        return runOne(inv.file, regenerateRequest(inv, options), renderer);
    case Command::Estimate:
        return runOne(QString(), estimateRequest(inv, options), renderer);
    case Command::Project:
        return runOne(inv.project, projectRequest(inv, options), renderer);
    case Command::Testbench:
    case Command::Verify:
        // Only --all is asked about here, not the number of files, which is why several.all is
        // simply true.
        if (placementOf(Caller::CommandLine, inv.all) == Placement::Children) {
            SeveralInstances several;
            several.all = true;
            several.jobs = inv.jobs;
            several.shard = inv.shard;
            several.shards = inv.shards;
            several.instanceOptions = inv.instanceOptions;
            return inv.command == Command::Verify
                       ? runVerifySeveral(options, several, inv.force, renderer)
                       : runTestbenchSeveral(options, several, renderer);
        }
        if (inv.command == Command::Testbench)
            return runOne(inv.file, testbenchRequest(inv, options), renderer);
        return runOne(inv.file, verifyRequest(inv, options), renderer);
    case Command::Report:
        return runReport(options, inv.json, inv.html, inv.requireProofs);
    }
    // Each case above returns, so this is reached only by a value outside them. Without a default
    // label, a compiler can warn when a new command has no case.
    return ExitUsage;
}

} // namespace IPGen
