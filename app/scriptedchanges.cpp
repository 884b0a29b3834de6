/*
 * Carries the changes asked for on the command line into a configuration dialog. fromSets() splits
 * the texts, setProblems() tests them against the dialog's rules without touching a widget, and
 * applyChanges() then writes them. Call them in that order, and apply only when no problem was
 * found.
 */
#include "scriptedchanges.h"

#include "optionrules.h"

#include "core/projectmanager.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace IPGen {

ScriptedChanges ScriptedChanges::fromSets(const QStringList& sets)
{
    ScriptedChanges changes;
    for (const QString& set : sets) {
        // Splits at the first "=", so "K=a=b" gives the key "K" and the value "a=b", and "K=" an
        // empty value.
        const int equals = set.indexOf(QLatin1Char('='));
        changes.sets.append({set.left(equals), set.mid(equals + 1)});
    }
    return changes;
}

QStringList ScriptedChanges::keys() const
{
    QStringList keys;
    for (const auto& s : sets)
        keys << s.first;
    return keys;
}

QStringList setProblems(const ScriptedChanges& changes, const OptionRules& rules)
{
    QStringList problems;
    for (const auto& s : changes.sets) {
        const OptionRule* rule = rules.find(s.first);
        if (!rule) {
            problems << QStringLiteral("--set %1=%2: the core's dialog has no option %1")
                            .arg(s.first, s.second);
            continue;
        }
        const QString why = OptionRules::problem(*rule, s.second);
        if (!why.isEmpty())
            problems << QStringLiteral("--set %1=%2: %3; allowed: %4")
                            .arg(s.first, s.second, why, rule->allowed());
    }
    return problems;
}

// Fields the dialog lacks are passed over silently. A key given twice is applied twice, so its
// last value stays.
void applyChanges(IPCore::ModuleGenDialog* dialog, const OptionRules& rules,
                  const ScriptedChanges& changes)
{
    if (!changes.name.isEmpty()) {
        for (const char* field : {"editModuleName", "editFileName"})
            if (auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field)))
                edit->setText(changes.name);
    }
    if (!changes.language.isEmpty()) {
        if (auto* box = dialog->findChild<QComboBox*>(QStringLiteral("comboLanguage")))
            box->setCurrentIndex(changes.language == IPCore::fileTypeString(IPCore::VHDL)
                                     ? IPCore::VHDL
                                     : IPCore::Verilog);
    }
    for (const auto& s : changes.sets) {
        const OptionRule* rule = rules.find(s.first);
        if (!rule)
            continue;
        QString value = s.second;
        // An empty value stays empty; made absolute, it would name the output directory. With a
        // project open and the output directory /p/ip, "m/a.mem" becomes "/p/ip/m/a.mem".
        if (rule->key == QLatin1String(kMemoryFileKey) && !value.isEmpty()) {
            if (Core::ProjectManager::currentProject() && QFileInfo(value).isRelative())
                value = QFileInfo(dialog->createPath() + QLatin1Char('/') + value)
                            .absoluteFilePath();
            value = QDir::toNativeSeparators(value);
        }
        OptionRules::apply(dialog, *rule, value);
    }
}

} // namespace IPGen
