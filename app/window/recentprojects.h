#pragma once

#include <QStringList>

class QSettings;

namespace IPGen {

// The recently used projects (or, under another key, instances), most recent
// first, kept in the application's settings under kKey. Reading drops entries
// that are empty or repeated and keeps at most kMaximum.
class RecentProjects
{
public:
    static const char kKey[];
    static const int kMaximum = 8;

    static RecentProjects load(const QSettings& settings, const char* key = kKey);
    void save(QSettings& settings) const;

    QStringList files() const { return m_files; }
    // Puts the file first (as a clean absolute path), dropping the oldest beyond kMaximum.
    void add(const QString& file);
    void remove(const QString& file);
    void clear() { m_files.clear(); }

private:
    const char* m_key = kKey;
    QStringList m_files;
};

} // namespace IPGen
