#pragma once

#include "host/host_global.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Host {

enum class Severity { Info, Warning, Error };

// The host message channel: every host message goes through here to one sink
// that the application installs (log pane or box in the GUI, standard error in
// batch). Without a sink, messages go to standard error.
HOST_EXPORT void message(Severity severity, const QString& text);
inline void info(const QString& text) { message(Severity::Info, text); }
inline void warning(const QString& text) { message(Severity::Warning, text); }
inline void error(const QString& text) { message(Severity::Error, text); }

using MessageSink = std::function<void(Severity, const QString&)>;
// Installs the sink and returns the previous one.
HOST_EXPORT MessageSink setMessageSink(MessageSink sink);

// Keeps a copy of the error messages sent on this thread while it lives; they
// still reach the sink. Recorders nest: each sees every error of its lifetime.
class HOST_EXPORT ErrorRecorder
{
public:
    ErrorRecorder();
    ~ErrorRecorder();
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    QStringList errors() const { return m_errors; }

private:
    friend void message(Severity, const QString&);
    friend class HeldMessages;
    QStringList m_errors;
    ErrorRecorder* m_outer;
};

// Holds back every message sent while it lives, for a check whose messages
// would repeat those of the real run: none reaches the sink, standard error
// or a recorder made before it (a recorder made within it still sees them).
class HOST_EXPORT HeldMessages
{
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

private:
    MessageSink m_previous;
    ErrorRecorder* m_recorders;
};

} // namespace Host
