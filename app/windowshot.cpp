// Takes the pictures of the main window for the documentation, in use:
//   window   a project open, the typical example instance re-opened and
//            confirmed, its module and template in the editors;
//   failure  a new instance whose memory initialization file is wrong, after
//            OK: the dialog with the box that lists the generator's messages;
//   help     the dialog's Help: the core's user guide in the help viewer.
//   QT_QPA_PLATFORM=offscreen build/bin/ipgen_windowshot [--state STATE] OUTPUT.png
#include "dialogdriver.h"
#include "editorarea.h"
#include "mainwindow.h"
#include "screenshot.h"

#include "host/helpviewer.h"
#include "host/messageboxcatcher.h"
#include "host/pluginloader.h"
#include "ipcore/modulegendialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs an action on each message box once it is shown, from its own modal loop.
class BoxWatcher : public QObject
{
public:
    explicit BoxWatcher(std::function<void(QMessageBox*)> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QPointer<QMessageBox> guard(box);
                QMetaObject::invokeMethod(
                    this, [this, guard] { if (guard && guard->isVisible()) m_action(guard); },
                    Qt::QueuedConnection);
            }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QMessageBox*)> m_action;
};

// The picture of a window with another one in front of it, centred, as a
// window manager would show them.
QImage stacked(QWidget* back, QWidget* front)
{
    QImage image = back->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage top = front->grab().toImage();
    QPainter p(&image);
    const QPoint at((image.width() - top.width()) / 2, (image.height() - top.height()) / 2);
    p.fillRect(QRect(at, top.size()).adjusted(-2, -2, 2, 2), QColor(80, 80, 80));
    p.drawImage(at, top);
    return image;
}

QString saveImage(const QImage& image, const QString& file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        return QStringLiteral("%1: cannot write the picture: %2").arg(file, out.errorString());
    return QString();
}

QPushButton* dialogButton(IPCore::ModuleGenDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RSDP_VERSION));
    QStandardPaths::setTestModeEnabled(true);  // the user's settings stay untouched
    QStringList args = QCoreApplication::arguments().mid(1);
    QString state = QStringLiteral("window");
    if (args.size() == 3 && args.first() == QLatin1String("--state")) {
        state = args.at(1);
        args = args.mid(2);
    }
    const QStringList states{QStringLiteral("window"), QStringLiteral("failure"),
                             QStringLiteral("help")};
    if (args.size() != 1 || !states.contains(state)) {
        std::fprintf(stderr, "usage: %s [--state window|failure|help] OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = args.first();

    // A fixed, short place, so that the paths in the picture read well.
    const QString demo = QDir::temp().filePath(QStringLiteral("rsdp-demo"));
    QDir(demo).removeRecursively();
    const QString ipc = demo + QStringLiteral("/rsdp_typical.ipc");
    if (!QDir().mkpath(demo)
        || !QFile::copy(QStringLiteral(RSDP_SOURCE_DIR "/examples/rsdp_typical/rsdp_typical.ipc"),
                        ipc)) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(demo));
        return 1;
    }

    IPGen::MainWindow window(Host::PluginLoader::defaultPluginDir());
    window.resize(1280, 800);
    window.show();
    if (!window.createProject(demo + QStringLiteral("/demo.ipproj")))
        return 1;

    QString error;
    if (state == QLatin1String("window")) {
        Host::MessageBoxCatcher catcher;
        catcher.setPolicy([](const Host::CaughtBox& box) {
            return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                           : QMessageBox::NoButton;
        });
        bool accepted = false;
        IPGen::DialogDriver driver(
            [&](IPCore::ModuleGenDialog* dialog) { accepted = IPGen::confirmDialog(dialog); });
        window.openInstanceFile(ipc);
        if (!accepted) {
            std::fprintf(stderr, "the example instance was not generated\n");
            return 1;
        }
        // The module in front, scrolled to its ports.
        if (QPlainTextEdit* module =
                window.editors()->editorFor(demo + QStringLiteral("/rsdp_typical.v"))) {
            window.editors()->setCurrentWidget(module);
            module->find(QStringLiteral("module rsdp_typical"));
            module->centerCursor();
            QTextCursor cursor = module->textCursor();
            cursor.clearSelection();
            module->setTextCursor(cursor);
        }
        QTimer::singleShot(0, &window, [&] {
            error = IPGen::saveScreenshot(&window, output);
            QCoreApplication::quit();
        });
        QApplication::exec();
    } else if (state == QLatin1String("failure")) {
        const QString mi = demo + QStringLiteral("/boot.mi");
        QFile bad(mi);
        if (!bad.open(QIODevice::WriteOnly) || bad.write("#format=hex\n3a\nff\n1g\n1ff\n") < 0)
            return 1;
        bad.close();
        int boxes = 0;
        BoxWatcher watcher([&](QMessageBox* box) {
            ++boxes;
            error = saveImage(stacked(box->parentWidget(), box), output);
            box->button(QMessageBox::Ok)->click();
        });
        IPGen::DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
            IPGen::showCorePage(dialog);
            // The core's text option: the memory initialization file of the picture.
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (!edit->property(IPCore::kOptionKeyProperty).toString().isEmpty())
                    edit->setText(mi);
            dialogButton(dialog, QDialogButtonBox::Ok)->click();
            dialog->reject();
        });
        window.newInstanceIn(demo);
        if (boxes != 1) {
            std::fprintf(stderr, "expected one message box, got %d\n", boxes);
            return 1;
        }
    } else {
        IPGen::DialogDriver driver([&](IPCore::ModuleGenDialog* dialog) {
            dialogButton(dialog, QDialogButtonBox::Help)->click();
            auto* viewer = dialog->findChild<Host::HelpViewer*>();
            if (!viewer)
                error = QStringLiteral("the dialog showed no help viewer");
            else
                error = IPGen::saveScreenshot(viewer, output);
            dialog->reject();
        });
        window.newInstanceIn(demo);
    }
    QDir(demo).removeRecursively();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("wrote: %s\n", qPrintable(QDir::toNativeSeparators(output)));
    return 0;
}
