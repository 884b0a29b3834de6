#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

class OptionRules;

// What a script changes in a configuration dialog before it is confirmed:
// --name, --language and each --set KEY=VALUE, in the order given.
struct ScriptedChanges {
    QString name;      // module and file name; empty: unchanged
    QString language;  // "verilog" or "vhdl"; empty: unchanged
    QList<QPair<QString, QString>> sets;  // key, value

    // From the command line's --set values, each already "KEY=VALUE".
    static ScriptedChanges fromSets(const QStringList& sets);

    bool isEmpty() const { return name.isEmpty() && language.isEmpty() && sets.isEmpty(); }
    QStringList keys() const;
};

// Each --set whose value the dialog would not take as written, naming the
// key, the value and what is allowed; a key without a widget in the dialog
// is named too.
QStringList setProblems(const ScriptedChanges& changes, const OptionRules& rules);

// Puts the changes into the dialog's widgets as a user would: the name into
// the module and file name fields, the language into its box, each option
// into its widget. A relative MEM_FILE is taken as the instance file would
// hold it: against the output directory while a project is open.
void applyChanges(IPCore::ModuleGenDialog* dialog, const OptionRules& rules,
                  const ScriptedChanges& changes);

} // namespace IPGen
