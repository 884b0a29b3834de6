#pragma once

#include "host/host_global.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Host {

// A confirmation that writes nothing, for a host that learns from a core's
// dialog what it makes of a configuration. While one lives (on the GUI thread):
// IPCore::writeIPConfig records what the dialog would save and reports
// success without writing; IPCore::genModFile records the generator's argument
// lines and refuses (without a message), so the generator never runs; the base
// dialog's overwrite question is not asked. Each new save replaces the last.
class HOST_EXPORT DryConfirmation
{
public:
    DryConfirmation();
    ~DryConfirmation();
    DryConfirmation(const DryConfirmation&) = delete;
    DryConfirmation& operator=(const DryConfirmation&) = delete;

    // The one that lives now, or null.
    static DryConfirmation* active();

    // Forgets what was recorded, before the next confirmation.
    void clear();

    // True once the dialog saved its configuration file.
    bool saved() const { return m_saved; }
    QString path() const { return m_path; }
    QMap<QString, QVariant> header() const { return m_header; }
    QMap<QString, QVariant> options() const { return m_options; }
    // The generator's argument lines, once the dialog handed them over.
    QStringList modLines() const { return m_modLines; }

    // Called by the host's writers.
    void recordConfig(const QString& path, const QMap<QString, QVariant>& header,
                      const QMap<QString, QVariant>& options);
    void recordModLines(const QStringList& lines);

private:
    DryConfirmation* m_previous = nullptr;
    bool m_saved = false;
    QString m_path;
    QMap<QString, QVariant> m_header;
    QMap<QString, QVariant> m_options;
    QStringList m_modLines;
};

} // namespace Host
