#pragma once

#include <QString>

class QWidget;

namespace IPGen {

// Renders the widget as it is laid out now into a PNG file. Empty on success,
// else why not, naming the file.
QString saveScreenshot(QWidget* widget, const QString& file);

// Brings the core's own page of a configuration dialog to the front (the last
// tab; the first is the base dialog's general page), for a picture that shows
// what the core adds.
void showCorePage(QWidget* dialog);

} // namespace IPGen
