#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

// One option of an instance file's "Config" group, with the values that the
// core's dialog takes as written. The ranges and item counts come from the
// dialog's own widgets, found by object name; only the object names and the
// spelling of two-way choices are known here.
struct OptionRule {
    enum class Kind {
        Number,  // a spin box: a whole decimal number from minimum to maximum
        Index,   // a combo box: an item index from 0 to maximum
        Choice,  // radio buttons: one of `choices`, each checking `choiceWidgets`
        Text     // a line edit: any text
    };
    QString key;
    Kind kind = Kind::Text;
    QString widget;              // object name (Number, Index, Text)
    qint64 minimum = 0;          // Number, Index
    qint64 maximum = 0;          // Number, Index
    QStringList choices;         // Choice: the texts, in the file's spelling
    QStringList choiceWidgets;   // Choice: the radio button of each text
    bool required = true;        // false: may be absent (MEM_FILE, DIMENSION_MATCH)

    // What the option allows, for a message: "a whole number from 2 to 2147483647".
    QString allowed() const;
};

// The option rules of a core's configuration dialog.
class OptionRules
{
public:
    // The rules as the dialog's widgets give them; isValid() is false (and
    // error() says which widget) when the dialog lacks one of them.
    static OptionRules fromDialog(const IPCore::ModuleGenDialog* dialog);

    // The keys of the options, known without a dialog.
    static QStringList knownKeys();

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    const QList<OptionRule>& rules() const { return m_rules; }
    const OptionRule* find(const QString& key) const;
    QStringList keys() const;

    // Empty when the dialog takes `text` as written for the rule; otherwise
    // why not ("not a whole decimal number", "outside 2..2147483647", ...).
    static QString problem(const OptionRule& rule, const QString& text);

    // The value the dialog's widget of the rule holds now, spelt as the
    // instance file stores it.
    static QString shownValue(const IPCore::ModuleGenDialog* dialog, const OptionRule& rule);

    // Sets the widget of the rule to `text` as a user would; `text` must have
    // passed problem(). For MEM_FILE the text goes into the field unchanged.
    static void apply(IPCore::ModuleGenDialog* dialog, const OptionRule& rule,
                      const QString& text);

private:
    QList<OptionRule> m_rules;
    QString m_error;
};

// The key of the memory file and of the port whose dimensions it follows:
// the port is read only together with a memory file.
extern const char kMemoryFileKey[];
extern const char kDimensionMatchKey[];

} // namespace IPGen
