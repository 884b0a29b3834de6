/*
 * Builds the widgets of the general page and moves an instance's basic settings into and out of
 * them. The edit fields and the language box are themselves the state: the getters read them
 * afresh, so buildGeneralPage() must have run before any other function here. Only the target
 * device is held apart, as a value with a flag for whether the catalogue knows it, and
 * showDevice() has to follow each change of either. A new instance enters through setCreating(); a
 * stored one through setOpening(), which fills the fields, calls setDevice() and ends in the
 * core's loadConfig().
 */
#include "ipcore/modulegendialog.h"

#include "ipcore/ipcorefunctions.h"

#include "modulegendialog_p.h"

#include "dev/devicearg.h"
#include "host/messages.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QToolButton>

// The dialog's general page: module name, file name, language, output
// directory and target device, and how an instance's file fills them.

namespace IPCore {

// The page is created without a parent, so the caller has to place it in a widget or layout that
// takes ownership. The widgets on it belong to the page and go with it.
QWidget* ModuleGenDialogPrivate::buildGeneralPage()
{
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("generalPage"));
    auto* form = new QFormLayout(general);

    labelCatalogue = new QLabel(general);
    labelCatalogue->setObjectName(QStringLiteral("labelCatalogue"));
    labelCatalogue->setWordWrap(true);
    QFont bold = labelCatalogue->font();
    bold.setBold(true);
    labelCatalogue->setFont(bold);
    form->addRow(labelCatalogue);

    editModuleName = new QLineEdit(general);
    editModuleName->setObjectName(QStringLiteral("editModuleName"));
    form->addRow(QStringLiteral("Module name:"), editModuleName);

    editFileName = new QLineEdit(general);
    editFileName->setObjectName(QStringLiteral("editFileName"));
    editFileName->setToolTip(QStringLiteral("Name of the generated files, without extension"));
    form->addRow(QStringLiteral("File name:"), editFileName);

    comboLanguage = new QComboBox(general);
    comboLanguage->setObjectName(QStringLiteral("comboLanguage"));
    // The order of these items is fixed: fileType() and uiSetLanguageIndex() take index 0 as
    // Verilog. The first item added becomes current, so Verilog is also the initial choice.
    comboLanguage->addItem(QStringLiteral("Verilog"));
    comboLanguage->addItem(QStringLiteral("VHDL"));
    form->addRow(QStringLiteral("Language:"), comboLanguage);

    auto* dirRow = new QHBoxLayout;
    editOutputDir = new QLineEdit(general);
    editOutputDir->setObjectName(QStringLiteral("editOutputDir"));
    btnBrowseOutputDir = new QToolButton(general);
    btnBrowseOutputDir->setObjectName(QStringLiteral("btnBrowseOutputDir"));
    btnBrowseOutputDir->setText(QStringLiteral("..."));
    btnBrowseOutputDir->setToolTip(QStringLiteral("Choose the output directory"));
    dirRow->addWidget(editOutputDir);
    dirRow->addWidget(btnBrowseOutputDir);
    form->addRow(QStringLiteral("Output directory:"), dirRow);

    labelDevice = new QLabel(general);
    labelDevice->setObjectName(QStringLiteral("labelDevice"));
    // The device can be selected with the mouse. A selectable label lays out
    // and draws its text through a text document, several times the cost of
    // a plain one, so it becomes selectable when the mouse first comes over
    // it, before any press can reach it.
    labelDevice->installEventFilter(this);
    form->addRow(QStringLiteral("Target device:"), labelDevice);
    connect(btnBrowseOutputDir, &QToolButton::clicked, this,
            &ModuleGenDialogPrivate::browseOutputDir);
    // A new instance's files are named after its module until the user names
    // them: otherwise module ram_a lands in the core's default file name, and
    // a second instance in the same directory collides with the first.
    connect(editFileName, &QLineEdit::textEdited, this, [this] { fileNameEdited = true; });
    // textChanged also fires for setText(), so a name set by the program is copied just as a typed
    // one is. The copy does not raise textEdited on the file name, so fileNameEdited stays false
    // and the name keeps following: typing "ram_a" ends with the file name "ram_a", not "r".
    connect(editModuleName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (creating && !fileNameEdited)
            editFileName->setText(text.trimmed());
    });
    return general;
}

// Validity is tested before deviceKnown, because setCreating() sets that flag without a look at
// the device it is given.
void ModuleGenDialogPrivate::showDevice()
{
    if (!device.isValid()) {
        labelDevice->setText(QStringLiteral("(none)"));
        return;
    }
    if (!deviceKnown) {
        labelDevice->setText(
            QStringLiteral("%1 (not in the device catalogue)").arg(device.id()));
        return;
    }
    // The device name is left out when it equals the identifier. With id "A1", device "A", family
    // "F" and 4 blocks the label reads "A1 (A, F, 4 rSDP blocks)"; with nothing to add it is just
    // "A1".
    QStringList details;
    if (!device.device().isEmpty() && device.device() != device.id())
        details << device.device();
    if (!device.family().isEmpty())
        details << device.family();
    if (device.blocks() > 0)
        details << QStringLiteral("%1 rSDP blocks").arg(device.blocks());
    labelDevice->setText(details.isEmpty()
                             ? device.id()
                             : QStringLiteral("%1 (%2)").arg(device.id(),
                                                            details.join(QStringLiteral(", "))));
}

