/*
 * Words the reasons why the core's dialog would refuse an instance file or read an option
 * differently from its text. One check covers the format version, the other walks the option
 * rules; an empty result means no complaint.
 */
#include "instancecheck.h"

#include "instancefile.h"
#include "optionrules.h"

namespace IPGen {

const char kInstanceFormatVersion[] = "3.0";

QString versionProblem(const InstanceFile& file)
{
    // Compared as text, so 3 or 3.00 does not match 3.0 either. A version key that is present but
    // empty gives "version=: not 3.0", not "missing".
    const QString wanted = QLatin1String(kInstanceFormatVersion);
    if (file.hasVersion && file.version == wanted)
        return QString();
    const QString what = file.hasVersion
                             ? QStringLiteral("version=%1: not %2").arg(file.version, wanted)
                             : QStringLiteral("version: missing");
    return QStringLiteral("%1; the dialog reads only format version %2 and refuses the file")
        .arg(what, wanted);
}

QStringList optionProblems(const InstanceFile& file, const OptionRules& rules,
                           const IPCore::ModuleGenDialog* loaded, const QStringList& skip)
{
    QStringList problems;
    // Only a memory file that stays in use makes the dimension match key required. If the memory
    // file key is empty or in skip, a missing dimension match is reported only when its own rule
    // requires it.
    const bool hasMemoryFile =
        !file.config.value(QLatin1String(kMemoryFileKey)).isEmpty()
        && !skip.contains(QLatin1String(kMemoryFileKey));
    for (const OptionRule& rule : rules.rules()) {
        if (skip.contains(rule.key))
            continue;
        const QString reading = OptionRules::shownValue(loaded, rule);
        if (!file.config.contains(rule.key)) {
            const bool required = rule.required
                                   || (rule.key == QLatin1String(kDimensionMatchKey)
                                       && hasMemoryFile);
            if (required)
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

} // namespace IPGen
