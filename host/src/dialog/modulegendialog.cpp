#include "ipcore/modulegendialog.h"

#include "modulegendialog_p.h"
#include "pinsymbolview.h"

#include "host/filetransaction.h"
#include "host/helpviewer.h"
#include "host/instancelock.h"
#include "host/messages.h"
#include "host/pluginloader.h"
#include "utils/pinfigure.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

// The dialog's frame: the tabs, the pin symbol, the buttons, help, OK and the
// keys. The general page is in generalpage.cpp, the checks of the file options
// in fileoptionchecks.cpp.

namespace IPCore {

namespace {

// The dialog's body, which scrolls where the screen is smaller than it (a
// small screen, a large scale factor) so that the buttons under it stay in
// view. It asks for the room of all its content, not the scroll area's
// usual share of the screen.
class DialogBody : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// ModuleGenDialogPrivate

ModuleGenDialogPrivate::ModuleGenDialogPrivate(ModuleGenDialog* dialog)
    : QObject(dialog), q(dialog)
{
}
void ModuleGenDialogPrivate::buildUi()
{
    QWidget* general = buildGeneralPage();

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

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dialogContent"));
    auto* body = new QHBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(symbolBox);
    body->addWidget(tabs, 1);
    auto* scroll = new DialogBody(q);
    scroll->setObjectName(QStringLiteral("dialogBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* top = new QVBoxLayout(q);
    top->addWidget(scroll, 1);
    top->addWidget(buttons);

    connect(editModuleName, &QLineEdit::textChanged, this,
            [this](const QString& text) { symbol->setModuleName(text.trimmed()); });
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
    // The core's accept() runs the whole confirmation, as one transaction:
    // unless it ends with the dialog accepted, every file it wrote is put
    // back as it was. What the host's generator and writers report goes to
    // the log, which the modal dialog hides; so when OK leaves the dialog open
    // after errors, they are shown over the dialog too.
    const QString instanceFile =
        q->createPath() + QLatin1Char('/') + q->fileName() + QStringLiteral(".ipc");
    // An instance that another process works on (a proof, a regenerate from
    // the command line) is refused at once: waiting for it would freeze the
    // window for as long as that process runs.
    const QString busy = Host::instanceBusyWith(instanceFile);
    const QString self = QStringLiteral("process %1").arg(QCoreApplication::applicationPid());
    if (!busy.isEmpty() && busy != self && !busy.startsWith(self + QLatin1Char(' '))) {
        QMessageBox::warning(q, QStringLiteral("Warning"),
                             QStringLiteral("The instance %1 is in use by %2.\n\nNothing was "
                                            "changed; press OK again once it has finished.")
                                 .arg(QDir::toNativeSeparators(instanceFile), busy),
                             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QStringList errors;
    bool restored = true;
    {
        const Host::ErrorRecorder recorder;
        Host::FileTransaction transaction(instanceFile);
        q->accept();
        if (!q->isVisible() && q->result() == QDialog::Accepted && transaction.commit())
            return;
        const QString problems = transaction.rollBack();
        for (const QString& problem : problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            Host::error(problem);
        restored = problems.isEmpty();
        errors = recorder.errors();
    }
    if (errors.isEmpty() || !q->isVisible())
        return;
    QMessageBox::warning(q, QStringLiteral("Warning"), failureText(errors, restored),
                         QMessageBox::Ok, QMessageBox::Ok);
}

QString ModuleGenDialogPrivate::failureText(const QStringList& errors, bool restored)
{
    constexpr int shown = 10;
    QString text = QStringLiteral("The module was not generated:\n\n");
    text += QStringList(errors.mid(0, shown)).join(QLatin1Char('\n'));
    if (errors.size() > shown)
        text += QStringLiteral("\n... and %1 more (see the messages)").arg(errors.size() - shown);
    text += restored ? QStringLiteral("\n\nNothing was changed: the instance's files are as "
                                      "they were.")
                     : QStringLiteral("\n\nFiles written before the failure could not all be "
                                      "put back (see above).");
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

void ModuleGenDialogPrivate::fitScreen()
{
    // The whole dialog where the screen has room for it; else as much as
    // fits, its body scrolling, the buttons in view, all of it on the screen.
    const QScreen* screen = q->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The body's content grew after the dialog was made (the core added its
    // pages), which a scroll area does not pass on: the dialog's layout still
    // holds the body's first size hint.
    if (auto* body = q->findChild<QScrollArea*>(QStringLiteral("dialogBody")))
        body->updateGeometry();
    const QSize frame = q->frameGeometry().size() - q->size();
    const QSize room = free.size() - frame;
    const QSize wanted = q->sizeHint().expandedTo(q->minimumSizeHint());
    const QSize size = wanted.boundedTo(room);
    if (size != q->size())
        q->resize(size);
    QRect placed(q->frameGeometry().topLeft(), size + frame);
    if (!free.contains(placed)) {
        placed.moveRight(qMin(placed.right(), free.right()));
        placed.moveBottom(qMin(placed.bottom(), free.bottom()));
        placed.moveLeft(qMax(placed.left(), free.left()));
        placed.moveTop(qMax(placed.top(), free.top()));
        q->move(placed.topLeft());
    }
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
            fitScreen();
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

void ModuleGenDialog::uiSetLabelText(const QString& text)
{
    d->labelCatalogue->setText(text);
    setWindowTitle(text.isEmpty() ? QStringLiteral("IP Core Generator") : text);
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

} // namespace IPCore
