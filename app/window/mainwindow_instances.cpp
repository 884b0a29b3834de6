/*
 * Creates, opens, retargets and regenerates IP core instances. New and existing ones are shown in
 * a dialog run inside the window through runInstanceDialog(), with a WindowAnswerer carrying back
 * what was chosen and accepted. Regenerating instead starts a child operation, whose result
 * reaches finishRegenerate() later. Each way ends by updating the recent list, the window's
 * current instance or the project pane, as far as the outcome calls for it. Paths are mostly made
 * absolute and clean first, so that busy checks and rescans name a file in one way.
 */
#include "mainwindow.h"

#include "catalogueview.h"
#include "corechoice.h"
#include "devicechooser.h"
#include "mainwindow_operations.h"
#include "editorarea.h"
#include "instancedialog.h"
#include "operationrecorder.h"
#include "regenerateresult.h"
#include "requests.h"
#include "windowanswerer.h"
#include "projectpane.h"
#include "recentprojects.h"
#include "settingskeys.h"

#include "core/idecore.h"
#include "dev/devicearg.h"
#include "host/messages.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>

#include <functional>

// The main window's instances: new ones in a directory, existing ones from
// their IP configuration file, each in its core's dialog through the
// operations' runNewDialog() and runOpenDialog(), shown to the user.

