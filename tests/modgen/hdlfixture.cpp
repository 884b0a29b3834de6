/*
 * Helpers that take a simulation configuration from a generator input file to something a
 * simulator can run. A configuration is written out as a .mod text and passed to the module
 * generator, which reports through a temporary message sink. For simulation, the code either
 * builds an Icarus command line for one module or writes a VHDL top level that instantiates many
 * modules, each beside a driver. External programs run synchronously, and their outcome can be
 * turned into a readable message. Failures come back as values or text, so the caller has to check
 * them.
 */
#include "hdlfixture.h"

#include "refmodel.h"

#include "host/messages.h"
#include "ipcore/kvmodgenproxy.h"

#include <QFile>
#include <QProcess>

namespace HdlFixture {

// Port A supplies the values with suffix _0 and port B those with suffix _1. The same name serves
// as module name and file name.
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
    // Both init lines are left out together when no init file is given. Any init setting other
    // than PortA selects port_B.
    if (!initFile.isEmpty()) {
        lines << QStringLiteral("-init_file %1").arg(initFile)
              << QStringLiteral("-init_match %1")
                     .arg(config.init == SimConfig::Init::PortA ? "port_A" : "port_B");
    }
    lines << QStringLiteral("-revision true");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Returns an empty string on success and a description of the failure otherwise.
QString generate(const SimConfig& config, bool verilog, const QString& dir,
                 const QString& initFile)
{
    // No separator is inserted, so dir must end with one: "out/" and "ram" give "out/ram_v.mod"
    // for Verilog. The suffix keeps the two languages' inputs apart in one directory.
    const QString modPath = dir + QLatin1String(config.name)
                            + (verilog ? QLatin1String("_v.mod") : QLatin1String("_vhd.mod"));
    QFile mod(modPath);
    if (!mod.open(QIODevice::WriteOnly)
        || mod.write(modFileText(config, verilog, dir, initFile).toUtf8()) < 0)
        return QStringLiteral("cannot write %1").arg(modPath);
    // Closing flushes buffered text, which must reach the disk before the generator is handed the
    // path.
    mod.close();
    QStringList messages;
    // The sink holds a reference to the local list, so it must not stay installed after this
    // function returns.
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
    // Error output is merged in, so the single readAll below returns both streams.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.started = process.waitForStarted(30000);
    if (!result.started) {
        result.output = process.errorString();
        return result;
    }
    // The second wait lets the killed process end before its output and exit status are read.
    if (!process.waitForFinished(timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("timed out after %1 s\n").arg(timeoutSeconds);
    }
    // Appending keeps the timeout note, if any, ahead of whatever the program had printed.
    result.output += QString::fromLocal8Bit(process.readAll());
    // A crashed or killed process has no meaningful exit code and is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString describe(const QString& program, const QStringList& arguments, const Run& result)
{
    QString output = result.output;
    if (output.size() > 4000)
        output = output.left(4000) + QLatin1String("\n...");
    // The output is substituted last, so percent signs in it cannot be taken for placeholders.
    return QStringLiteral("%1 %2: exit code %3\n%4")
        .arg(program, arguments.join(QLatin1Char(' ')))
        .arg(result.exitCode)
        .arg(output);
}

// The .v source and the .vvp result are relative names, so the compiler must run in the directory
// holding the generated module. The -P options override parameters of the root module tb_rsdp, and
// the DUT macro carries the module name.
QStringList icarusBenchArguments(const SimConfig& config, const QString& name)
{
    return {QStringLiteral("-g2005"),
            QStringLiteral("-DDUT=%1").arg(name),
            QStringLiteral("-Ptb_rsdp.WA=%1").arg(config.widthA),
            QStringLiteral("-Ptb_rsdp.WB=%1").arg(config.widthB),
            QStringLiteral("-Ptb_rsdp.AWA=%1").arg(addressBits(config.depthA)),
            QStringLiteral("-Ptb_rsdp.AWB=%1").arg(addressBits(config.depthB)),
            QStringLiteral("-o"),
            name + QLatin1String(".vvp"),
            QStringLiteral(RSDP_SOURCE_DIR "/tests/modgen/hdl/tb_rsdp.v"),
            name + QLatin1String(".v")};
}

// Declarations and statements are gathered separately in one pass, since VHDL wants all signals
// declared before "begin".
QString vhdlTopLevel(const std::vector<SimConfig>& configs,
                     const std::function<QString(const SimConfig&)>& vectors)
{
    QString top = QStringLiteral("library ieee;\nuse ieee.std_logic_1164.all;\n\n"
                                 "entity tb_all is\nend entity tb_all;\n\n"
                                 "architecture sim of tb_all is\n");
    QString body;
    int index = 0;
    const QStringList ports = {
        QStringLiteral("din"),  QStringLiteral("ada"),    QStringLiteral("clka"),
        QStringLiteral("cea"),  QStringLiteral("reseta"), QStringLiteral("oce"),
        QStringLiteral("dout"), QStringLiteral("adb"),    QStringLiteral("clkb"),
        QStringLiteral("ceb"),  QStringLiteral("resetb")};
    // A width of 8 gives "std_logic_vector(7 downto 0)". A width of 1 still gives a vector, "(0
    // downto 0)", not a plain std_logic.
    const auto vector = [](qint64 width) {
        return QStringLiteral("std_logic_vector(%1 downto 0)").arg(width - 1);
    };
    for (const SimConfig& config : configs) {
        // The running index keeps signals and labels unique even if two configurations share a
        // name.
        const QString prefix = QStringLiteral("c%1_").arg(index++);
        const QString name = QLatin1String(config.name);
        const int awa = addressBits(config.depthA), awb = addressBits(config.depthB);
        top += QStringLiteral("    signal %1din : %2;\n").arg(prefix, vector(config.widthA));
        top += QStringLiteral("    signal %1ada : %2;\n").arg(prefix, vector(awa));
        top += QStringLiteral("    signal %1dout : %2;\n").arg(prefix, vector(config.widthB));
        top += QStringLiteral("    signal %1adb : %2;\n").arg(prefix, vector(awb));
        top += QStringLiteral("    signal %1clka, %1cea, %1reseta, %1oce, %1clkb, %1ceb, "
                              "%1resetb : std_logic;\n")
                   .arg(prefix);
        QStringList map;
        // For the first configuration, din becomes "din => c0_din".
        for (const QString& port : ports)
            map << QStringLiteral("%1 => %2%1").arg(port, prefix);
        const QString portMap = map.join(QLatin1String(", "));
        body += QStringLiteral("    %1dut : entity work.%2 port map (%3);\n")
                    .arg(prefix, name, portMap);
        // The driver gets the same port map as the module, so its port names must match and both
        // connect to the same signals.
        body += QStringLiteral("    %1drv : entity work.rsdp_tb_driver\n"
                               "        generic map (NAME => \"%2\", VECTORS => \"%3\",\n"
                               "                     WA => %4, WB => %5, AWA => %6, AWB => %7)\n"
                               "        port map (%8);\n")
                    .arg(prefix, name, vectors(config))
                    .arg(config.widthA)
                    .arg(config.widthB)
                    .arg(awa)
                    .arg(awb)
                    .arg(portMap);
    }
    return top + QStringLiteral("begin\n") + body + QStringLiteral("end architecture sim;\n");
}

} // namespace HdlFixture
