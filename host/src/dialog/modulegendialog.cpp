#include "ipcore/modulegendialog.h"

#include "modulegendialog_p.h"
#include "pinsymbolview.h"

#include "atomicwrite.h"

#include "dev/devicearg.h"
#include "host/helpviewer.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "utils/pinfigure.h"

#include "model/identifiers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace IPCore {

namespace {

const char errorTitle[] = "Error";

// Module file, second output file and configuration file of an instance;
// for Verilog also the data file that a module with an initialization file
// reads its power-up content from.
QStringList instanceFiles(const QString& dir, const QString& name, FileType type)
{
    const QString ext = type == Verilog ? QStringLiteral(".v") : QStringLiteral(".vhd");
    const QString base = dir + QLatin1Char('/') + name;
    QStringList files = {base + ext, base + QLatin1String("_tmp") + ext,
                         base + QLatin1String(".ipc")};
    if (type == Verilog)
        files << base + ext + QLatin1String(".memh");
    return files;
}

// The files of an instance and its mod file whose names the file system would
// refuse, so that none is written when one of them cannot be.
QStringList nameLengthProblems(const QString& dir, const QString& name, FileType type)
{
    QStringList problems;
    QStringList files = instanceFiles(dir, name, type);
    files << dir + QLatin1Char('/') + name + QLatin1String(".mod");
    for (const QString& f : files) {
        const QString problem = Host::pathLengthProblem(f);
        if (!problem.isEmpty())
            problems << QStringLiteral("\"%1\": %2.").arg(QDir::toNativeSeparators(f), problem);
    }
    return problems;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// ModuleGenDialogPrivate

ModuleGenDialogPrivate::ModuleGenDialogPrivate(ModuleGenDialog* dialog)
    : QObject(dialog), q(dialog)
{
}

void ModuleGenDialogPrivate::buildUi()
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

    tabs = new QTabWidget(q);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    tabs->addTab(general, QStringLiteral("General"));

    auto* symbolBox = new QGroupBox(QStringLiteral("Symbol"), q);
    symbolBox->setObjectName(QStringLiteral("groupBoxSymbol"));
    symbol = new PinSymbolView(symbolBox);
    symbol->setObjectName(QStringLiteral("pinSymbolView"));
    auto* symbolLayout = new QVBoxLayout(symbolBox);
    symbolLayout->addWidget(symbol);

    buttons = new QDialogButtonBox(
        QDialogButtonBox::Help | QDialogButtonBox::Ok | QDialogButtonBox::Cancel, q);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    preferNoDefault(buttons);
    // OK generates files, so it is never the target of a stray Enter: it runs on
    // a click, on Ctrl+Return, or on Enter while it has the focus itself.
    // (The button's own shortcut would not last: the button box resets it
    // with the button's text.)
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setToolTip(QStringLiteral("Generate the module (Ctrl+Return)"));
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), q);
        connect(shortcut, &QShortcut::activated, ok, [ok] {
            if (ok->isEnabled())
                ok->click();
        });
    }

    auto* body = new QHBoxLayout;
    body->addWidget(symbolBox);
    body->addWidget(tabs, 1);
    auto* top = new QVBoxLayout(q);
    top->addLayout(body);
    top->addWidget(buttons);

    connect(editModuleName, &QLineEdit::textChanged, this,
            [this](const QString& text) { symbol->setModuleName(text.trimmed()); });
    connect(btnBrowseOutputDir, &QToolButton::clicked, this,
            &ModuleGenDialogPrivate::browseOutputDir);
    connect(buttons, &QDialogButtonBox::accepted, this, &ModuleGenDialogPrivate::confirm);
    connect(buttons, &QDialogButtonBox::rejected, q, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            &ModuleGenDialogPrivate::showHelp);

    // F1 asks for help, as everywhere.
    auto* help = new QShortcut(QKeySequence::HelpContents, q);
    connect(help, &QShortcut::activated, this, [this] {
        QPushButton* button = buttons->button(QDialogButtonBox::Help);
        if (button->isEnabled())
            button->click();
    });

    // The dialog opens with the module name to type.
    editModuleName->setFocus();
    q->setWindowTitle(QStringLiteral("IP Core Generator"));
    q->installEventFilter(this);
    showDevice();
}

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
    if (!dir.isEmpty())
        editOutputDir->setText(QDir::toNativeSeparators(dir));
}

QString ModuleGenDialogPrivate::helpPath() const
{
    const QString file = q->helpFile.trimmed();
    if (file.isEmpty())
        return QString();
    if (QFileInfo(file).isAbsolute())
        return QDir::cleanPath(file);
    return QDir::cleanPath(packageDirectory() + QLatin1Char('/') + file);
}