void ModuleGenDialogPrivate::browseOutputDir()
{
    const QString dir = QFileDialog::getExistingDirectory(
        q, QStringLiteral("Output Directory"), q->createPath());
    // A cancelled dialog returns an empty string, and the directory entered before must survive
    // that.
    if (!dir.isEmpty())
        editOutputDir->setText(QDir::toNativeSeparators(dir));
}

void ModuleGenDialog::setDevice(QSettings& settings)
{
    const QString file = QDir::toNativeSeparators(settings.fileName());
    const QString id = settings.value(QStringLiteral("target_device")).toString().trimmed();
    if (id.isEmpty()) {
        Host::warning(QStringLiteral("%1: no \"target_device\" given; the target device stays %2")
                          .arg(file, d->labelDevice->text()));
        return;
    }
    DEV::DeviceArg found = DEV::DeviceLibrary::find(id);
    d->deviceKnown = found.isValid();
    if (!d->deviceKnown) {
        QString text = QStringLiteral("%1: target_device \"%2\" is not in the device catalogue")
                           .arg(file, id);
        const QString why = DEV::DeviceLibrary::loadError();
        if (!why.isEmpty())
            text += QStringLiteral(" (%1)").arg(why);
        Host::warning(text);
        // Keep the identifier, so that it is shown and written back unchanged.
        found = DEV::DeviceArg(id, id, QString(), 0);
    }
    d->device = found;
    d->showDevice();
}

void ModuleGenDialog::setCreating(const QString& dir, const DEV::DeviceArg& device)
{
    d->creating = true;
    d->editOutputDir->setText(QDir::toNativeSeparators(dir));
    d->device = device;
    d->deviceKnown = true;
    d->showDevice();
}

// The result is that of loadConfig() alone: the problems met before it are only warned about.
// `creating` is cleared first, or setting the module name below would overwrite the file name just
// read.
bool ModuleGenDialog::setOpening(const QString& dir, const QString& file)
{
    d->creating = false;
    d->editOutputDir->setText(QDir::toNativeSeparators(dir));
    const QString path = QFileInfo(file).isAbsolute() ? file : QDir(dir).filePath(file);
    const QFileInfo info(path);
    // QSettings treats a file that does not exist as an empty one without an error, so this has to
    // be tested beforehand.
    if (!info.isFile() || !info.isReadable()) {
        Host::warning(QStringLiteral("%1: cannot read the IP configuration file")
                          .arg(QDir::toNativeSeparators(path)));
    } else if (IPCore::serializedValueLine(path) == 0) {
        // (A file that holds a serialized value is left to the core's
        // loadConfig(), which refuses it with its line.)
        QSettings settings(path, QSettings::IniFormat);
        if (settings.status() == QSettings::FormatError)
            Host::warning(QStringLiteral("%1: not a valid INI file")
                              .arg(QDir::toNativeSeparators(path)));
        const QString stored = settings.value(QStringLiteral("file")).toString().trimmed();
        // Without a stored name the file's own is used, less its last suffix only: "ram.v1.ipc"
        // gives "ram.v1".
        d->editFileName->setText(stored.isEmpty() ? info.completeBaseName() : stored);
        const QString module = settings.value(QStringLiteral("module")).toString().trimmed();
        if (!module.isEmpty())
            d->editModuleName->setText(module);
        setDevice(settings);
    }
    return loadConfig(path);
}

// Returns forward slashes and no trailing one, as the callers append "/" and a name:
// "/work/ip/../out/" becomes "/work/out". An empty field gives an empty string, which
// checkFileOptions() reports.
QString ModuleGenDialog::createPath() const
{
    const QString dir = d->editOutputDir->text().trimmed();
    return dir.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(dir));
}

QString ModuleGenDialog::fileName() const
{
    return d->editFileName->text().trimmed();
}

QString ModuleGenDialog::moduleName() const
{
    return d->editModuleName->text().trimmed();
}

FileType ModuleGenDialog::fileType() const
{
    return uiLanguageIndex() == 0 ? Verilog : VHDL;
}

DEV::DeviceArg ModuleGenDialog::device() const
{
    return d->device;
}

int ModuleGenDialog::uiLanguageIndex() const
{
    return d->comboLanguage->currentIndex();
}

void ModuleGenDialog::uiSetLanguageIndex(int index)
{
    // 0 is Verilog; every other value means VHDL.
    d->comboLanguage->setCurrentIndex(index == 0 ? 0 : 1);
}

// Attaches the key to the box as a dynamic property; the selected language does not change.
void ModuleGenDialog::uiSetLanguageKey(const QString& key)
{
    d->comboLanguage->setProperty(kOptionKeyProperty, key);
}

void ModuleGenDialog::uiSetModuleName(const QString& name)
{
    d->editModuleName->setText(name);
}

// This does not count as an edit by the user, so while creating, a later change of the module name
// replaces the default.
void ModuleGenDialog::uiSetDefaultFileName(const QString& name)
{
    d->editFileName->setText(name);
}

} // namespace IPCore
