#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

namespace Host {

// Keeps the record of the last IPCore::calSdp call while it lives (on the GUI
// thread), so that a host command can read the estimate a core's dialog made
// without knowing the core's parameters.
class HOST_EXPORT EstimateRecorder
{
public:
    EstimateRecorder();
    ~EstimateRecorder();
    EstimateRecorder(const EstimateRecorder&) = delete;
    EstimateRecorder& operator=(const EstimateRecorder&) = delete;

    static EstimateRecorder* active();

    void clear() { m_has = false; m_last = IPCore::numRecord(); }
    // True once an estimate was made since the last clear().
    bool hasRecord() const { return m_has; }
    const IPCore::numRecord& last() const { return m_last; }

    void record(const IPCore::numRecord& record);

private:
    EstimateRecorder* m_previous = nullptr;
    bool m_has = false;
    IPCore::numRecord m_last;
};

} // namespace Host
