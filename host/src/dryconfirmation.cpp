/*
 * Keeps, per thread, a chain of dry confirmations and another of estimate recorders: constructing
 * an object makes it the active one, and destroying it brings back the one before. Objects must
 * therefore be destroyed in reverse order of construction, on the thread that made them.
 */
#include "host/dryconfirmation.h"
#include "host/estimaterecorder.h"

namespace Host {

namespace {

thread_local DryConfirmation* activeDry = nullptr;
thread_local EstimateRecorder* activeRecorder = nullptr;

} // namespace

DryConfirmation::DryConfirmation() : m_previous(activeDry)
{
    activeDry = this;
}

DryConfirmation::~DryConfirmation()
{
    activeDry = m_previous;
}

DryConfirmation* DryConfirmation::active()
{
    return activeDry;
}

void DryConfirmation::clear()
{
    // Lines from recordModLines() alone leave this false; recordConfig() sets it.
    m_saved = false;
    m_path.clear();
    m_header.clear();
    m_options.clear();
    m_modLines.clear();
}

void DryConfirmation::recordConfig(const QString& path, const QMap<QString, QVariant>& header,
                                   const QMap<QString, QVariant>& options)
{
    m_saved = true;
    m_path = path;
    m_header = header;
    m_options = options;
}

void DryConfirmation::recordModLines(const QStringList& lines)
{
    m_modLines = lines;
}

EstimateRecorder::EstimateRecorder() : m_previous(activeRecorder)
{
    activeRecorder = this;
}

EstimateRecorder::~EstimateRecorder()
{
    activeRecorder = m_previous;
}

EstimateRecorder* EstimateRecorder::active()
{
    return activeRecorder;
}

void EstimateRecorder::record(const IPCore::numRecord& record)
{
    // Each call overwrites the record before, so the last estimate wins.
    m_has = true;
    m_last = record;
}

} // namespace Host
