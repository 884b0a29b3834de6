#pragma once

#include <QJsonObject>
#include <QString>

namespace IPGen {

// The project report (the members gatherReport() makes, or the whole
// `ipgen report --json` document) as one self-contained HTML page: a table of
// the instances, a table of the devices with whether the RAMs fit, and the
// problems. Plain HTML 4 with inline styles, so that a QTextBrowser shows it
// as a browser does.
QString reportHtml(const QJsonObject& report);

} // namespace IPGen
