#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

class OptionRules;
struct SavedConfig;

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
    // Each key's value, the last --set of a key winning.
    QMap<QString, QString> values() const;
};

// Each --set whose value the dialog's marked widget would not take as
// written, naming the key, the value and what is allowed. Keys without such
// a widget are left to the round trip (applySets()).
QStringList setProblems(const ScriptedChanges& changes, const OptionRules& rules);

// Puts --name into the module and file name fields and --language into the
// language box of the dialog's general page.
void applyGeneral(IPCore::ModuleGenDialog* dialog, const ScriptedChanges& changes);

// The outcome of applySets().
struct SetRoundTrip {
    QStringList problems;  // the --set values the dialog did not keep as asked
    QString failure;       // non-empty: the dialog did not take the settings, and why
    QMap<QString, QString> settings;  // the options the dialog was given, as the file holds them
};

// Writes each --set into the dialog's settings as the instance file would
// hold it, on top of what the dialog saves now (or `fallback` when its checks
// stop it from saving), lets the dialog load them, confirms without writing
// and compares what the dialog saves with what was asked: a key it does not
// keep, or keeps as another value, is a problem naming the key, the text
// given and what the dialog made of it. When its checks stop the second
// confirmation too, nothing can be compared and the real one will say why.
SetRoundTrip applySets(IPCore::ModuleGenDialog* dialog, const ScriptedChanges& changes,
                       const OptionRules& rules, const SavedConfig* fallback);

} // namespace IPGen
