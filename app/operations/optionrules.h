#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

// One option of an instance file's "Config" group, with the values that the
// core's dialog takes as written, as the dialog's own widgets tell them: each
// widget that holds an option names its key (see IPCore::kOptionKeyProperty),
// and the ranges, item counts and choices are those of the widgets.
struct OptionRule {
    enum class Kind {
        Number,  // a spin box: a whole decimal number from minimum to maximum
        Index,   // a combo box: an item index from 0 to maximum
        Choice,  // buttons: one of `choices`, each checking the button of the same place
        Text     // a line edit: any text
    };
    QString key;
    Kind kind = Kind::Text;
    QObject* widget = nullptr;   // the widget (Number, Index, Text), valid while the dialog is
    qint64 minimum = 0;          // Number, Index
    qint64 maximum = 0;          // Number, Index
    QStringList choices;         // Choice: the texts, in the file's spelling
    QList<QObject*> choiceWidgets;  // Choice: the button of each text
    bool required = true;        // false: may be absent
    QString with;                // required only together with this key, when non-empty

    // What the option allows, for a message: "a whole number from 2 to 2147483647".
    QString allowed() const;
};

// The option rules of a core's configuration dialog.
class OptionRules
{
public:
    // The rules as the dialog's marked widgets give them, in the widgets'
    // order; none for a dialog that marks no widget.
    static OptionRules fromDialog(const IPCore::ModuleGenDialog* dialog);

    const QList<OptionRule>& rules() const { return m_rules; }
    const OptionRule* find(const QString& key) const;
    QStringList keys() const;

    // Empty when the dialog takes `text` as written for the rule; otherwise
    // why not ("not a whole decimal number", "outside 2..2147483647", ...).
    static QString problem(const OptionRule& rule, const QString& text);

    // The value the widget of the rule holds now, spelt as the instance file
    // stores it.
    static QString shownValue(const OptionRule& rule);

private:
    QList<OptionRule> m_rules;
};

} // namespace IPGen
