/*
 * Keeps a short list of file paths, newest first, and moves it between memory and a QSettings
 * value, with paths made absolute and clean so that one file has one spelling.
 */
#include "recentprojects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace IPGen {

const char RecentProjects::kKey[] = "recentProjects";

namespace {

QString normalized(const QString& file)
{
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

} // namespace

RecentProjects RecentProjects::load(const QSettings& settings, const char* key)
{
    RecentProjects recent;
    recent.m_key = key;
    const QStringList stored = settings.value(QLatin1String(key)).toStringList();
    for (const QString& f : stored) {
        if (f.trimmed().isEmpty())
            continue;
        const QString path = normalized(f);
        if (!recent.m_files.contains(path) && recent.m_files.size() < kMaximum)
            recent.m_files << path;
    }
    return recent;
}

void RecentProjects::save(QSettings& settings) const
{
    settings.setValue(QLatin1String(m_key), m_files);
}

void RecentProjects::add(const QString& file)
{
    const QString path = normalized(file);
    // Taken out before it is put first, so a known file moves up instead of appearing twice:
    // adding c to [a, b, c] gives [c, a, b].
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > kMaximum)
        m_files.removeLast();
}

void RecentProjects::remove(const QString& file)
{
    m_files.removeAll(normalized(file));
}

} // namespace IPGen
