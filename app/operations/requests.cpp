/*
 * Turns filled-in requests into argument lists for a child run. Each method starts with the
 * command word, adds the request's own options, and ends with the shared ones from
 * changeArguments() and commonArguments(). An option and its value are separate list elements, so
 * a path with spaces needs no quoting as long as the list is passed on as a list.
 */
#include "requests.h"

namespace IPGen {

QStringList commonArguments(const CommonOptions& common)
{
    QStringList arguments;
    if (!common.pluginDir.isEmpty())
        arguments << QStringLiteral("--plugins") << common.pluginDir;
    if (!common.project.isEmpty())
        arguments << QStringLiteral("--project") << common.project;
    if (!common.coreId.isEmpty())
        arguments << QStringLiteral("--core") << common.coreId;
    return arguments;
}

QStringList changeArguments(const ScriptedChanges& changes)
{
    QStringList arguments;
    if (!changes.name.isEmpty())
        arguments << QStringLiteral("--name") << changes.name;
    if (!changes.language.isEmpty())
        arguments << QStringLiteral("--language") << changes.language;
    // The key and value travel as one element: WIDTH and 8 become "--set", "WIDTH=8". A repeated
    // key is sent each time, which keeps the order for a reader that lets the last one win.
    for (const auto& set : changes.sets)
        arguments << QStringLiteral("--set") << set.first + QLatin1Char('=') + set.second;
    return arguments;
}

QStringList VerifyRequest::arguments() const
{
    QStringList a = {QStringLiteral("verify"), file, QStringLiteral("--json")};
    // The defaults come from a fresh object, not from numbers repeated here, so changing them in
    // VerifyOptions needs no edit in this method.
    const Host::VerifyOptions defaults;
    if (options.timeoutSeconds != defaults.timeoutSeconds)
        a << QStringLiteral("--timeout") << QString::number(options.timeoutSeconds);
    if (!options.moduleFile.isEmpty())
        a << QStringLiteral("--module") << options.moduleFile;
    if (!options.libFile.isEmpty())
        a << QStringLiteral("--lib") << options.libFile;
    return a + commonArguments(common);
}

QStringList TestbenchRequest::arguments() const
{
    QStringList a = {QStringLiteral("testbench"), file, QStringLiteral("--json")};
    if (force)
        a << QStringLiteral("--force");
    // Cycles and seed are compared separately, so changing one does not send the other.
    const TestbenchOptions defaults;
    if (options.cycles != defaults.cycles)
        a << QStringLiteral("--cycles") << QString::number(options.cycles);
    if (options.seed != defaults.seed)
        a << QStringLiteral("--seed") << QString::number(options.seed);
    return a + commonArguments(common);
}

QStringList CreateRequest::arguments() const
{
    QStringList a = {QStringLiteral("create")};
    if (!dir.isEmpty())
        a << QStringLiteral("--dir") << dir;
    // The device is sent without a check for empty, unlike the folder, so the request has to name
    // one.
    a << QStringLiteral("--device") << device << QStringLiteral("--json");
    if (force)
        a << QStringLiteral("--force");
    if (!depfile.isEmpty())
        a << QStringLiteral("--depfile") << depfile;
    return a + changeArguments(changes) + commonArguments(common);
}

QStringList RegenerateRequest::arguments() const
{
    QStringList a = {QStringLiteral("regenerate"), file};
    if (force)
        a << QStringLiteral("--force");
    a << QStringLiteral("--json");
    if (!device.isEmpty())
        a << QStringLiteral("--device") << device;
    if (!depfile.isEmpty())
        a << QStringLiteral("--depfile") << depfile;
    return a + changeArguments(changes) + commonArguments(common);
}

QStringList EstimateRequest::arguments() const
{
    QStringList a = {QStringLiteral("estimate")};
    // Exactly one of the two options is sent; an empty device stands for the whole catalogue.
    if (device.isEmpty())
        a << QStringLiteral("--all-devices");
    else
        a << QStringLiteral("--device") << device;
    a << QStringLiteral("--json");
    // A name or language set in the changes would be sent as well, not only the --set values.
    return a + changeArguments(changes) + commonArguments(common);
}

QStringList ProjectRequest::arguments() const
{
    QStringList a = {QStringLiteral("project")};
    // This branch returns early, so files to add, remove or merge are not sent along with a new
    // project.
    if (!newProject.isEmpty())
    {
        // A new project is made, none is opened.
        CommonOptions own = common;
        // Cleared in a copy, since the method is const and commonArguments() would otherwise add
        // --project.
        own.project.clear();
        return a << QStringLiteral("--new") << newProject << QStringLiteral("--json")
                 << commonArguments(own);
    }
    // The option is repeated for each file: a and b give "--add a --add b". Additions come before
    // removals, and removals before merges.
    for (const QString& f : add)
        a << QStringLiteral("--add") << f;
    for (const QString& f : remove)
        a << QStringLiteral("--remove") << f;
    for (const QString& f : merge)
        a << QStringLiteral("--merge") << f;
    a << QStringLiteral("--json");
    return a + commonArguments(common);
}

QStringList RegenerateAllRequest::arguments() const
{
    // No file is named here; the project whose instances run reaches the child through
    // commonArguments().
    QStringList a = {QStringLiteral("regenerate"), QStringLiteral("--all")};
    if (force)
        a << QStringLiteral("--force");
    a << QStringLiteral("--json");
    return a + commonArguments(common);
}

} // namespace IPGen
