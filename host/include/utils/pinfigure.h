#pragma once

#include "host/host_global.h"

#include <QString>
#include <Qt>

namespace Utils {

// One row of a module's pin symbol. An empty name is a gap.
class HOST_EXPORT PinFigure
{
public:
    PinFigure(const QString& name, int direction, bool isBus, Qt::AlignmentFlag side);

    QString name() const { return m_name; }
    int direction() const { return m_direction; }   // 0 input, 1 output
    bool isBus() const { return m_isBus; }
    Qt::AlignmentFlag side() const { return m_side; } // Qt::AlignLeft or Qt::AlignRight

    bool operator==(const PinFigure& o) const
    {
        return m_name == o.m_name && m_direction == o.m_direction && m_isBus == o.m_isBus
               && m_side == o.m_side;
    }

private:
    QString m_name;
    int m_direction;
    bool m_isBus;
    Qt::AlignmentFlag m_side;
};

} // namespace Utils