QString ModuleGenDialogPrivate::packageDirectory() const
{
#ifdef Q_OS_UNIX
    // The core's dialog class lives in its package's library, and the host
    // loaded that library from the package's directory.
    Dl_info mine{};
    Dl_info theirs{};
    if (dladdr(static_cast<const void*>(&ModuleGenDialog::staticMetaObject), &mine)
        && dladdr(static_cast<const void*>(q->metaObject()), &theirs) && theirs.dli_fname
        && theirs.dli_fbase != mine.dli_fbase) {
        const QString library = QFile::decodeName(theirs.dli_fname);
        // The application's own classes are not a package's.
        const QFileInfo info(library);
        if (info.isAbsolute()
            && info.canonicalFilePath()
                   != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
            return info.absolutePath();
    }
#endif
    return Host::PluginLoader::defaultPluginDir();
}

void ModuleGenDialogPrivate::showHelp()
{
    const QString path = helpPath();
    if (path.isEmpty()) {
        QMessageBox::information(q, QStringLiteral("Help"),
                                 QStringLiteral("No help document is available for this IP core."));
        return;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        QMessageBox::warning(q, QStringLiteral("Help"),
                             QStringLiteral("The help document \"%1\" does not exist.")
                                 .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (Host::HelpViewer::canShow(path)) {
        // HTML and Markdown help is shown here, so it works without a browser.
        const QString title = labelCatalogue->text();
        Host::showHelp(q, path, title.isEmpty() ? QStringLiteral("Help")
                                                : QStringLiteral("Help - %1").arg(title));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::warning(q, QStringLiteral("Help"),
                             QStringLiteral("No application could open the help document \"%1\".")
                                 .arg(QDir::toNativeSeparators(path)));
}

void ModuleGenDialogPrivate::confirm()
{
    // The core's accept() runs the whole confirmation. What the host's
    // generator and writers report goes to the log, which the modal dialog
    // hides; so when OK leaves the dialog open after errors, they are shown
    // over the dialog too.
    QStringList errors;
    {
        const Host::ErrorRecorder recorder;
        q->accept();
        errors = recorder.errors();
    }
    if (errors.isEmpty() || !q->isVisible() || q->result() == QDialog::Accepted)
        return;
    QMessageBox::warning(q, QStringLiteral("Warning"), failureText(errors), QMessageBox::Ok,
                         QMessageBox::Ok);
}

QString ModuleGenDialogPrivate::failureText(const QStringList& errors)
{
    constexpr int shown = 10;
    QString text = QStringLiteral("The module was not generated:\n\n");
    text += QStringList(errors.mid(0, shown)).join(QLatin1Char('\n'));
    if (errors.size() > shown)
        text += QStringLiteral("\n... and %1 more (see the messages)").arg(errors.size() - shown);
    return text;
}

bool ModuleGenDialogPrivate::handleEnter()
{
    // Enter reaches the dialog when the focused field did not take it: a spin
    // box, line edit or combo box has committed its value by then, and that is
    // all Enter does there. A focused button is pressed, as a click would;
    // a check box or radio button is left to Space. (Ctrl+Return, OK's
    // shortcut, never gets here.)
    auto* button = qobject_cast<QAbstractButton*>(q->focusWidget());
    if (button && !button->isCheckable() && button->window() == q && button->isEnabled()
        && button->isVisible())
        button->click();
    return true;
}

void ModuleGenDialogPrivate::preferNoDefault(QWidget* parent)
{
    // A button that changes from the dialog's automatic default to none asks
    // for new room; asked for here, before the dialog is first laid out, it
    // does not make the shown dialog lay its buttons out a second time.
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

bool ModuleGenDialogPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == labelDevice && event->type() == QEvent::Enter) {
        labelDevice->removeEventFilter(this);
        labelDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return false;
    }
    if (watched == q && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return handleEnter();
    }
    if (watched == q && event->type() == QEvent::Show) {
        // No button is the dialog's default: the button box makes OK one
        // when it is shown, and a button that once had the focus would be one.
        for (QPushButton* button : q->findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        buttons->button(QDialogButtonBox::Help)->setEnabled(!q->helpFile.trimmed().isEmpty());
        if (!shown) {
            shown = true;
            // A new instance shows its figures for the target device at once; an
            // opened one got them when its configuration was loaded.
            if (creating && device.isValid())
                QTimer::singleShot(0, q, [this] {
                    if (q->isVisible())
                        q->checkParameters();
                });
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// ModuleGenDialog

ModuleGenDialog::ModuleGenDialog(QWidget* parent)
    : QDialog(parent), d(new ModuleGenDialogPrivate(this))
{
    d->buildUi();
}

ModuleGenDialog::~ModuleGenDialog()
{
    removeEventFilter(d);
    d->labelDevice->removeEventFilter(d);
    delete d;
}

bool ModuleGenDialog::checkParameters()
{
    return true;
}

bool ModuleGenDialog::loadConfig(const QString&)
{
    return true;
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

bool ModuleGenDialog::setOpening(const QString& dir, const QString& file)
{
    d->creating = false;
    d->editOutputDir->setText(QDir::toNativeSeparators(dir));
    const QString path = QFileInfo(file).isAbsolute() ? file : QDir(dir).filePath(file);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        Host::warning(QStringLiteral("%1: cannot read the IP configuration file")
                          .arg(QDir::toNativeSeparators(path)));
    } else {
        QSettings settings(path, QSettings::IniFormat);
        if (settings.status() == QSettings::FormatError)
            Host::warning(QStringLiteral("%1: not a valid INI file")
                              .arg(QDir::toNativeSeparators(path)));
        const QString stored = settings.value(QStringLiteral("file")).toString().trimmed();
        d->editFileName->setText(stored.isEmpty() ? info.completeBaseName() : stored);
        const QString module = settings.value(QStringLiteral("module")).toString().trimmed();
        if (!module.isEmpty())
            d->editModuleName->setText(module);
        setDevice(settings);
    }
    return loadConfig(path);
}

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

void ModuleGenDialog::uiSetLabelText(const QString& text)
{
    d->labelCatalogue->setText(text);
    setWindowTitle(text.isEmpty() ? QStringLiteral("IP Core Generator") : text);
}

void ModuleGenDialog::uiSetModuleName(const QString& name)
{
    d->editModuleName->setText(name);
}

void ModuleGenDialog::uiSetDefaultFileName(const QString& name)
{
    d->editFileName->setText(name);
}

void ModuleGenDialog::uiAddTab(QWidget* page, const QString& title)
{
    d->tabs->addTab(page, title);
    ModuleGenDialogPrivate::preferNoDefault(page);
}

void ModuleGenDialog::uiSetFigurePins(const QList<Utils::PinFigure>& pins)
{
    d->symbol->setPins(pins);
}

QList<Utils::PinFigure> ModuleGenDialog::figurePins() const
{
    return d->symbol->pins();
}

QStringList ModuleGenDialog::checkFileOptions() const
{
    QStringList errors;
    if (moduleName().isEmpty())
        errors << QStringLiteral("The module name is empty.");

    const QString name = fileName();
    if (name.isEmpty()) {
        errors << QStringLiteral("The file name is empty.");
    } else {
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            errors << QStringLiteral("The file name \"%1\" contains a path separator; "
                                     "choose the directory under \"Output directory\".")
                          .arg(name);
        if (name.contains(QLatin1String("..")))
            errors << QStringLiteral("The file name \"%1\" contains \"..\".").arg(name);
        if (hasControlCharacter(name))
            errors << QStringLiteral("The file name contains a control character.");
    }

    const QString dir = createPath();
    const QString shown = QDir::toNativeSeparators(dir);
    const QFileInfo info(dir);
    if (dir.isEmpty())
        errors << QStringLiteral("The output directory is empty.");
    else if (!info.exists())
        errors << QStringLiteral("The output directory \"%1\" does not exist.").arg(shown);
    else if (!info.isDir())
        errors << QStringLiteral("The output directory \"%1\" is not a directory.").arg(shown);
    else if (!info.isWritable())
        errors << QStringLiteral("The output directory \"%1\" cannot be written.").arg(shown);
    else if (!name.isEmpty())
        errors << nameLengthProblems(dir, name, fileType());
    return errors;
}

void ModuleGenDialog::showErrorMsg(const QStringList& errors)
{
    if (errors.isEmpty())
        return;
    QMessageBox::warning(this, QString::fromLatin1(errorTitle),
                         errors.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Ok);
}

bool ModuleGenDialog::checkModuleName()
{
    const bool verilog = fileType() == Verilog;
    const QString language = verilog ? QStringLiteral("Verilog") : QStringLiteral("VHDL");
    const QString name = moduleName();
    // A control character (a NUL above all) would garble the message that
    // quotes the name, so such a name is refused without quoting it.
    if (hasControlCharacter(name)) {
        QMessageBox::warning(this, QString::fromLatin1(errorTitle),
                             QStringLiteral("The module name contains a control character; "
                                            "it cannot be used in %1.")
                                 .arg(language),
                             QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    const std::string problem = rsdp::identifierProblem(
        name.toStdString(), verilog ? rsdp::HdlLanguage::Verilog : rsdp::HdlLanguage::Vhdl);
    if (problem.empty())
        return true;
    QMessageBox::warning(this, QString::fromLatin1(errorTitle),
                         QStringLiteral("The module name \"%1\" cannot be used in %2.\n%3")
                             .arg(name, language, QString::fromStdString(problem)),
                         QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool ModuleGenDialog::checkFileExisting()
{
    QStringList existing;
    for (const QString& f : instanceFiles(createPath(), fileName(), fileType()))
        if (QFileInfo::exists(f))
            existing << QDir::toNativeSeparators(f);
    if (existing.isEmpty())
        return true;
    const QString text = (existing.size() == 1
                              ? QStringLiteral("This file already exists:\n%1\n\nOverwrite it?")
                              : QStringLiteral("These files already exist:\n%1\n\nOverwrite them?"))
                             .arg(existing.join(QLatin1Char('\n')));
    return QMessageBox::question(this, QStringLiteral("Overwrite"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace IPCore
