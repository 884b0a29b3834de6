#pragma once

// The pieces the synthesis-flow tests share: a configuration of the module,
// the generator's files for it, and third-party tools run within bounds.

#include "modgen/modfile.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Flows {

// One configuration of the rSDP module.
struct Config {
    const char* name;
    int depthA, widthA, depthB, widthB;
    bool pipeline;
    bool async; // reset mode: async, else sync
    bool init;  // a full initialization file of random port A words
};

// The generated module of `c` in `language`, named `name`, written into
// `dir` (the Verilog module with its data file when it has one). Returns the
// module file's name, or an empty text with `error` set.
QString writeModule(const Config& c, bool vhdl, const QString& name, const QString& dir,
                    QString& error);

// A tool's run: exit code (-1 when it did not start, was killed or ran out
// of time) and its merged output.
struct Run {
    int exitCode = -1;
    QString output;
    bool ok() const { return exitCode == 0; }
};

// Runs `program` with `args` in `dir`, bounded to `megabytes` of address
// space and `seconds` of time (ulimit -v, timeout), so that a tool that
// runs away fails the row instead of the machine. With `outputFile`, the
// tool's standard output goes there and only its error output is kept.
Run runBounded(const QString& dir, const QString& program, const QStringList& args,
               int seconds = 300, int megabytes = 4000, const QString& outputFile = QString());

// Yosys's `stat` text as cell counts per module ("=== name ==="); the
// number of memories left unmapped under "memories".
QHash<QString, QHash<QString, int>> parseStat(const QString& report);

// Reads `path` whole; empty when it cannot be read.
QString readText(const QString& path);
bool writeText(const QString& path, const QByteArray& text);

} // namespace Flows
