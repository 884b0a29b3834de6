#pragma once

#include "host/messages.h"

#include <QPlainTextEdit>

namespace IPGen {

// The log of host messages: one line per message, with its time, warnings and
// errors marked and coloured; long ones wrap, and the pane follows the newest
// one while it is scrolled to the end.
class LogPane : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit LogPane(QWidget* parent = nullptr);

    void addMessage(Host::Severity severity, const QString& text);
    // The messages so far, as plain lines without their times.
    QStringList messages() const { return m_messages; }

private:
    QStringList m_messages;
};

} // namespace IPGen
