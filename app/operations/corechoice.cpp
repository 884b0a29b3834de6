/*
 * Decides which loaded core a command works with, from an explicit identifier, the type entry of
 * an instance file and a fallback. chooseCore reads the type once, looks identifiers up by exact
 * match and returns either a core or an error text, not both. Callers can therefore test the core
 * alone.
 */
#include "corechoice.h"

#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace IPGen {

const char kDefaultCoreId[] = "RAM_SDP";

namespace {

QString loadedIds(const QList<IPCore::BaseIPCore*>& cores)
{
    QStringList ids;
    for (IPCore::BaseIPCore* c : cores)
        ids << c->id();
    return ids.isEmpty() ? QStringLiteral("none") : ids.join(QStringLiteral(", "));
}

} // namespace

IPCore::BaseIPCore* findCore(const QList<IPCore::BaseIPCore*>& cores, const QString& id)
{
    for (IPCore::BaseIPCore* c : cores)
        if (c->id() == id)
            return c;
    return nullptr;
}

QString instanceType(const QString& ipcFile)
{
    // An empty result means "no type given" to chooseCore, so a missing file or a directory does
    // not count as an error here.
    if (ipcFile.isEmpty() || !QFileInfo(ipcFile).isFile())
        return QString();
    QSettings settings(ipcFile, QSettings::IniFormat);
    // Qt 5 needs the codec set before the first value is read; without it non-ASCII text is not
    // taken as UTF-8.
    settings.setIniCodec("UTF-8");
    return settings.value(QStringLiteral("type")).toString().trimmed();
}

CoreChoice chooseCore(const QList<IPCore::BaseIPCore*>& cores, const QString& explicitId,
                      const QString& ipcFile, const QString& fallbackId)
{
    CoreChoice choice;
    const QString type = instanceType(ipcFile);
    const QString shownFile = QDir::toNativeSeparators(ipcFile);
    if (!explicitId.isEmpty()) {
        choice.core = findCore(cores, explicitId);
        if (!choice.core) {
            choice.error = QStringLiteral("no IP core '%1' is loaded (loaded: %2)")
                               .arg(explicitId, loadedIds(cores));
        } else if (!type.isEmpty() && type != explicitId) {
            // The core was found but is dropped again, so that the caller sees a failure. A file
            // without a type passes this test.
            choice.core = nullptr;
            choice.error = QStringLiteral("%1: the instance is of type '%2', not '%3'")
                               .arg(shownFile, type, explicitId);
        }
        return choice;
    }
    // A type that is not loaded is an error and does not lead to the fallback, which would put the
    // instance in the hands of another core.
    if (!type.isEmpty()) {
        choice.core = findCore(cores, type);
        if (!choice.core)
            choice.error = QStringLiteral("%1: type '%2' names no loaded IP core (loaded: %3)")
                               .arg(shownFile, type, loadedIds(cores));
        return choice;
    }
    choice.core = findCore(cores, fallbackId);
    // A plug-in directory with one core alone needs no --core.
    if (!choice.core && cores.size() == 1)
        choice.core = cores.first();
    if (!choice.core)
        choice.error = QStringLiteral("no IP core '%1' is loaded (loaded: %2); choose one with --core")
                           .arg(fallbackId, loadedIds(cores));
    return choice;
}

} // namespace IPGen