namespace IPGen {

// Asks for the directory, then leaves the rest to newInstanceIn(). The core is checked here too,
// so that the user is not asked for a directory in vain.
void MainWindow::newInstance()
{
    IPCore::BaseIPCore* core = m_catalogue->currentCore();
    if (!core) {
        Host::warning(tr("Select an IP core in the catalogue first."));
        return;
    }
    const QString dir = choosePath(QFileDialog::Directory,
                                   tr("Output Directory of the New %1 Instance").arg(core->name()),
                                   startDirectory(SettingsKey::instanceDir), QString());
    if (!dir.isEmpty())
        newInstanceIn(dir);
}

// Makes its own checks of core, device and directory, since it can be called with a directory
// without newInstance() having run. Returns false if a check fails or the answerer was never
// asked. A dialog closed without an accepted file still returns true.
bool MainWindow::newInstanceIn(const QString& dir)
{
    IPCore::BaseIPCore* core = m_catalogue->currentCore();
    const DEV::DeviceArg device = m_devices->currentDevice();
    if (!core) {
        Host::warning(tr("Select an IP core in the catalogue first."));
        return false;
    }
    if (!m_devices->isSupported()) {
        Host::error(m_devices->supportText());
        return false;
    }
    const QFileInfo info(dir);
    if (!info.isDir()) {
        Host::error(tr("%1: not a directory").arg(QDir::toNativeSeparators(dir)));
        return false;
    }
    NewRequest request;
    request.common = dialogOptions();
    request.common.coreId = core->id();
    request.dir = QDir::cleanPath(info.absoluteFilePath());
    request.device = device.id();
    WindowAnswerer answerer;
    // The callback captures locals by reference, so it may be called only while
    // runInstanceDialog() below is running. The directory it stores is where the next choice of a
    // new or existing instance starts.
    answerer.chosen = [&](const DialogContext& context) {
        QSettings().setValue(QLatin1String(SettingsKey::instanceDir), context.path);
        Host::info(tr("New %1 instance in %2 for %3.")
                       .arg(context.core->name(), context.shown, device.id()));
    };
    if (!runInstanceDialog(answerer, [&](OperationRecorder& report) {
            return runNewDialog(request, m_loader, answerer, report);
        }))
        return false;
    // The accepted path is empty if the dialog wrote no instance; then the recent list, title and
    // project pane stay as they are.
    if (!answerer.accepted.isEmpty())
        instanceWritten(answerer.accepted);
    return true;
}

void MainWindow::openInstance()
{
    // Qt separates the entries of a file filter with ";;", so the second entry is appended to the
    // one made from the MIME type's patterns.
    const QString filter = Core::IdeCore::mimeDatabase()
                               ->findByType(QStringLiteral("text/x-ipc"))
                               .filterString()
                           + tr(";;All Files (*)");
    const QString file = choosePath(QFileDialog::ExistingFile, tr("Open Instance"),
                                    startDirectory(SettingsKey::instanceDir), filter);
    if (!file.isEmpty())
        openInstanceFile(file);
}

bool MainWindow::openInstanceFile(const QString& file)
{
    return openInstanceFor(file, QString());
}

// The id is looked up in the device library before any dialog opens, and the found device's own id
// is passed on. The instance is not changed here: openInstanceFor() shows it in its dialog with
// the new device.
bool MainWindow::retargetInstance(const QString& file, const QString& deviceId)
{
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(deviceId);
    if (!device.isValid()) {
        Host::error(tr("%1: not in the device catalogue").arg(deviceId));
        return false;
    }
    return openInstanceFor(file, device.id());
}

// Shared by opening, which passes an empty device id, and retargeting, which passes a checked one.
// Returns false if the file is busy or the answerer was never asked, and true even when the dialog
// was left without an accepted file.
bool MainWindow::openInstanceFor(const QString& file, const QString& deviceId)
{
    const QFileInfo info(file);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (refuseBusy(path, tr("Open")))
        return false;
    IPCore::BaseIPCore* selected = m_catalogue->currentCore();
    OpenRequest request;
    request.common = dialogOptions();
    request.file = file;
    request.device = deviceId;
    // The catalogue may have no selection, so the default core's id stands in. It is only the
    // fallback handed to runOpenDialog().
    request.fallbackCore = selected ? selected->id() : QString::fromLatin1(kDefaultCoreId);
    WindowAnswerer answerer;
    // Selecting the instance's core changes the catalogue's current core, which is why the
    // fallback above is taken before the dialog runs.
    answerer.chosen = [&](const DialogContext& context) {
        m_catalogue->selectCore(context.core->id());
        QSettings().setValue(QLatin1String(SettingsKey::instanceDir), info.absolutePath());
        Host::info(tr("Opening the %1 instance %2.").arg(context.core->name(), context.shown));
    };
    if (!runInstanceDialog(answerer, [&](OperationRecorder& report) {
            return runOpenDialog(request, m_loader, answerer, report);
        }))
        return false;
    // The title names an instance once its dialog's OK made it; one that was
    // only looked at joins the recent ones.
    if (answerer.accepted.isEmpty())
        rememberInstance(path, false);
    else
        instanceWritten(answerer.accepted);
    return true;
}

// The exit code of run is dropped. What counts for the callers is whether the answerer was asked;
// whether anything was written they read from its accepted path.
bool MainWindow::runInstanceDialog(WindowAnswerer& answerer,
                                   const std::function<int(OperationRecorder&)>& run)
{
    WindowDialogObserver observer;
    OperationRecorder report(QStringLiteral("open"), observer);
    run(report);
    return answerer.asked;
}

CommonOptions MainWindow::dialogOptions() const
{
    // The window's plug-ins; its project is open already.
    CommonOptions common = commonOptions();
    common.project.clear();
    return common;
}

// Lists each library device as "ID (FAMILY)", in library order. Unsupported ones are marked but
// stay in the list, and if no core can be chosen none is marked. changeDevice() relies on both the
// order and the id standing first.
QStringList MainWindow::deviceChoices(const QString& file) const
{
    // The devices the instance's core does not support say so in the list.
    IPCore::BaseIPCore* selected = m_catalogue->currentCore();
    const CoreChoice choice =
        chooseCore(m_loader.cores(), QString(), file,
                   selected ? selected->id() : QString::fromLatin1(kDefaultCoreId));
    QStringList items;
    for (const DEV::DeviceArg& d : DEV::DeviceLibrary::devices()) {
        QString item = QStringLiteral("%1 (%2)").arg(d.id(), d.family());
        if (choice.core && !choice.core->supportsDevice(d))
            item += tr(" - not supported by %1").arg(choice.core->name());
        items << item;
    }
    return items;
}

void MainWindow::changeDevice(const QString& file)
{
    if (file.isEmpty() || refuseBusy(file, tr("Change Device")))
        return;
    const QStringList items = deviceChoices(file);
    // The list follows the order of DeviceLibrary::devices(), so an index into one fits the other.
    // A missing or unknown target_device leaves the first entry preselected.
    int current = 0;
    const QString now =
        QSettings(file, QSettings::IniFormat).value(QStringLiteral("target_device")).toString();
    const QList<DEV::DeviceArg> devices = DEV::DeviceLibrary::devices();
    for (int i = 0; i < devices.size(); ++i)
        if (devices.at(i).id() == now)
            current = i;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        this, tr("Change Device"),
        tr("Target device for %1:").arg(QFileInfo(file).completeBaseName()), items, current,
        false, &ok);
    // The id is the text before the first space: "d1 (famA) - not supported by c1" gives "d1".
    // This holds only as long as device ids contain no space.
    if (ok && !chosen.isEmpty())
        retargetInstance(file, chosen.section(QLatin1Char(' '), 0, 0));
}

