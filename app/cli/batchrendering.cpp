#include "batchrendering.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace IPGen {

namespace {

// Installed on the application, so it sees every object's events first.
class NoRendering : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the platform window is shown: a window that is
            // not shown on screen is never exposed, so never painted for it.
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->isWindow())
                    widget->setAttribute(Qt::WA_DontShowOnScreen);
            }
            return false;
        case QEvent::UpdateRequest:
            // What update() and a shown window post to have the dirty
            // widgets painted into the window's backing store.
            return true;
        default:
            return false;
        }
    }
};

void installFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new NoRendering(app));
}

} // namespace

void renderNothingInBatch()
{
    // A list: the first platform plug-in that loads is used.
    qputenv("QT_QPA_PLATFORM", "minimal;offscreen");
    // Runs inside the application's constructor, before any widget exists.
    qAddPreRoutine(installFilter);
}

namespace {

QtMessageHandler previousHandler = nullptr;

void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg
        && (text == QLatin1String("This plugin does not support propagateSizeHints()")
            || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

void quietOffscreenNotes()
{
    previousHandler = qInstallMessageHandler(dropOffscreenNotes);
}

} // namespace IPGen
