#include "instancefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace IPGen {

namespace {

// A value of an INI file as its text; QSettings splits one holding commas
// into a list.
QString textOf(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

InstanceFile InstanceFile::read(const QString& path)
{
    InstanceFile file;
    file.path = path;
    if (!QFileInfo(path).isFile())
        return file;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    file.readable = settings.status() == QSettings::NoError;
    const QString versionKey = QStringLiteral("version");
    file.hasVersion = settings.contains(versionKey);
    file.version = textOf(settings.value(versionKey));
    file.fileKey = textOf(settings.value(QStringLiteral("file"))).trimmed();
    for (const QString& key : settings.childKeys())
        file.header.insert(key, textOf(settings.value(key)));
    settings.beginGroup(QStringLiteral("Config"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys)
        file.config.insert(key, textOf(settings.value(key)));
    return file;
}

QString InstanceFile::ownName() const
{
    return QFileInfo(path).completeBaseName();
}

QString fileKeyMismatch(const InstanceFile& file)
{
    const QString own = file.ownName();
    if (file.fileKey.isEmpty() || file.fileKey == own)
        return QString();
    // A key that is no plain file name is the dialog's to refuse, with its reason.
    for (const QChar c : file.fileKey)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c.category() == QChar::Other_Control)
            return QString();
    return QStringLiteral(
               "%1: its \"file\" key names the instance \"%2\", but the file is %3.ipc: "
               "regenerating it would write %2.ipc and %2's module files instead of %3's. "
               "Rename the file to %2.ipc, or set file=%3 in it, and run again")
        .arg(QDir::toNativeSeparators(file.path), file.fileKey, own);
}

QString instanceFileProblem(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(shown);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("%1: not a readable file").arg(shown);
    // A copied or renamed file would regenerate the instance it came from.
    return fileKeyMismatch(InstanceFile::read(path));
}

} // namespace IPGen
