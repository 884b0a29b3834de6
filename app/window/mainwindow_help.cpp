/*
 * Builds the Help menu and answers its three actions: the user guide of the core selected in the
 * catalogue, the getting-started guide and the About box. The user guide is found by going from
 * the core to the loaded package that contains it, and from there to the catalogue file with the
 * core's id. Problems with that lookup are reported to the user before the viewer is opened. The
 * getting-started guide comes from a compiled-in resource, which buildHelpMenu() registers first.
 */
#include "mainwindow.h"

#include "catalogueview.h"

#include "host/helpviewer.h"
#include "host/messages.h"
#include "ipcore/baseipcore.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/ippackage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

// The guides are resources of the static library ipgenapp, which registers
// them only when asked to.
static void initHelpResources()
{
    // Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace;
    // that is why this helper stands before IPGen.
    Q_INIT_RESOURCE(help);
}

// The main window's Help menu: the selected core's user guide and the
// getting-started guide, both in the help viewer that the cores' dialogs use.

namespace IPGen {

namespace {

const char kGettingStarted[] = ":/ipgen/gettingstarted.md";

} // namespace

// Returns an empty path for a null core, a core in no loaded package, or one whose catalogue file
// names no guide. A returned path is not checked for existence; showUserGuide() does that.
QString MainWindow::userGuidePath(IPCore::BaseIPCore* core) const
{
    if (!core)
        return QString();
    for (const Host::LoadedPackage& loaded : m_loader.packages()) {
        if (!loaded.cores.contains(core))
            continue;
        // The core's catalogue file in its package's directory names the document.
        const QDir dir(loaded.package->packageDir);
        for (const QFileInfo& catalogueFile :
             dir.entryInfoList({QStringLiteral("*.ipspec")}, QDir::Files, QDir::Name)) {
            const QMap<QString, QVariant> info =
                IPCore::processIPInfoSpec(catalogueFile.filePath());
            // A package can hold several catalogue files; one with another id, or with none, is
            // passed over.
            if (info.value(QStringLiteral("ipcore.id")).toString() != core->id())
                continue;
            const QString help = info.value(QStringLiteral("ipcore.doc.help")).toString().trimmed();
            if (help.isEmpty())
                return QString();
            // A relative name is resolved against the package directory: "../doc/a.md" in
            // "/p/fifo" becomes "/p/doc/a.md".
            return QDir::cleanPath(QFileInfo(help).isAbsolute() ? help : dir.filePath(help));
        }
    }
    return QString();
}

void MainWindow::showUserGuide()
{
    IPCore::BaseIPCore* core = m_catalogue->currentCore();
    if (!core) {
        QMessageBox::information(this, tr("User Guide"),
                                 tr("Select an IP core in the catalogue to read its user guide."));
        return;
    }
    const QString path = userGuidePath(core);
    // An empty path and a missing file get different messages, as the first concerns the catalogue
    // entry and the second the disk.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        const QString why = path.isEmpty()
            ? tr("%1 names no user guide in its catalogue.").arg(core->name())
            : tr("The user guide of %1, %2, does not exist.")
                  .arg(core->name(), QDir::toNativeSeparators(path));
        Host::warning(why);
        QMessageBox::warning(this, tr("User Guide"), why);
        return;
    }
    Host::showHelp(this, path, tr("User Guide - %1").arg(core->name()));
}

void MainWindow::showGettingStarted()
{
    Host::showHelp(this, QLatin1String(kGettingStarted), tr("Getting Started"));
}

void MainWindow::buildHelpMenu()
{
    initHelpResources();
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));

    m_userGuide = help->addAction(tr("&User Guide"), this, &MainWindow::showUserGuide);
    m_userGuide->setObjectName(QStringLiteral("actionUserGuide"));
    m_userGuide->setShortcut(QKeySequence::HelpContents);
    m_userGuide->setStatusTip(tr("The user guide of the selected IP core"));

    m_gettingStarted = help->addAction(tr("&Getting Started"), this,
                                       &MainWindow::showGettingStarted);
    m_gettingStarted->setObjectName(QStringLiteral("actionGettingStarted"));
    m_gettingStarted->setStatusTip(tr("How to create your first instance"));

    help->addSeparator();
    // The cores are listed when the action is triggered, so the box shows what the loader holds
    // then.
    QAction* about = help->addAction(tr("&About ipgen"), this, [this] {
        QStringList cores;
        for (IPCore::BaseIPCore* core : m_loader.cores())
            cores << tr("%1 %2 (%3)").arg(core->name(), core->version(), core->id());
        const QString list = cores.isEmpty() ? tr("none") : cores.join(QStringLiteral(", "));
        QMessageBox::about(this, tr("About ipgen"),
                           tr("<b>ipgen %1</b><p>The IP core generator.</p><p>IP cores: %2</p>")
                               .arg(QCoreApplication::applicationVersion(), list));
    });
    about->setObjectName(QStringLiteral("actionAbout"));
}

} // namespace IPGen
