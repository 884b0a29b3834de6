#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace IPGen {

// Exit statuses of ipgen.
enum ExitCode {
    ExitOk = 0,
    ExitFailure = 1,   // the command ran and failed
    ExitUsage = 2      // the command line was wrong
};

// Options shared by every command.
struct CommonOptions {
    QString pluginDir;  // --plugins, else <appdir>/../plugins
    QString project;    // --project
};

int runList(const CommonOptions& options);
int runDevices(const CommonOptions& options);

} // namespace IPGen
