/*
 * Finds the initialization file, reads it for one memory port and passes the reader's findings on
 * as host messages.
 */
#include "initfilereading.h"

#include "host/inputfiles.h"
#include "host/messages.h"
#include "regularfilesource.h"

#include "modgen/initfile.h"

#include <QDir>
#include <QFileInfo>

#include <string>

namespace Host {

QString initFilePath(const QString& given, const QString& baseDir)
{
    const QString path = QDir::fromNativeSeparators(given);
    // With the base "/work/ip", "init/a.mi" gives "/work/ip/init/a.mi"; whether the file exists is
    // not checked here.
    return QFileInfo(path).isAbsolute() ? path : QDir(baseDir).filePath(path);
}

bool readInitFile(const QString& given, const QString& baseDir, const rsdp::SdpConfig& memory,
                  rsdp::InitMatch match, const QString& where, rsdp::MiContent& content)
{
    const QString path = initFilePath(given, baseDir);
    RegularFileSource file(path);
    if (!file.isOpen()) {
        Host::error(where
                    + QStringLiteral("the initialization file %1 %2").arg(path, file.problem()));
        return false;
    }
    // Recorded as soon as it is open, so a file with faulty content is listed too.
    Host::recordInputFile(path);
    const bool portA = match == rsdp::InitMatch::PortA;
    // The port's own depth and width come first, then the other port's width. With A at 1024 x 8
    // and B at 512 x 16, port B gets 512, 16 and 8.
    const rsdp::MiPort port{portA ? "port A" : "port B", portA ? memory.depthA : memory.depthB,
                            portA ? memory.widthA : memory.widthB,
                            portA ? memory.widthB : memory.widthA, portA ? "port B" : "port A"};
    const std::string source = path.toStdString();
    content = rsdp::readInitFileByContent(source, file, source, port);
    // When there are errors, just these are reported; warnings and notes are dropped.
    if (content.errors.empty()) {
        for (const std::string& warning : content.warnings)
            Host::warning(QString::fromStdString(warning));
        for (const std::string& note : content.notes)
            Host::info(QString::fromStdString(note));
        return true;
    }
    for (const std::string& error : content.errors)
        Host::error(QString::fromStdString(error));
    return false;
}

} // namespace Host
