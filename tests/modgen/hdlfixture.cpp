#include "hdlfixture.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include <QFile>
#include <QProcess>

namespace HdlFixture {

QString modFileText(const SimConfig& config, bool verilog, const QString& dir,
                    const QString& initFile)
{
    QStringList lines = {
        QStringLiteral("#RSDP-MOD 1.0 device=MX160-FG484-C7 family=Meridian name=MX160"),
        QStringLiteral("-mod_name %1").arg(QLatin1String(config.name)),
        QStringLiteral("-file_name %1").arg(QLatin1String(config.name)),
        QStringLiteral("-path %1").arg(dir),
        QStringLiteral("-type RAM_SDP"),
        QStringLiteral("-file_type %1").arg(verilog ? "verilog" : "vhdl"),
        QStringLiteral("-depth_0 %1").arg(config.depthA),
        QStringLiteral("-depth_1 %1").arg(config.depthB),
        QStringLiteral("-width_0 %1").arg(config.widthA),
        QStringLiteral("-width_1 %1").arg(config.widthB),
        QStringLiteral("-read_mode %1").arg(config.pipeline ? "pipeline" : "bypass"),
        QStringLiteral("-reset_mode %1").arg(config.async ? "async" : "sync"),
    };
    if (!initFile.isEmpty()) {
        lines << QStringLiteral("-init_file %1").arg(initFile)
              << QStringLiteral("-init_match %1")
                     .arg(config.init == SimConfig::Init::PortA ? "port_A" : "port_B");
    }
    lines << QStringLiteral("-revision true");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString generate(const SimConfig& config, bool verilog, const QString& dir,
                 const QString& initFile)
{
    const QString modPath = dir + QLatin1String(config.name)
                            + (verilog ? QLatin1String("_v.mod") : QLatin1String("_vhd.mod"));
    QFile mod(modPath);
    if (!mod.open(QIODevice::WriteOnly)
        || mod.write(modFileText(config, verilog, dir, initFile).toUtf8()) < 0)
        return QStringLiteral("cannot write %1").arg(modPath);
    mod.close();
    QStringList messages;
    const Host::MessageSink previous = Host::setMessageSink(
        [&messages](Host::Severity, const QString& text) { messages << text; });
    const int result = KvModGenProxy().startModGen(
        modPath, verilog ? IPCore::Verilog : IPCore::VHDL, false);
    Host::setMessageSink(previous);
    if (result == KvModGenProxy::Success)
        return {};
    return QStringLiteral("startModGen gave %1: %2").arg(result).arg(messages.join(QLatin1String("; ")));
}

Run run(const QString& program, const QStringList& arguments, const QString& workDir,
        int timeoutSeconds)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.started = process.waitForStarted(30000);
    if (!result.started) {
        result.output = process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("timed out after %1 s\n").arg(timeoutSeconds);
    }
    result.output += QString::fromLocal8Bit(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString describe(const QString& program, const QStringList& arguments, const Run& result)
{
    QString output = result.output;
    if (output.size() > 4000)
        output = output.left(4000) + QLatin1String("\n...");
    return QStringLiteral("%1 %2: exit code %3\n%4")
        .arg(program, arguments.join(QLatin1Char(' ')))
        .arg(result.exitCode)
        .arg(output);
}

} // namespace HdlFixture