// Returns true once the child operation has started, which says nothing about its success. Returns
// false if the instance is busy, the file is missing or the operation could not be started.
bool MainWindow::regenerateInstance(const QString& file)
{
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString shown = QDir::toNativeSeparators(path);
    if (refuseBusy(path, tr("Regenerate")))
        return false;
    if (!QFileInfo(path).isFile()) {
        Host::error(tr("%1: not regenerated: no such file").arg(shown));
        return false;
    }
    // The command line's regenerate, in a process of its own: it overwrites
    // the instance's own files without a question and answers every other
    // box with its default, as the dialog's OK would have them answered.
    RegenerateRequest request;
    // Uses commonOptions() and not dialogOptions(): a process of its own does not share the
    // project open in this window.
    request.common = commonOptions();
    request.file = path;
    request.force = true;
    ChildOperation* op = startOperation(tr("Regenerate"), path, request);
    if (!op)
        return false;
    // The path is captured by value because this method has returned by the time the operation
    // finishes. Cancellation and report are read from the operation at that moment.
    connect(op, &ChildOperation::finished, this,
            [this, op, path](int exitCode, bool crashed, const QByteArray&,
                             const QByteArray& err) {
                finishRegenerate(path, RegenerateResult::read(exitCode, crashed, op->isCancelled(),
                                                              op->report(), err));
            });
    Host::info(tr("%1: regenerating...").arg(shown));
    return true;
}

// Updates editors and project pane first, then logs one closing message. The branches depend on
// their order: cancelled, regenerated, no usable report, and last a reported failure with its list
// of files.
void MainWindow::finishRegenerate(const QString& file, const RegenerateResult& result,
                                  bool current)
{
    const QString shown = QDir::toNativeSeparators(file);
    result.logMessages();
    // The tabs of what was written show it as it is now, whatever the
    // outcome; on success the files the core opens on OK are opened as the
    // dialog's OK opens them.
    for (const QString& f : result.written)
        if (m_editors->editorFor(f))
            m_editors->openFile(f);
    if (result.regenerated()) {
        for (const QString& f : result.opened)
            m_editors->openFile(f);
        // With current set, the instance also becomes the window's current one and joins the
        // recent ones; otherwise only the pane is told, and the title stays.
        if (current)
            instanceWritten(file);
        else
            m_project->rescan(file);
    }
    // Tested before success, since Cancel can come when the run has already finished; the update
    // above has then taken place, and the message says so. Without a report, the state of the
    // instance is unknown.
    if (result.cancelled) {
        Host::warning(result.regenerated()
                          ? tr("%1: Regenerate cancelled after it had finished; the instance is "
                               "as regenerated")
                                .arg(shown)
                      : result.reported
                          ? tr("%1: Regenerate cancelled; the instance is as it was").arg(shown)
                          : tr("%1: Regenerate cancelled before it reported; the instance may "
                               "need Regenerate")
                                .arg(shown));
        return;
    }
    if (result.regenerated()) {
        Host::info(tr("Regenerated %1.").arg(shown));
        return;
    }
    // A reported exit of 0 contradicts a run that does not count as regenerated, so its file lists
    // are not used to describe what was left.
    if (!result.reported || result.reportedExit == 0) {
        Host::error(tr("%1: not regenerated: %2; the instance may need Regenerate")
                        .arg(shown, result.failure()));
        return;
    }
    // A failed run reports only the files it left written or removed (those
    // it could not put back, or what a later step had left).
    QStringList left;
    for (const QString& f : result.written)
        left << QDir::toNativeSeparators(f);
    QStringList gone;
    for (const QString& f : result.removed)
        gone << QDir::toNativeSeparators(f);
    // With a.v written and nothing removed, the second message names a.v. With nothing written and
    // b.v removed, the third gives "none" and b.v.
    if (left.isEmpty() && gone.isEmpty())
        Host::error(tr("%1: not regenerated; nothing was changed").arg(shown));
    else if (gone.isEmpty())
        Host::error(tr("%1: not regenerated, but it left these files written: %2 (see above)")
                        .arg(shown, left.join(QStringLiteral(", "))));
    else
        Host::error(tr("%1: not regenerated, but it left these files written: %2, and these "
                       "removed: %3 (see above)")
                        .arg(shown, left.isEmpty() ? tr("none") : left.join(QStringLiteral(", ")),
                             gone.join(QStringLiteral(", "))));
}

