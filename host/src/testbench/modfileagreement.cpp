#include "host/testbench.h"

#include "ipcore/ipcorefunctions.h"
#include "modgen/modfilereading.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>

#include <optional>

namespace Host {

namespace {

// A "-key value" line as its key and value; other lines (the header) whole.
QPair<QString, QString> keyAndValue(const QString& line)
{
    // Only the first space separates, so "-k 1 2" gives "-k" and "1 2"; an option without a space
    // has an empty value.
    if (!line.startsWith(QLatin1Char('-')))
        return {line, QString()};
    const int space = line.indexOf(QLatin1Char(' '));
    return space < 0 ? qMakePair(line, QString()) : qMakePair(line.left(space), line.mid(space + 1));
}

// The initialization file is named as the dialog holds it, which is absolute
// or relative to the output directory depending on whether a project was open
// (the mod file's own directory): two names of one file agree.
bool sameInitFile(const QPair<QString, QString>& inMod, const QPair<QString, QString>& asked,
                  const QDir& modDir)
{
    if (inMod.first != QLatin1String("-init_file") || asked.first != inMod.first
        || inMod.second.isEmpty() || asked.second.isEmpty())
        return false;
    const QString mod = QDir::cleanPath(modDir.absoluteFilePath(inMod.second));
    const QString ask = QDir::cleanPath(modDir.absoluteFilePath(asked.second));
    if (mod == ask)
        return true;
    // One file reached through a symbolic link and not: its name is its own,
    // so the names of the directories that hold it are compared in their
    // one form.
    const QFileInfo m(mod), a(ask);
    return m.fileName() == a.fileName()
           && IPCore::canonicalInstanceDir(m.absolutePath())
                  == IPCore::canonicalInstanceDir(a.absolutePath());
}

// The output directory named in two forms (one through a symbolic link):
// one directory on disk. Or the instance was moved with its files (a project
// cloned to another place): the mod file names the directory it was generated
// in, but it sits in the one asked for now, beside the instance file. What
// the generator wrote does not depend on that directory (the memory file is
// named relative to it), so the module still agrees.
bool sameOutputDir(const QPair<QString, QString>& inMod, const QPair<QString, QString>& asked,
                   const QDir& modDir)
{
    if (inMod.first != QLatin1String("-path") || asked.first != inMod.first
        || inMod.second.isEmpty() || asked.second.isEmpty())
        return false;
    const QString askedDir = IPCore::canonicalInstanceDir(asked.second);
    return IPCore::canonicalInstanceDir(inMod.second) == askedDir
           || IPCore::canonicalInstanceDir(modDir.absolutePath()) == askedDir;
}

} // namespace

QString modFileDisagreement(const QString& modPath, const QStringList& lines,
                            const QString& instanceFile)
{
    const QString shownMod = QDir::toNativeSeparators(modPath);
    const QString shownIpc = QDir::toNativeSeparators(instanceFile);
    const QString again = QStringLiteral("generate it again (ipgen regenerate %1 --force)")
                              .arg(shownIpc);
    if (!QFileInfo::exists(modPath) && !QFileInfo(modPath).isSymLink())
        return QStringLiteral("%1: the mod file, from which the module is generated, does not "
                              "exist; generate the module again (ipgen regenerate %2 --force)")
            .arg(shownMod, shownIpc);
    // readModFileText() reports its own fault; it is repeated here as the answer.
    const std::optional<QByteArray> text = readModFileText(modPath);
    if (!text)
        return QStringLiteral("%1: the mod file cannot be read (see above); %2")
            .arg(shownMod, again);
    // Only the line ends may differ: "\n" as written, or "\r\n" after an editor.
    QStringList found = QString::fromUtf8(*text).split(QLatin1Char('\n'));
    if (!found.isEmpty() && found.last().isEmpty())
        found.removeLast();
    for (QString& line : found)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    const int common = qMin(found.size(), lines.size());
    for (int i = 0; i < common; ++i) {
        if (found.at(i) == lines.at(i))
            continue;
        const auto inMod = keyAndValue(found.at(i));
        const auto asked = keyAndValue(lines.at(i));
        if (sameInitFile(inMod, asked, QFileInfo(modPath).absoluteDir())
            || sameOutputDir(inMod, asked, QFileInfo(modPath).absoluteDir()))
            continue;
        if (inMod.first == asked.first && inMod.first.startsWith(QLatin1Char('-')))
            return QStringLiteral("%1:%2: the module was generated with %3 %4, but %5 asks for "
                                  "%6; %7")
                .arg(shownMod).arg(i + 1)
                .arg(inMod.first, inMod.second, shownIpc, asked.second, again);
        return QStringLiteral("%1:%2: the mod file holds \"%3\", but %4 asks for \"%5\"; %6")
            .arg(shownMod).arg(i + 1).arg(found.at(i), shownIpc, lines.at(i), again);
    }
    if (found.size() > common)
        return QStringLiteral("%1:%2: the mod file holds \"%3\", which %4 does not ask for; %5")
            .arg(shownMod).arg(common + 1).arg(found.at(common), shownIpc, again);
    if (lines.size() > common)
        return QStringLiteral("%1:%2: the mod file ends, but %3 asks for \"%4\"; %5")
            .arg(shownMod).arg(common + 1).arg(shownIpc, lines.at(common), again);
    return QString();
}

} // namespace Host
