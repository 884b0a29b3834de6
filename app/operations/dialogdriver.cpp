/*
 * Runs an action on a core's dialog once it is shown, and holds what such an action can use:
 * confirming the dialog inside a file transaction, changing its device and putting its estimate
 * into text. DialogDriver finds dialogs through an event filter on the application, installed from
 * its construction to its destruction, so it has to exist before the dialog is shown. The action
 * runs later, from the event loop.
 */
#include "dialogdriver.h"

#include "host/estimaterecorder.h"
#include "host/filetransaction.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "ipcore/modulegendialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>


namespace IPGen {

namespace {

const char drivenProperty[] = "_ipgen_driven";

} // namespace

DialogDriver::DialogDriver(Action action, QObject* parent)
    : QObject(parent), m_action(std::move(action))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DialogDriver::~DialogDriver()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool DialogDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<IPCore::ModuleGenDialog*>(watched);
        if (dialog && !dialog->property(drivenProperty).toBool()) {
            // A dialog hidden and shown again gets another Show event; the mark keeps it from
            // being counted, connected and driven twice. It sits on the dialog, so a second driver
            // skips it too.
            dialog->setProperty(drivenProperty, true);
            ++m_shown;
            connect(dialog, &QDialog::finished, this,
                    [this](int result) { m_lastAccepted = result == QDialog::Accepted; });
            // Without an action the driver still counts the dialog and notes its result.
            if (!m_action)
                return QObject::eventFilter(watched, event);
            // Two hops through the event queue: the first runs once exec() has
            // entered its loop, the second after whatever the dialog itself
            // queued when it was shown (its first estimate, for instance).
            QPointer<IPCore::ModuleGenDialog> guard(dialog);
            QTimer::singleShot(0, this, [this, guard] {
                // The dialog may be closed or deleted before the second hop; guard is null once it
                // is deleted, and a hidden dialog is left alone.
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard && guard->isVisible())
                        m_action(guard);
                });
            });
        }
    }
    // The event is passed on, not consumed, so the dialog still handles its own Show.
    return QObject::eventFilter(watched, event);
}

bool confirmDialog(IPCore::ModuleGenDialog* dialog, bool* unchanged)
{
    // accept() runs the core's code, after which the dialog may no longer exist; dialog itself
    // must not be used from there on.
    QPointer<IPCore::ModuleGenDialog> guard(dialog);
    // Opened before accept(), so that what the confirmation writes falls within the transaction.
    Host::FileTransaction transaction(dialog->createPath() + QLatin1Char('/') + dialog->fileName()
                                      + QStringLiteral(".ipc"));
    // Through the meta-object, as the OK button's signal reaches it: accept()
    // runs the core's whole confirmation sequence, message boxes included.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    // accept() can return with the dialog still open when the core refuses the parameters, so its
    // having run proves nothing.
    bool accepted =
        guard && !guard->isVisible() && guard->result() == QDialog::Accepted;
    if (accepted) {
        accepted = transaction.commit();
    } else {
        // *unchanged is set only on this path; after a failed commit() it keeps the caller's
        // value.
        const QString problems = transaction.rollBack();
        for (const QString& problem : problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            Host::error(problem);
        if (unchanged)
            *unchanged = problems.isEmpty();
    }
    if (!guard)
        return false;
    // A dialog that was not accepted is still open and would keep its exec() loop running.
    if (guard->isVisible())
        guard->reject();
    return accepted;
}

void retargetDialog(IPCore::ModuleGenDialog* dialog, const QString& deviceId)
{
    // The base dialog takes its device from an instance file's settings.
    QTemporaryDir dir;
    {
        // The inner block ends the QSettings object, which writes its file on destruction, while
        // the temporary directory still exists.
        QSettings settings(dir.filePath(QStringLiteral("device.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("target_device"), deviceId);
        dialog->setDevice(settings);
    }
    // Comes after setDevice(), so that the parameters are checked against the new device.
    dialog->checkParameters();
}

QStringList usageLines(const Host::EstimateRecorder& estimate)
{
    // An empty list means that no estimate was recorded, which differs from an estimate of zeros;
    // last() is read only when there is one.
    if (!estimate.hasRecord())
        return QStringList();
    const IPCore::numRecord& r = estimate.last();
    return {QStringLiteral("rSDP Usage: %1").arg(r.rsdpCount),
            QStringLiteral("DFF Usage: %1").arg(r.dffCount),
            QStringLiteral("LUT Usage: %1").arg(r.lutCount),
            QStringLiteral("MUX Usage: %1").arg(r.muxCount)};
}

} // namespace IPGen
