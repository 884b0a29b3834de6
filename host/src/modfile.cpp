/*
 * Makes the generator's text input. genModFile() checks the file name, the lines and the directory
 * before it touches the disk, then saves everything in one atomic write and returns the path. An
 * empty return means that no file was written: after a reported error, or in a dry confirmation,
 * where the lines go to the recorder.
 */
#include "ipcore/ipcorefunctions.h"

#include "atomicwrite.h"
#include "dev/devicearg.h"
#include "host/dryconfirmation.h"
#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QFileInfo>

// Mod file: the generator's input. Line 1 is the header of modfileHeader():
//   #RSDP-MOD 1.0 device=<id> family=<family> name=<device name>
// then one "-key value" line per generator argument, each ended by "\n".

namespace IPCore {

QString modfileHeader(const DEV::DeviceArg& device)
{
    return QStringLiteral("#RSDP-MOD 1.0 device=%1 family=%2 name=%3")
        .arg(device.id(), device.family(), device.device());
}

QString fileTypeString(FileType type)
{
    // Every type other than Verilog is named "vhdl".
    return type == Verilog ? QStringLiteral("verilog") : QStringLiteral("vhdl");
}

QString genModFile(const QString& fileName, const QString& dir, const QStringList& lines)
{
    if (Host::DryConfirmation* dry = Host::DryConfirmation::active()) {
        dry->recordModLines(lines);
        return QString();
    }
    // The name is joined to `dir` below, so a separator in it could lead to another directory.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String("..")) {
        Host::error(QStringLiteral("mod file: the file name \"%1\" is empty or holds a path")
                        .arg(fileName));
        return QString();
    }
    // The directory "/work/ip/" and the name "ram" give "/work/ip/ram.mod"; cleaning drops the
    // trailing slash.
    const QString path = QDir::cleanPath(dir) + QLatin1Char('/') + fileName + QLatin1String(".mod");
    // One entry must stay one line of the file, since a break inside it would start another
    // argument. Entry i becomes line i + 1, the number reported; the message shows the breaks
    // escaped so that it stays on one line itself.
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))
            || line.contains(QChar(0))) {
            Host::error(QStringLiteral("%1: line %2 holds a line break or NUL character: %3")
                            .arg(path)
                            .arg(i + 1)
                            .arg(QString(line).replace(QLatin1Char('\n'), QLatin1String("\\n"))
                                     .replace(QLatin1Char('\r'), QLatin1String("\\r"))
                                     .replace(QChar(0), QLatin1String("\\0"))));
            return QString();
        }
    }
    if (!QFileInfo(dir).isDir()) {
        Host::error(QStringLiteral("%1: cannot write the mod file: the directory \"%2\" does not exist")
                        .arg(path, dir));
        return QString();
    }
    QByteArray text;
    for (const QString& line : lines) {
        text += line.toUtf8();
        text += '\n';
    }
    const QString problem = Host::writeFileAtomically(path, text);
    if (!problem.isEmpty()) {
        Host::error(QStringLiteral("mod file: %1").arg(problem));
        return QString();
    }
    // Recorded after the save succeeded, so a failed write adds no entry.
    Host::recordWrittenFile(path);
    return path;
}

} // namespace IPCore
