/*
 * Turns a configuration into an HDL module on disk, runs a synthesis tool under limits of time and
 * memory, and reads a Yosys statistics report. writeModule() builds the model and writes its files
 * into a directory; runBounded() can then run the tool there, so the returned bare file name is
 * enough as an argument. Failures come back as values: an empty name with an error text, or a Run
 * whose output tells what happened.
 */
#include "flowmodule.h"
#include "yosysstat.h"

#include "estimate/estimate.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"
#include "modgen/verilogwriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <random>

namespace Flows {

// A file that cannot be opened and an empty one both give an empty string.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QString writeModule(const Config& c, bool vhdl, const QString& name, const QString& dir,
                    QString& error)
{
    rsdp::ModFile mod;
    mod.deviceId = mod.deviceName = "MX160";
    mod.family = "Meridian";
    mod.moduleName = mod.fileName = name.toStdString();
    mod.path = "./";
    mod.memory.depthA = c.depthA;
    mod.memory.widthA = c.widthA;
    mod.memory.depthB = c.depthB;
    mod.memory.widthB = c.widthB;
    mod.memory.pipeline = c.pipeline;
    mod.resetMode = c.async ? rsdp::ResetMode::Async : rsdp::ResetMode::Sync;
    mod.language = vhdl ? rsdp::HdlLanguage::Vhdl : rsdp::HdlLanguage::Verilog;
    // Stays empty without init; otherwise it gets depthA words of widthA bits, the shape of port
    // A, which initMatch names.
    rsdp::PackedWords words(c.widthA);
    if (c.init) {
        mod.initFile = mod.fileName + ".mi";
        mod.initMatch = rsdp::InitMatch::PortA;
        // The same words in both languages: the seed is the configuration's.
        std::mt19937_64 random{std::uint64_t(c.depthA) * 131u + std::uint64_t(c.widthB)};
        for (int a = 0; a < c.depthA; ++a) {
            // Bits are only set, never cleared, so the appended word must start as zeros. Bit 39
            // goes to limb 0, bit 70 would go to limb 1 as its bit 6.
            std::uint64_t* limbs = words.append(std::uint64_t(a));
            for (int b = 0; b < c.widthA; ++b)
                if ((random() & 1) != 0)
                    limbs[b / 64] |= std::uint64_t(1) << (b % 64);
        }
    }
    // The words are moved into the model, so they must be complete by now.
    const rsdp::ModuleModel model =
        rsdp::buildModuleModel(mod, rsdp::Estimate(), std::move(words));
    const rsdp::ModuleFiles files = rsdp::writeModuleFiles(
        model, vhdl ? rsdp::HdlLanguage::Vhdl : rsdp::HdlLanguage::Verilog, mod.fileName);
    const QString file = QString::fromStdString(files.moduleFileName);
    if (!writeText(QDir(dir).filePath(file), QByteArray::fromStdString(files.moduleText))) {
        error = QStringLiteral("cannot write %1 in %2").arg(file, dir);
        return QString();
    }
    if (!files.dataFileName.empty()) {
        const QString data = QString::fromStdString(files.dataFileName);
        if (!writeText(QDir(dir).filePath(data),
                       QByteArray::fromStdString(rsdp::writeVerilogInitData(model)))) {
            error = QStringLiteral("cannot write %1 in %2").arg(data, dir);
            return QString();
        }
    }
    return file;
}

Run runBounded(const QString& dir, const QString& program, const QStringList& args, int seconds,
               int megabytes, const QString& outputFile)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    if (outputFile.isEmpty()) {
        p.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        // Standard output goes to the file, which leaves only standard error for Run::output.
        p.setStandardOutputFile(QDir(dir).filePath(outputFile));
        p.setReadChannel(QProcess::StandardError);
    }
    // The shell bounds the address space, then becomes `timeout`, which runs the tool.
    const QString script = QStringLiteral("ulimit -v %1 || exit 125; exec timeout %2 \"$@\"")
                               .arg(qint64(megabytes) * 1024)
                               .arg(seconds);
    // ulimit -v counts in KiB, so 2048 megabytes become 2097152. The extra "sh" fills $0; "$@"
    // then starts at the program and passes each argument on unsplit.
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), program} + args);
    Run r;
    // Waiting without a limit is enough here, as `timeout` ends the tool.
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) {
        r.output = QStringLiteral("%1 did not run: %2").arg(program, p.errorString());
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll() + p.readAllStandardError());
    // After a crash exitCode() has no meaning, so Run keeps its initial value.
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    // 124 is the exit code by which `timeout` reports that the time ran out.
    if (r.exitCode == 124)
        r.output += QStringLiteral("\n%1 ran out of its %2 s").arg(program).arg(seconds);
    return r;
}

QHash<QString, QHash<QString, int>> parseStat(const QString& report)
{
    return parseYosysStat(report);
}

} // namespace Flows
