#pragma once

#include <QString>
#include <QStringList>

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

struct InstanceFile;
struct SavedConfig;
class OptionRules;

// Each option of the file that the dialog's marked widgets would not take as
// written, as "KEY=TEXT: why; the dialog would read VALUE" (or "KEY: missing;
// ..."), in the order of the rules. The dialog has read the file: what its
// widgets show is what it made of each value. Keys in `skip` are left out
// (they are about to be set anew).
QStringList optionProblems(const InstanceFile& file, const OptionRules& rules,
                           const QStringList& skip = QStringList());

// The round trip of the file's options: `kept` is what the dialog that read
// the file saves on a confirmation that writes nothing. Each option it does
// not keep, or keeps as another value, and each one it keeps that the file
// lacks, as "KEY=TEXT: ..." naming what the dialog made of it; keys in `skip`
// and those optionProblems() named are left out.
QStringList roundTripProblems(const InstanceFile& file, const OptionRules& rules,
                              const SavedConfig& kept, const QString& dir,
                              const QStringList& skip = QStringList());

} // namespace IPGen