void MainWindow::instanceAction(int action, const QString& file)
{
    // The action arrives as a plain int and is cast back to the pane's enum. There is no default
    // case, so an unknown value does nothing. The two actions for all instances ignore the file.
    switch (ProjectPane::InstanceAction(action)) {
    case ProjectPane::InstanceAction::Open:
        openInstanceFile(file);
        break;
    case ProjectPane::InstanceAction::Regenerate:
        regenerateInstance(file);
        break;
    case ProjectPane::InstanceAction::WriteTestBench:
        writeTestBench(file);
        break;
    case ProjectPane::InstanceAction::Verify:
        verifyInstance(file);
        break;
    case ProjectPane::InstanceAction::ChangeDevice:
        changeDevice(file);
        break;
    case ProjectPane::InstanceAction::Cancel:
        cancelOperation(file);
        break;
    case ProjectPane::InstanceAction::VerifyAll:
        verifyAll();
        break;
    case ProjectPane::InstanceAction::RegenerateAll:
        regenerateAll();
        break;
    case ProjectPane::InstanceAction::ShowInFolder:
        break; // the pane does it
    }
}

QStringList MainWindow::recentInstances() const
{
    return RecentProjects::load(QSettings(), SettingsKey::recentInstances).files();
}

// Ignores a file that does not exist, so the recent list gets no dead entry from here. With
// current set, the window's current instance changes too.
void MainWindow::rememberInstance(const QString& file, bool current)
{
    if (!QFileInfo(file).isFile())
        return;
    QSettings settings;
    RecentProjects recent = RecentProjects::load(settings, SettingsKey::recentInstances);
    recent.add(file);
    // Saved before the menu is refilled, as fillRecentInstancesMenu() reads the list back from the
    // settings.
    recent.save(settings);
    if (current)
        setCurrentInstance(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    fillRecentInstancesMenu();
}

// The common end of every successful write in this window. The pane is rescanned even if
// rememberInstance() found no file.
void MainWindow::instanceWritten(const QString& file)
{
    rememberInstance(file, true);
    // What the window wrote is what the pane takes as generated now.
    m_project->rescan(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
}

// An entry opens through openInstanceFile(), which comes back here through rememberInstance() once
// its dialog was shown, so the menu is rebuilt after its own use.
void MainWindow::fillRecentInstancesMenu()
{
    fillRecentFiles(m_recentInstancesMenu, recentInstances(), SettingsKey::recentInstances,
                    [this](const QString& file) { openInstanceFile(file); },
                    [this] { fillRecentInstancesMenu(); });
}

} // namespace IPGen
