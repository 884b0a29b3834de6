/*
 * Applies scripted option values to a core's dialog and checks that the dialog really takes them.
 * The values are not written into the option widgets one by one: applySets() reads the dialog's
 * configuration with a dry confirmation, lays the values over it, loads the result back and
 * confirms dry once more. What the second confirmation keeps is compared with what was asked, and
 * each difference becomes a problem text. setProblems() checks the values against the rules alone,
 * without a dialog.
 */
#include "scriptedchanges.h"

#include "optionrules.h"
#include "settingsroundtrip.h"

#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"

#include <QComboBox>
#include <QLineEdit>

namespace IPGen {

ScriptedChanges ScriptedChanges::fromSets(const QStringList& sets)
{
    ScriptedChanges changes;
    for (const QString& set : sets) {
        // The text is expected to hold an '='. The split is at the first one, so "INIT=a=b" gives
        // the key INIT and the value "a=b".
        const int equals = set.indexOf(QLatin1Char('='));
        changes.sets.append({set.left(equals), set.mid(equals + 1)});
    }
    return changes;
}

QStringList ScriptedChanges::keys() const
{
    QStringList keys;
    // Each key is listed once, at the place of its first mention.
    for (const auto& s : sets)
        if (!keys.contains(s.first))
            keys << s.first;
    return keys;
}

QMap<QString, QString> ScriptedChanges::values() const
{
    QMap<QString, QString> values;
    // insert() replaces an earlier value, so WIDTH=8 followed by WIDTH=16 yields 16.
    for (const auto& s : sets)
        values.insert(s.first, s.second);
    return values;
}

QStringList setProblems(const ScriptedChanges& changes, const OptionRules& rules)
{
    QStringList problems;
    // Every entry is checked, including one that a later entry for the same key overrides. A key
    // without a rule is passed over here; applySets() judges it by what the dialog keeps.
    for (const auto& s : changes.sets) {
        const OptionRule* rule = rules.find(s.first);
        if (!rule)
            continue;
        const QString why = OptionRules::problem(*rule, s.second);
        if (!why.isEmpty())
            problems << QStringLiteral("--set %1=%2: %3; allowed: %4")
                            .arg(s.first, s.second, why, rule->allowed());
    }
    return problems;
}

void applyGeneral(IPCore::ModuleGenDialog* dialog, const ScriptedChanges& changes)
{
    if (!changes.name.isEmpty()) {
        // Module name and file name get the same text. A dialog without one of these fields is
        // left as it is there.
        for (const char* field : {"editModuleName", "editFileName"})
            if (auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field)))
                edit->setText(changes.name);
    }
    if (!changes.language.isEmpty()) {
        // The enum value serves as the index, so the box must list the languages in the enum's
        // order. Any text other than VHDL's name selects Verilog.
        if (auto* box = dialog->findChild<QComboBox*>(QStringLiteral("comboLanguage")))
            box->setCurrentIndex(changes.language == IPCore::fileTypeString(IPCore::VHDL)
                                     ? IPCore::VHDL
                                     : IPCore::Verilog);
    }
}

SetRoundTrip applySets(IPCore::ModuleGenDialog* dialog, const ScriptedChanges& changes,
                       const OptionRules& rules, const SavedConfig* fallback)
{
    SetRoundTrip result;
    SavedConfig base = dryConfirm(dialog);
    // With nothing to apply, the dialog is not loaded again. The fallback's options are used only
    // when the dialog did not accept its own configuration.
    if (changes.sets.isEmpty()) {
        result.settings = base.saved || !fallback ? base.options : fallback->options;
        return result;
    }
    if (!base.saved) {
        if (!fallback) {
            result.failure = QStringLiteral("the dialog did not accept its configuration "
                                            "before the --set values");
            return result;
        }
        // The fallback supplies a complete configuration to lay the values over when the dialog's
        // own is not accepted, for instance because a required option is still empty.
        base = *fallback;
        // The general page stays as the dialog shows it.
        base.header.insert(QStringLiteral("file"), dialog->fileName());
        base.header.insert(QStringLiteral("module"), dialog->moduleName());
    }
    const QMap<QString, QString> asked = changes.values();
    QMap<QString, QString> options = base.options;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        options.insert(it.key(), it.value());
    // Stored before loading, so the result carries the attempted settings even when the dialog
    // refuses them.
    result.settings = options;
    // Loading settings into the dialog fills in the options they hold and may
    // leave a text field that they leave empty as it was: an option given
    // empty is cleared first, as a user clears its field.
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        if (it.value().isEmpty())
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->property(IPCore::kOptionKeyProperty).toString() == it.key())
                    edit->clear();
    QString why;
    if (!loadSettings(dialog, base.header, options, &why)) {
        result.failure = why.isEmpty() ? QStringLiteral("the dialog refused its settings with "
                                                        "the --set values (see the messages above)")
                                       : why;
        return result;
    }
    const SavedConfig kept = dryConfirm(dialog);
    // Without a kept configuration there is nothing to compare, so no problems are listed.
    if (!kept.saved)
        return result;

    // This list serves only the message about a key that is not known: the keys with rules first,
    // then others the dialog keeps.
    QStringList keys = rules.keys();
    for (auto it = kept.options.cbegin(); it != kept.options.cend(); ++it)
        if (!keys.contains(it.key()))
            keys << it.key();
    for (const QString& key : changes.keys()) {
        const QString text = asked.value(key);
        const QString set = QStringLiteral("--set %1=%2").arg(key, text);
        const OptionRule* rule = rules.find(key);
        if (!kept.options.contains(key)) {
            // An empty value that was not kept is a problem only when the key's rule requires one.
            if (text.isEmpty() && (!rule || !rule->required))
                continue;  // an empty value asks for none
            if (!rule)
                result.problems << QStringLiteral("%1: unknown key '%2'; the keys are %3")
                                       .arg(set, key, keys.join(QStringLiteral(", ")));
            else if (!rule->with.isEmpty())
                result.problems << QStringLiteral("%1: the dialog keeps %2 only together with "
                                                  "%3")
                                       .arg(set, key, rule->with);
            else
                result.problems << QStringLiteral("%1: the dialog does not keep it").arg(set);
            continue;
        }
        const QString saved = kept.options.value(key);
        // sameValue() decides instead of a plain text comparison. If it finds 9 and a kept 8
        // different, the problem reads "--set WIDTH=9: the dialog reads it as 8".
        if (!sameValue(text, saved, dialog->createPath()))
            result.problems << QStringLiteral("%1: the dialog reads it as %2").arg(set, saved);
    }
    return result;
}

} // namespace IPGen
