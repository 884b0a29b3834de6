#pragma once

#include <QByteArray>
#include <QString>

namespace Host {
namespace Proof {

// The read register of a pipeline module, found by what it does rather than
// by its name: in the module flattened (Yosys's JSON after proc and flatten),
// each bit of dout is driven, through logic without state, by one register
// bit (the output register), and that bit's data input by one other register
// bit of its own, shared with no other bit of dout (the read register; a
// register shared by several bits, an enable say, is control). So the
// register may be split into lanes, sit in a submodule, reset either way, or
// be a synchronous memory read port's data.
struct ReadRegister {
    // Yosys's signal expression of the read register, the bit of dout 0
    // last (as `connect -set` takes it); empty when none was found.
    QString sigspec;
    // How the module shows it: its signals, most significant first.
    QString shown;
    // Why none was found: which bit of dout lacks what.
    QString problem;
};

ReadRegister findReadRegister(const QByteArray& json, const QString& moduleName);

} // namespace Proof
} // namespace Host
