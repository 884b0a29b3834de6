#include "windowanswerer.h"

#include "dialogdriver.h"
#include "instancecheck.h"
#include "instancefile.h"
#include "operationrecorder.h"
#include "optionrules.h"
#include "settingsroundtrip.h"

#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "ipcore/modulegendialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace IPGen {

namespace {

// While it lives, watches the next configuration dialog, without taking it
// from a DialogDriver: records the instance file it wrote when it closes
// accepted, and runs an action on it once it is shown (from its modal loop,
// before anything else is queued).
class InstanceWatcher : public QObject
{
public:
    std::function<void(IPCore::ModuleGenDialog*)> onShown;
    QString accepted; // the .ipc file of the dialog that closed accepted

    InstanceWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~InstanceWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<IPCore::ModuleGenDialog*>(watched)) {
                m_seen = true;
                QPointer<IPCore::ModuleGenDialog> guard(dialog);
                connect(dialog, &QDialog::finished, this, [this, guard](int result) {
                    if (guard && result == QDialog::Accepted)
                        accepted = guard->createPath() + QLatin1Char('/') + guard->fileName()
                                   + QLatin1String(".ipc");
                });
                if (onShown)
                    QTimer::singleShot(0, dialog, [this, guard] {
                        if (guard && guard->isVisible())
                            onShown(guard);
                    });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

// The options of the instance file that the dialog did not take as written,
// as warnings. The dialog has read the file by the time it is shown, so its
// widgets tell what it made of each value, and what it would save tells
// which keys it keeps.
void warnOfOptions(const InstanceFile& file, IPCore::ModuleGenDialog* dialog)
{
    const OptionRules rules = OptionRules::fromDialog(dialog);
    QStringList problems = optionProblems(file, rules);
    {
        Host::MessageBoxCatcher quiet;  // its checks speak again on OK
        problems += roundTripProblems(file, rules, dryConfirm(dialog), dialog->createPath());
    }
    const QString shown = QDir::toNativeSeparators(file.path);
    for (const QString& p : problems)
        Host::warning(QStringLiteral("%1: %2").arg(shown, p));
}

} // namespace

void WindowAnswerer::coreChosen(const DialogContext& context)
{
    if (chosen)
        chosen(context);
}

int WindowAnswerer::answer(OperationRecorder& report, const DialogContext& context,
                           const std::function<void()>& show)
{
    asked = true;
    InstanceWatcher watcher;
    const InstanceFile* file = context.file;
    const QString device = context.device;
    if (!device.isEmpty())
        Host::info(QCoreApplication::translate(
                       "MainWindow",
                       "Re-opening %1 for %2: the instance changes to it when OK succeeds.")
                       .arg(context.shown, device));
    if (file || !device.isEmpty())
        // Once shown: the round trip presses OK in a confirmation that
        // writes nothing, which needs the dialog's own loop.
        watcher.onShown = [file, device](IPCore::ModuleGenDialog* dialog) {
            if (!device.isEmpty())
                retargetDialog(dialog, device);
            if (file)
                warnOfOptions(*file, dialog);
        };
    show();
    accepted = watcher.accepted.isEmpty() ? QString() : QDir::cleanPath(watcher.accepted);
    if (!accepted.isEmpty())
        report.setInstance(accepted);
    return report.finish(accepted.isEmpty() ? ExitFailure : ExitOk);
}

} // namespace IPGen
