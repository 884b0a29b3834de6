// Renders the configuration dialog of a new instance, as the user first sees
// it, into a PNG file: rsdp_render_dialog OUT.png [OUTPUT_DIR]

#include "ram_rsdp_dialog.h"

#include "dev/devicearg.h"
#include "ipcore/ipcorefunctions.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QPixmap>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: %s OUT.png [OUTPUT_DIR]\n", argv[0]);
        // Exit code 2 means wrong usage; the failures further down return 1.
        return 2;
    }
    const QString out = args.at(1);
    // value() gives this path when the optional second argument is absent, while at(1) above
    // relies on the count check.
    const QString outputDir = args.value(2, QStringLiteral("/home/designer/project/ip"));

    // The directory macro must expand to a string literal, because it is joined to the file name
    // at compile time.
    const QString spec = QStringLiteral(RSDP_PLUGIN_DIR "/rsdp.ipspec");
    const QMap<QString, QVariant> info = IPCore::processIPInfoSpec(spec);
    if (info.isEmpty()) {
        std::fprintf(stderr, "%s: no catalogue read\n", qPrintable(spec));
        return 1;
    }
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(QStringLiteral("MX40-CS256-C6"));
    if (!device.isValid()) {
        std::fprintf(stderr, "device MX40-CS256-C6 not found: %s\n",
                     qPrintable(DEV::DeviceLibrary::loadError()));
        return 1;
    }

    ModRsdp::Ram_Rsdp_Dialog dialog(info, nullptr);
    dialog.setCreating(outputDir, device);
    QWidget* page = dialog.findChild<QWidget*>(QStringLiteral("ModRsdp__Ram_Rsdp_Config"));
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
        // indexOf() gives -1 for a tab widget that does not hold the page, so only the one that
        // holds it changes its current tab.
        if (tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        std::fprintf(stderr, "the dialog was not shown\n");
        return 1;
    }
    // The first estimate of a new instance fills the usage labels.
    const QLabel* usage = dialog.findChild<QLabel*>(QStringLiteral("labelUBsram"));
    // The markup is stripped before looking for a digit. A label coloured with #000000 contains
    // digits even without a count and would end the wait too early.
    const auto estimated = [usage] {
        return QTextDocumentFragment::fromHtml(usage->text())
            .toPlainText()
            .contains(QRegularExpression(QStringLiteral("\\d")));
    };
    // The null test must come first, since the lambda dereferences the label. The wait runs the
    // event loop, which lets a queued estimate finish, and gives up after a timeout.
    if (!usage || !QTest::qWaitFor(estimated)) {
        std::fprintf(stderr, "the dialog showed no estimate\n");
        return 1;
    }
    // The labels' new texts are laid out by posted events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    if (!dialog.grab().save(out, "PNG")) {
        std::fprintf(stderr, "%s: cannot write the image\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
