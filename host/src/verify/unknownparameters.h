#pragma once

#include <QByteArray>
#include <QString>

namespace Host {

// The first parameter of a cell of module `moduleName` (in a netlist that
// Yosys wrote as JSON before elaborating the cells) whose value has unknown
// bits (x or z), as "cell (type): parameter NAME"; empty when there is none.
// Parameters named INIT... are left out: an x there is a power-up value
// (a memory's x bits are the documented zero, a register's are free) or a
// constant of the cell's logic, which the proof makes free. Any other
// parameter may steer how the cell's model is elaborated, where an x would
// be taken as one value.
QString unknownParameter(const QByteArray& netlistJson, const QString& moduleName);

} // namespace Host
