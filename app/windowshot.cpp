// Takes the picture of the main window for the documentation, in use: a
// project open, the typical example instance re-opened and confirmed, its
// module and template in the editors.
//   QT_QPA_PLATFORM=offscreen build/bin/ipgen_windowshot docs/window.png
#include "dialogdriver.h"
#include "editorarea.h"
#include "mainwindow.h"
#include "screenshot.h"

#include "host/messageboxcatcher.h"
#include "host/pluginloader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipgen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RSDP_VERSION));
    QStandardPaths::setTestModeEnabled(true);  // the user's settings stay untouched
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = QFile::decodeName(argv[1]);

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

    Host::MessageBoxCatcher catcher;
    catcher.setPolicy([](const Host::CaughtBox& box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::NoButton;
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
    if (QPlainTextEdit* module = window.editors()->editorFor(demo + QStringLiteral("/rsdp_typical.v"))) {
        window.editors()->setCurrentWidget(module);
        module->find(QStringLiteral("module rsdp_typical"));
        module->centerCursor();
        QTextCursor cursor = module->textCursor();
        cursor.clearSelection();
        module->setTextCursor(cursor);
    }

    QString error;
    QTimer::singleShot(0, &window, [&] {
        error = IPGen::saveScreenshot(&window, output);
        QCoreApplication::quit();
    });
    QApplication::exec();
    QDir(demo).removeRecursively();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("wrote: %s\n", qPrintable(QDir::toNativeSeparators(output)));
    return 0;
}
