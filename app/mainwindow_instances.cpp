#include "mainwindow.h"

#include "catalogueview.h"
#include "corechoice.h"
#include "devicechooser.h"
#include "settingskeys.h"

#include "core/idecore.h"
#include "dev/devicearg.h"
#include "host/messages.h"
#include "ipcore/baseipcore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

// The main window's instances: new ones in a directory, existing ones from
// their IP configuration file, both run by the core.

namespace IPGen {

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
    choice.core->open(info.absolutePath(), path);
    return true;
}

} // namespace IPGen
