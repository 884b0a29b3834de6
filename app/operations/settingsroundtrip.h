#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

// What a core's dialog saves when OK is pressed: the header keys and the
// options of its instance file, each option as the file holds its text.
struct SavedConfig {
    bool saved = false;  // false: the dialog's checks stopped before it saved
    QMap<QString, QVariant> header;
    QMap<QString, QString> options;
};

// A value's text as the instance file holds it.
QString settingText(const QVariant& value);

// Presses OK on the dialog in a confirmation that writes nothing
// (Host::DryConfirmation): what the dialog would save. The dialog stays open.
SavedConfig dryConfirm(IPCore::ModuleGenDialog* dialog);

// Has the dialog read `header` and `options` as it reads an instance file:
// written to a temporary file that the dialog opens (setOpening()) with its
// output directory unchanged. False when the dialog refused them (its box says
// why) or, with `why` set, when the file could not be written.
bool loadSettings(IPCore::ModuleGenDialog* dialog, const QMap<QString, QVariant>& header,
                  const QMap<QString, QString>& options, QString* why);

// True when the text the dialog saved stands for the text given: the same
// text, the same whole number, the same truth value, or the same file with
// relative paths taken against `dir`.
bool sameValue(const QString& given, const QString& saved, const QString& dir);

} // namespace IPGen
