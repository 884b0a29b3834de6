/*
 * Swaps in a message sink that gathers each text, dropping its severity, and puts the previous
 * sink back on destruction, so nested logs must end in reverse order.
 */
#pragma once

#include "host/messages.h"

#include <QStringList>

// Collects host messages while it lives.
class MessageLog
{
public:
    MessageLog()
    {
        m_previous = Host::setMessageSink([this](Host::Severity, const QString& text) {
            m_messages.append(text);
        });
    }
    ~MessageLog() { Host::setMessageSink(m_previous); }

    QStringList messages() const { return m_messages; }
    QString joined() const { return m_messages.join(QLatin1Char('\n')); }
    void clear() { m_messages.clear(); }

private:
    Host::MessageSink m_previous;
    QStringList m_messages;
};
