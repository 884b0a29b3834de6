#include "mainwindow.h"

#include "catalogueview.h"
#include "corechoice.h"
#include "devicechooser.h"
#include "instancecheck.h"
#include "instancefile.h"
#include "optionrules.h"
#include "settingsroundtrip.h"
#include "settingskeys.h"

#include "core/idecore.h"
#include "dev/devicearg.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "ipcore/baseipcore.h"
#include "ipcore/modulegendialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

// The main window's instances: new ones in a directory, existing ones from
// their IP configuration file, both run by the core.

namespace IPGen {

namespace {

// While it lives, puts the options of the instance file that the next
// configuration dialog shows, and that the dialog did not take as written,
// into the host's messages as warnings. The dialog has read the file by the
// time it is shown, so its widgets tell what it made of each value, and what
// it would save tells which keys it keeps.
class OptionWarner : public QObject
{
public:
    // The filter sits on the application because the dialog does not exist yet; the core creates
    // it later, inside its own call. The destructor takes it off again, so the object must outlive
    // that call.
    explicit OptionWarner(const InstanceFile& file) : m_file(file)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~OptionWarner() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<IPCore::ModuleGenDialog*>(watched)) {
                // Set before the check is queued, so later Show events, of this dialog or another,
                // cannot start a second one.
                m_done = true;
                // Once shown: the round trip presses OK in a confirmation that
                // writes nothing, which needs the dialog's own loop.
                QTimer::singleShot(0, dialog, [this, dialog] { warn(dialog); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void warn(IPCore::ModuleGenDialog* dialog)
    {
        // The rules are read from the dialog's widgets before the trial confirmation, so they
        // describe the dialog as it stood after loading the file.
        const OptionRules rules = OptionRules::fromDialog(dialog);
        QStringList problems = optionProblems(m_file, rules);
        {
            Host::MessageBoxCatcher quiet;  // its checks speak again on OK
            problems += roundTripProblems(m_file, rules, dryConfirm(dialog),
                                          dialog->createPath());
        }
        const QString shown = QDir::toNativeSeparators(m_file.path);
        for (const QString& p : problems)
            Host::warning(QStringLiteral("%1: %2").arg(shown, p));
    }

    // A copy taken before the dialog opens, so the comparison is with the text as it was read,
    // even if the file on disk changes later.
    InstanceFile m_file;
    bool m_done = false;
};

} // namespace

void MainWindow::newInstance()
{
    IPCore::BaseIPCore* core = m_catalogue->currentCore();
    if (!core) {
        Host::warning(tr("Select an IP core in the catalogue first."));
        return;
    }
    const QString dir = QFileDialog::getExistingDirectory(
        this, tr("Output Directory of the New %1 Instance").arg(core->name()),
        startDirectory(SettingsKey::instanceDir));
    if (!dir.isEmpty())
        newInstanceIn(dir);
}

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
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    QSettings().setValue(QLatin1String(SettingsKey::instanceDir), path);
    Host::info(tr("New %1 instance in %2 for %3.")
                   .arg(core->name(), QDir::toNativeSeparators(path), device.id()));
    core->create(path, device);
    return true;
}

void MainWindow::openInstance()
{
    const QString filter = Core::IdeCore::mimeDatabase()
                               ->findByType(QStringLiteral("text/x-ipc"))
                               .filterString()
                           + tr(";;All Files (*)");
    const QString file = QFileDialog::getOpenFileName(this, tr("Open Instance"),
                                                      startDirectory(SettingsKey::instanceDir), filter);
    if (!file.isEmpty())
        openInstanceFile(file);
}

bool MainWindow::openInstanceFile(const QString& file)
{
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    if (!info.isFile()) {
        Host::error(tr("%1: no such file").arg(shown));
        return false;
    }
    IPCore::BaseIPCore* selected = m_catalogue->currentCore();
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const CoreChoice choice =
        chooseCore(m_loader.cores(), QString(), path,
                   selected ? selected->id() : QString::fromLatin1(kDefaultCoreId));
    if (!choice.core) {
        Host::error(choice.error);
        return false;
    }
    m_catalogue->selectCore(choice.core->id());
    QSettings().setValue(QLatin1String(SettingsKey::instanceDir), info.absolutePath());
    Host::info(tr("Opening the %1 instance %2.").arg(choice.core->name(), shown));
    const InstanceFile text = InstanceFile::read(path);
    OptionWarner warner(text);
    choice.core->open(info.absolutePath(), path);
    return true;
}

} // namespace IPGen
