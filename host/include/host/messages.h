#pragma once

#include "host/host_global.h"

#include <QString>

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

} // namespace Host
