#include "ipcore/ipcorefunctions.h"

#include <QDir>
#include <QFileInfo>

namespace IPCore {

bool isUnderDir(const QString& dir, const QString& path)
{
    if (dir.isEmpty() || path.isEmpty())
        return false;
    const QString base = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (item == base)
        return true;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return item.startsWith(prefix);
}

} // namespace IPCore

namespace IPCore {

QString resolveInstanceFilePath(const QString& dir, const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    const QString path = QDir::fromNativeSeparators(stored);
    const QString base = QFileInfo(dir).absoluteFilePath();
    return QDir::cleanPath(QFileInfo(path).isAbsolute() ? path : base + QLatin1Char('/') + path);
}

QString instanceFilePath(const QString& dir, const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString base = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return QDir(base).relativeFilePath(resolveInstanceFilePath(base, path));
}

} // namespace IPCore
