#pragma once

#include "simconfigs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Helpers for the HDL tests: mod files, the generator and the tools.
namespace HdlFixture {

// The mod file for `config`, as the host writes it, into `dir` (ending in "/").
// `initFile` is the -init_file value, empty for none.
QString modFileText(const SimConfig& config, bool verilog, const QString& dir,
                    const QString& initFile);

// Writes the mod file into `dir` and runs KvModGenProxy on it. Empty on
// success, else the result code and the host messages.
QString generate(const SimConfig& config, bool verilog, const QString& dir,
                 const QString& initFile);

// The iverilog arguments that build the Verilog bench tests/modgen/hdl/tb_rsdp.v
// around the module `name` (its file `name`.v) of `config`, into `name`.vvp.
QStringList icarusBenchArguments(const SimConfig& config, const QString& name);

// The VHDL top level "tb_all" for all `configs` in one elaboration: each
// configuration's module (the entity named as the configuration) beside a
// driver that reads the vectors of the file `vectors(config)`.
QString vhdlTopLevel(const std::vector<SimConfig>& configs,
                     const std::function<QString(const SimConfig&)>& vectors);

struct Run {
    bool started = false;
    int exitCode = -1;
    QString output; // standard output and standard error, merged
};

// Runs a tool in `workDir` and waits for it (at most `timeoutSeconds`).
Run run(const QString& program, const QStringList& arguments, const QString& workDir,
        int timeoutSeconds = 300);

// "program args...: exit code N" and the output, for a failure message.
QString describe(const QString& program, const QStringList& arguments, const Run& result);

} // namespace HdlFixture
