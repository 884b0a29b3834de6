#pragma once

#include <QString>
#include <QStringList>

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

struct InstanceFile;
class OptionRules;

// The one format version of instance files that the core's dialog reads.
extern const char kInstanceFormatVersion[];

// Empty when the file's "version" is the one the dialog reads; otherwise
// "version=TEXT: ..." saying that the dialog refuses the file.
QString versionProblem(const InstanceFile& file);

// Each option of the file that the dialog would not take as written, as
// "KEY=TEXT: why; the dialog would read VALUE" (or "KEY: missing; ..."), in
// the order of the rules. `loaded` is the dialog that has read the file: what
// its widgets show is what it made of each value. Keys in `skip` are left
// out (they are about to be set anew).
QStringList optionProblems(const InstanceFile& file, const OptionRules& rules,
                           const IPCore::ModuleGenDialog* loaded,
                           const QStringList& skip = QStringList());

} // namespace IPGen
