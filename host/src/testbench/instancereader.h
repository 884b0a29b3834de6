#pragma once

#include "testbench/testbench.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Host {

// The options of an rSDP instance file (.ipc) that its test bench needs,
// each checked; the first fault is kept with the key it concerns:
// "ram.ipc: Config/DEPTH_A: expected a whole number from 1 to 2147483647, got "12x"".
class InstanceReader
{
public:
    // `shown` names the file in messages.
    InstanceReader(const QString& path, const QString& shown);

    // Fills the bench model's instance part (names, language, memory, reset,
    // initialization port) and `initFile` (the file as the instance names it,
    // empty without one). False, with error(), at the first fault.
    bool read(rsdp::TestbenchModel& model, QString& initFile);
    QString error() const { return m_error; }

private:
    // Records the fault of `key` (empty: of the whole file).
    bool fail(const QString& key, const QString& reason);
    QString text(const QString& key) const { return m_settings.value(key).toString(); }
    bool number(const QString& key, qint64 min, qint64 max, std::int64_t& value);
    bool choice(const QString& key, const QStringList& allowed, int& index);

    QString m_path;
    QSettings m_settings;
    QString m_error;
};

} // namespace Host
