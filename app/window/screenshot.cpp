/*
 * Grabs a widget into memory and writes it as PNG through a temporary file, so a failed save
 * leaves an earlier picture intact.
 */
#include "screenshot.h"

#include <QDir>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QTabWidget>
#include <QWidget>

namespace IPGen {

QString saveScreenshot(QWidget* widget, const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    const QPixmap picture = widget->grab();
    if (picture.isNull())
        return QStringLiteral("%1: nothing to save, the window has no size").arg(shown);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: cannot write the screenshot: %2").arg(shown, out.errorString());
    QImageWriter writer(&out, "png");
    if (!writer.write(picture.toImage())) {
        out.cancelWriting();
        return QStringLiteral("%1: cannot write the screenshot: %2").arg(shown, writer.errorString());
    }
    // Only the commit puts the file under its final name, and errors from buffered writes can
    // first surface here.
    if (!out.commit())
        return QStringLiteral("%1: cannot write the screenshot: %2").arg(shown, out.errorString());
    return QString();
}

void showCorePage(QWidget* dialog)
{
    // Tabs count from zero, so of three the one at index 2 is chosen; a dialog without tabs stays
    // unchanged.
    if (auto* tabs = dialog->findChild<QTabWidget*>())
        tabs->setCurrentIndex(tabs->count() - 1);
}

} // namespace IPGen
