#include "instancecheck.h"

#include "instancefile.h"
#include "optionrules.h"
#include "settingsroundtrip.h"

namespace IPGen {

namespace {

bool requiredIn(const OptionRule& rule, const InstanceFile& file, const QStringList& skip)
{
    if (rule.required)
        return true;
    return !rule.with.isEmpty() && !skip.contains(rule.with)
           && !file.config.value(rule.with).isEmpty();
}

} // namespace

QStringList optionProblems(const InstanceFile& file, const OptionRules& rules,
                           const QStringList& skip)
{
    QStringList problems;
    for (const OptionRule& rule : rules.rules()) {
        if (skip.contains(rule.key))
            continue;
        const QString reading = OptionRules::shownValue(rule);
        if (!file.config.contains(rule.key)) {
            if (requiredIn(rule, file, skip))
                problems << QStringLiteral("%1: missing; the dialog would read %2")
                                .arg(rule.key, reading);
            continue;
        }
        const QString text = file.config.value(rule.key);
        const QString why = OptionRules::problem(rule, text);
        if (!why.isEmpty())
            problems << QStringLiteral("%1=%2: %3; the dialog would read %4")
                            .arg(rule.key, text, why, reading);
    }
    return problems;
}

QStringList roundTripProblems(const InstanceFile& file, const OptionRules& rules,
                              const SavedConfig& kept, const QString& dir,
                              const QStringList& skip)
{
    QStringList problems;
    if (!kept.saved)
        return problems;
    for (auto it = file.config.cbegin(); it != file.config.cend(); ++it) {
        if (skip.contains(it.key()))
            continue;
        const OptionRule* rule = rules.find(it.key());
        if (rule && !OptionRules::problem(*rule, it.value()).isEmpty())
            continue;  // named already
        if (!kept.options.contains(it.key())) {
            // An option stored only with another one that the file lacks is
            // read and left out, as the dialog itself would write the file.
            if (rule && !rule->with.isEmpty() && kept.options.value(rule->with).isEmpty())
                continue;
            if (it.value().isEmpty() && rule && !rule->required)
                continue;
            problems << QStringLiteral("%1=%2: the dialog does not read this key; it would "
                                       "leave it out of the file")
                            .arg(it.key(), it.value());
            continue;
        }
        const QString saved = kept.options.value(it.key());
        if (!sameValue(it.value(), saved, dir))
            problems << QStringLiteral("%1=%2: the dialog would read %3")
                            .arg(it.key(), it.value(), saved);
    }
    for (auto it = kept.options.cbegin(); it != kept.options.cend(); ++it) {
        if (skip.contains(it.key()) || file.config.contains(it.key()) || rules.find(it.key()))
            continue;
        problems << QStringLiteral("%1: missing; the dialog would read %2")
                        .arg(it.key(), it.value());
    }
    return problems;
}

} // namespace IPGen
