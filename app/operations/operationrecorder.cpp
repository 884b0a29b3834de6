#include "operationrecorder.h"

#include "core/editormanager.h"
#include "host/filetransaction.h"
#include "host/messageboxcatcher.h"

#include <QDir>

namespace IPGen {

OperationRecorder::OperationRecorder(const QString& command, OperationObserver& observer,
                                     OperationReport::Shape shape)
    : m_observer(observer)
{
    m_report.command = command;
    m_report.shape = shape;
    m_previous = Host::setMessageSink(
        [this](Host::Severity severity, const QString& text) { record(severity, text); });
    if (!m_observer.opensEditors()) {
        // The files the core asks editors for are listed in the report.
        m_editors = true;
        Core::EditorManager::setHandler([this](const QString& path) {
            m_report.opened << path;
            static Core::IEditor batchEditor{QString()};
            return &batchEditor;
        });
    }
}

OperationRecorder::~OperationRecorder()
{
    if (m_editors)
        Core::EditorManager::setHandler(Core::EditorManager::Handler());
    Host::setMessageSink(m_previous);
}

void OperationRecorder::record(Host::Severity severity, const QString& text)
{
    const OperationMessage message = OperationMessage::fromHost(severity, text);
    m_report.messages << message;
    if (severity == Host::Severity::Error)
        ++m_errors;
    if (m_previous) {
        m_previous(severity, text);
        return;
    }
    m_observer.message(message);
}

void OperationRecorder::addBox(const Host::CaughtBox& box)
{
    const OperationMessage message = OperationMessage::fromBox(box);
    m_report.messages << message;
    m_observer.message(message);
}

void OperationRecorder::addUsageError(const QString& text)
{
    m_report.messages << OperationMessage::fromHost(Host::Severity::Error, text);
}

void OperationRecorder::setInstance(const QString& path)
{
    m_report.members.insert(QStringLiteral("instance"), QDir::toNativeSeparators(path));
}

void OperationRecorder::setUsage(const QStringList& lines)
{
    m_report.hasUsage = true;
    m_report.usage = lines;
}

void OperationRecorder::setWritten(const QStringList& files)
{
    m_report.hasFiles = true;
    m_report.written = files;
}

void OperationRecorder::setResultShown(bool shown)
{
    m_report.resultShown = shown;
}

void OperationRecorder::listRemoved()
{
    m_report.hasRemoved = true;
}

void OperationRecorder::insert(const QString& key, const QJsonValue& value)
{
    m_report.members.insert(key, value);
}

int OperationRecorder::finish(int exitCode)
{
    m_report.exitCode = exitCode;
    if (m_report.hasFiles)
        m_report.removed = Host::FileTransaction::removedFiles();
    m_observer.finished(m_report);
    return exitCode;
}

} // namespace IPGen
