/*
 * Routes each message to one process-wide sink, or to stderr while none is set. Errors are also
 * appended to the calling thread's recorders, a stack linked from the innermost outwards.
 * Recorders and HeldMessages scopes must therefore end in reverse order of creation, on the thread
 * that made them.
 */
#include "host/messages.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace Host {

namespace {

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

MessageSink& currentSink()
{
    static MessageSink sink;
    return sink;
}

// The innermost recorder of this thread.
thread_local ErrorRecorder* innermostRecorder = nullptr;

const char* prefix(Severity severity)
{
    switch (severity) {
    case Severity::Info: return "";
    case Severity::Warning: return "warning: ";
    case Severity::Error: return "error: ";
    }
    return "";
}

} // namespace

ErrorRecorder::ErrorRecorder()
    : m_outer(innermostRecorder)
{
    innermostRecorder = this;
}

ErrorRecorder::~ErrorRecorder()
{
    innermostRecorder = m_outer;
}

// The silent sink drops the messages of other threads too, while recorders are detached for this
// thread only.
HeldMessages::HeldMessages()
    : m_previous(setMessageSink([](Severity, const QString&) {}))
    , m_recorders(innermostRecorder)
{
    innermostRecorder = nullptr;
}

HeldMessages::~HeldMessages()
{
    innermostRecorder = m_recorders;
    setMessageSink(m_previous);
}

void message(Severity severity, const QString& text)
{
    if (severity == Severity::Error)
        for (ErrorRecorder* r = innermostRecorder; r; r = r->m_outer)
            r->m_errors << text;
    // Copied under the mutex but called outside it, so that a sink may itself call message() or
    // setMessageSink() without deadlock.
    MessageSink sink;
    {
        QMutexLocker lock(&sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(severity, text);
        return;
    }
    std::fprintf(stderr, "%s%s\n", prefix(severity), text.toLocal8Bit().constData());
    std::fflush(stderr);
}

MessageSink setMessageSink(MessageSink sink)
{
    QMutexLocker lock(&sinkMutex());
    MessageSink previous = currentSink();
    currentSink() = std::move(sink);
    return previous;
}

} // namespace Host
