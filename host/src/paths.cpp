/*
 * Tests and converts instance file paths. instanceFilePath() makes a path relative to the instance
 * directory, and resolveInstanceFilePath() turns a relative one back into an absolute path.
 * canonicalInstanceDir() resolves links first, so that two spellings of one directory give the
 * same relative path.
 */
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
    // The closing slash keeps /a/bc from counting as under /a/b; the root already ends in one.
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

QString canonicalInstanceDir(const QString& dir)
{
    QString existing = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QStringList missing;
    for (;;) {
        // Empty for a path that does not exist, so the loop climbs to the nearest existing parent:
        // with /link leading to /real and no x there, /link/x/y gives /real/x/y.
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            missing.prepend(canonical);
            // A canonical root joins as //x, which cleanPath() folds to /x.
            return QDir::cleanPath(missing.join(QLatin1Char('/')));
        }
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        if (parent == existing) // the root, which always exists
            return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
        missing.prepend(info.fileName());
        existing = parent;
    }
}

QString instanceFilePath(const QString& dir, const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString base = canonicalInstanceDir(dir);
    // The file's own name stays as given (a link to a memory file is the
    // user's choice of name); its directory is taken in its one form.
    const QFileInfo target(resolveInstanceFilePath(base, path));
    return QDir(base).relativeFilePath(canonicalInstanceDir(target.absolutePath())
                                       + QLatin1Char('/') + target.fileName());
}

} // namespace IPCore
