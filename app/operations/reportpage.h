#pragma once

#include <QString>
#include <QStringList>

namespace IPGen {

// Whether the report's page may be written at `page`: empty when it may;
// otherwise the refusal, naming the page and the file it would replace. The
// page may not be the project file, a file the project lists, or any file of
// an instance it lists (`instances`, their .ipc files): the instance file, its
// mod file, module and template in either language, the module's data file,
// its .f, .core and .html datasheet, its test bench, its proof record and the
// initialization file its mod file names. Paths are compared as the file
// system resolves them (symbolic links followed, "." and ".." taken out), so
// another spelling of the same file is refused too.
QString reportPageProblem(const QString& page, const QString& projectFile,
                          const QStringList& projectFiles, const QStringList& instances);

} // namespace IPGen
