#include "ipcore/ipcorefunctions.h"

#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

// IP configuration files are INI files written through QSettings: the header
// keys at the top level (QSettings' [General] section), the options in the
// group [Config]. They are written to a temporary file beside the target,
// read back, and only then renamed over it, so a failed write leaves the old
// file as it was.

namespace IPCore {

namespace {

bool readsBack(const QString& path, const QMap<QString, QVariant>& header,
               const QMap<QString, QVariant>& options)
{
    QSettings check(path, QSettings::IniFormat);
    if (check.status() != QSettings::NoError)
        return false;
    for (auto it = header.begin(); it != header.end(); ++it)
        if (check.value(it.key()).toString() != it.value().toString())
            return false;
    check.beginGroup(QStringLiteral("Config"));
    for (auto it = options.begin(); it != options.end(); ++it)
        if (check.value(it.key()).toString() != it.value().toString())
            return false;
    return true;
}

} // namespace

bool writeIPConfig(const QString& path, const QMap<QString, QVariant>& header,
                   const QMap<QString, QVariant>& options)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) {
        Host::error(QStringLiteral("%1: cannot write the IP configuration: the directory does not exist")
                        .arg(path));
        return false;
    }
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + QLatin1String(".XXXXXX")));
    if (!temp.open()) {
        Host::error(QStringLiteral("%1: cannot write the IP configuration: %2").arg(path, temp.errorString()));
        return false;
    }
    temp.close();
    {
        QSettings settings(temp.fileName(), QSettings::IniFormat);
        settings.clear();
        for (auto it = header.begin(); it != header.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.beginGroup(QStringLiteral("Config"));
        for (auto it = options.begin(); it != options.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            Host::error(QStringLiteral("%1: cannot write the IP configuration").arg(path));
            return false;
        }
    }
    if (!readsBack(temp.fileName(), header, options)) {
        Host::error(QStringLiteral("%1: the IP configuration did not read back as written").arg(path));
        return false;
    }
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        Host::error(QStringLiteral("%1: cannot replace the IP configuration").arg(path));
        return false;
    }
    temp.setAutoRemove(false);
    Host::recordWrittenFile(target.absoluteFilePath());
    QFile::setPermissions(target.absoluteFilePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    return true;
}

} // namespace IPCore
