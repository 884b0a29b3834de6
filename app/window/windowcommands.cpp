#include "windowcommands.h"

#include "commonoptions.h"
#include "dialogdriver.h"
#include "instancedialog.h"
#include "mainwindow.h"
#include "operationrecorder.h"
#include "optionrules.h"
#include "scriptedchanges.h"
#include "screenshot.h"

#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "ipcore/modulegendialog.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMetaEnum>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace IPGen {

namespace {

// Prints a message box that a Host::MessageBoxCatcher answered to standard
// error: "TITLE: TEXT", and the answer in brackets when it had a choice.
void printBox(const Host::CaughtBox& box)
{
    QString line = QStringLiteral("%1: %2").arg(box.title, box.text);
    // A box with a choice says which answer it got.
    const int buttons = int(box.buttons);
    if (buttons & (buttons - 1)) {
        const QMetaObject& meta = QMessageBox::staticMetaObject;
        const QMetaEnum names = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
        const char* answer = names.valueToKey(box.answer);
        line += QStringLiteral(" [%1]").arg(QLatin1String(answer ? answer : "closed"));
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Runs a core's dialog: with a screenshot file, saves a picture of the dialog
// and cancels it; otherwise the user decides. Exit 0 when it closed accepted.
template <typename Run>
int runDialog(const QString& screenshot, const ScriptedChanges& changes, Run run)
{
    QString screenshotError;
    DialogDriver::Action prepare;
    std::unique_ptr<Host::MessageBoxCatcher> catcher;
    if (!screenshot.isEmpty()) {
        // Nobody is there to answer a box.
        catcher.reset(new Host::MessageBoxCatcher);
        catcher->setObserver(printBox);
    }
    if (!screenshot.isEmpty() || !changes.isEmpty()) {
        prepare = [&](IPCore::ModuleGenDialog* dialog) {
            const OptionRules rules = OptionRules::fromDialog(dialog);
            QStringList problems = setProblems(changes, rules);
            if (problems.isEmpty())
                applyGeneral(dialog, changes);
            // The round trip presses OK without writing: only for --set values.
            if (problems.isEmpty() && !changes.sets.isEmpty()) {
                const SetRoundTrip trip = applySets(dialog, changes, rules, nullptr);
                problems = trip.problems;
                if (!trip.failure.isEmpty())
                    problems << trip.failure;
            }
            for (const QString& p : problems)
                Host::warning(p);
            if (screenshot.isEmpty())
                return;
            showCorePage(dialog);
            screenshotError = saveScreenshot(dialog, screenshot);
            dialog->reject();
        };
    }
    DialogDriver driver(prepare);
    run();
    if (driver.dialogsShown() == 0) {
        // The core refused the instance and said why; a screenshot needs a dialog.
        if (!screenshot.isEmpty())
            Host::error(QStringLiteral("%1: no dialog was shown to take a picture of")
                            .arg(QDir::toNativeSeparators(screenshot)));
        return ExitFailure;
    }
    if (!screenshot.isEmpty()) {
        if (screenshotError.isEmpty())
            return ExitOk;
        Host::error(screenshotError);
        return ExitFailure;
    }
    if (!driver.lastAccepted()) {
        Host::info(QStringLiteral("cancelled; nothing was generated"));
        return ExitFailure;
    }
    return ExitOk;
}

// A user's answer to the core's dialog, as runDialog() has it.
class UserAnswerer : public DialogAnswerer
{
public:
    UserAnswerer(const QString& screenshot, const ScriptedChanges& changes)
        : m_screenshot(screenshot), m_changes(changes)
    {
    }

    bool isScripted() const override { return false; }
    int answer(OperationRecorder& report, const DialogContext&,
               const std::function<void()>& show) override
    {
        return report.finish(runDialog(m_screenshot, m_changes, show));
    }

private:
    QString m_screenshot;
    ScriptedChanges m_changes;
};

// The messages on standard error as they come, as the host prints them
// where nobody takes them.
class StandardErrorObserver : public OperationObserver
{
public:
    void message(const OperationMessage& m) override
    {
        const char* prefix = m.kind == OperationMessage::Kind::Error     ? "error: "
                             : m.kind == OperationMessage::Kind::Warning ? "warning: "
                                                                         : "";
        std::fprintf(stderr, "%s%s\n", prefix, m.text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
};

} // namespace

int runCreate(const CommonOptions& options, const QString& dir, const QString& deviceId,
              const ScriptedChanges& changes, const QString& screenshot)
{
    NewRequest request;
    request.common = options;
    request.dir = dir;
    request.device = deviceId;
    Host::PluginLoader loader;
    UserAnswerer answerer(screenshot, changes);
    StandardErrorObserver observer;
    OperationRecorder report(QStringLiteral("create"), observer);
    return runNewDialog(request, loader, answerer, report);
}

int runOpen(const CommonOptions& options, const QString& file, const QString& screenshot)
{
    OpenRequest request;
    request.common = options;
    request.file = file;
    Host::PluginLoader loader;
    UserAnswerer answerer(screenshot, ScriptedChanges());
    StandardErrorObserver observer;
    OperationRecorder report(QStringLiteral("open"), observer);
    return runOpenDialog(request, loader, answerer, report);
}

int runWindow(const CommonOptions& options, const QString& screenshot)
{
    MainWindow window(options.pluginDir);
    if (!options.project.isEmpty() && !window.openProject(options.project))
        return ExitFailure;
    window.show();
    if (screenshot.isEmpty())
        return QApplication::exec();

    int status = ExitOk;
    QTimer::singleShot(0, &window, [&] {
        const QString error = saveScreenshot(&window, screenshot);
        if (!error.isEmpty()) {
            Host::error(error);
            status = ExitFailure;
        }
        window.close();
        QCoreApplication::quit();
    });
    QApplication::exec();
    return status;
}

} // namespace IPGen
