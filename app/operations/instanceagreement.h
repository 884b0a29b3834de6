#pragma once

#include <QString>
#include <QStringList>

namespace Host { class MessageBoxCatcher; }
namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

struct CommonOptions;
struct InstanceFile;

// Whether the files generated for an instance are those its instance file
// asks for now, as the instance's own core decides: its dialog, having read
// the instance file, is confirmed in a confirmation that writes nothing
// (Host::DryConfirmation), and the mod-file lines it would hand to the
// generator are compared with the mod file beside the instance
// (Host::modFileDisagreement()). No option of any core is known here.
struct InstanceAgreement {
    bool agrees = false;
    QString fileName;        // the instance's files' base name, as the dialog has it
    QString modPath;         // the mod file compared
    QStringList problems;    // why not, each naming the file(s)
};

// Checks the dialog, which has read `file` (and is left open): the file's
// options the dialog would not take as written, a confirmation the dialog
// refuses (with the texts of the boxes `catcher` caught meanwhile), and the
// first disagreement of the mod file. `catcher` must live around the call.
InstanceAgreement checkInstanceAgreement(IPCore::ModuleGenDialog* dialog,
                                         const InstanceFile& file,
                                         Host::MessageBoxCatcher& catcher);

// Opens `file` in its own core's dialog out of sight and checks it with
// checkInstanceAgreement(). False, after error messages that name the files,
// when the file cannot be taken up, the core refuses it ("FILE: <refusal>: the
// IP core X refused the instance file: ...") or the files disagree. On
// success `fileName` is the instance's files' base name, as the dialog has it.
bool instanceFilesAgree(const CommonOptions& common, const QString& file,
                        const QString& refusal, QString* fileName);

} // namespace IPGen
