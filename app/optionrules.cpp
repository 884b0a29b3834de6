/*
 * Describes the options of the core's dialog as rules, and uses them to check, read and set option
 * texts. One table, kBindings, ties each key to its widgets; fromDialog() turns its rows into
 * rules, taking the limits from the live widgets. problem() judges a text by the rule alone, while
 * shownValue() and apply() look the widgets up again by name, since a rule stores names and not
 * pointers. A text should pass problem() before it goes to apply(), which reports no failure.
 */
#include "optionrules.h"

#include "ipcore/modulegendialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

namespace IPGen {

const char kMemoryFileKey[] = "MEM_FILE";
const char kDimensionMatchKey[] = "DIMENSION_MATCH";

namespace {

using Kind = OptionRule::Kind;

// The options that the core's dialog reads from the group "Config", each with
// the object name of the widget that holds it. LANG is the host dialog's
// language box; the others are on the core's options page.
struct Binding {
    const char* key;
    Kind kind;
    // Null for a Choice row, which is held by two buttons instead.
    const char* widget;
    // The text at position i belongs to the button at position i of `choiceWidgets`; for
    // RESET_MODE, "true" is radioSync and "false" is radioAsync.
    const char* choices[2];
    const char* choiceWidgets[2];
    bool required;
};

// The order of the rows is the order of the rules and of knownKeys(). A new row needs a widget
// that exists in the dialog, or fromDialog() stops there with an error.
const Binding kBindings[] = {
    {"LANG", Kind::Index, "comboLanguage", {}, {}, true},
    {"DEPTH_A", Kind::Number, "spinBoxDepthA", {}, {}, true},
    {"DEPTH_B", Kind::Number, "spinBoxDepthB", {}, {}, true},
    {"WIDTH_A", Kind::Number, "spinBoxWidthA", {}, {}, true},
    {"WIDTH_B", Kind::Number, "spinBoxWidthB", {}, {}, true},
    {"READ", Kind::Index, "comBoxReadMode", {}, {}, true},
    {"RESET_MODE", Kind::Choice, nullptr, {"true", "false"}, {"radioSync", "radioAsync"}, true},
    {kMemoryFileKey, Kind::Text, "editMemoryFile", {}, {}, false},
    {kDimensionMatchKey, Kind::Choice, nullptr, {"65", "66"},
     {"radioDimensionMatchA", "radioDimensionMatchB"}, false},
};

// Searches nested children too. The result is null when no child has the name, and also when the
// one that has it is of another type.
template <typename T>
T* widget(const IPCore::ModuleGenDialog* dialog, const QString& name)
{
    return dialog->findChild<T*>(name);
}

// Ignores case, so "TRUE" finds "true"; gives -1 when nothing matches.
int choiceIndex(const OptionRule& rule, const QString& text)
{
    for (int i = 0; i < rule.choices.size(); ++i)
        if (text.compare(rule.choices.at(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString OptionRule::allowed() const
{
    switch (kind) {
    case Kind::Number:
        return QStringLiteral("a whole decimal number from %1 to %2").arg(minimum).arg(maximum);
    case Kind::Index:
        return QStringLiteral("an item index from %1 to %2").arg(minimum).arg(maximum);
    case Kind::Choice:
        return choices.join(QStringLiteral(" or "));
    case Kind::Text:
        return QStringLiteral("any text");
    }
    return QString();
}

OptionRules OptionRules::fromDialog(const IPCore::ModuleGenDialog* dialog)
{
    OptionRules result;
    // Ends the building at the first missing widget: the returned copy carries the error together
    // with the rules of the rows before it.
    const auto missing = [&result](const char* name) {
        result.m_error = QStringLiteral("the core's dialog has no widget \"%1\"")
                             .arg(QLatin1String(name));
        return result;
    };
    for (const Binding& b : kBindings) {
        OptionRule rule;
        rule.key = QLatin1String(b.key);
        rule.kind = b.kind;
        rule.widget = QLatin1String(b.widget);
        rule.required = b.required;
        switch (b.kind) {
        case Kind::Number: {
            const QSpinBox* box = widget<QSpinBox>(dialog, rule.widget);
            if (!box)
                return missing(b.widget);
            // The limits are a snapshot. If the dialog changes the box's range later, the rule
            // keeps the old one until fromDialog() runs again.
            rule.minimum = box->minimum();
            rule.maximum = box->maximum();
            break;
        }
        case Kind::Index: {
            const QComboBox* box = widget<QComboBox>(dialog, rule.widget);
            if (!box)
                return missing(b.widget);
            rule.minimum = 0;
            // A box of four items allows 0 to 3. An empty box gives a maximum of -1, below the
            // minimum, so no index passes.
            rule.maximum = box->count() - 1;
            break;
        }
        case Kind::Choice:
            // Both buttons must exist. Text and button name are appended together, which keeps the
            // two lists in step for choiceIndex() and its users.
            for (int i = 0; i < 2; ++i) {
                if (!widget<QAbstractButton>(dialog, QLatin1String(b.choiceWidgets[i])))
                    return missing(b.choiceWidgets[i]);
                rule.choices << QLatin1String(b.choices[i]);
                rule.choiceWidgets << QLatin1String(b.choiceWidgets[i]);
            }
            break;
        case Kind::Text:
            if (!widget<QLineEdit>(dialog, rule.widget))
                return missing(b.widget);
            break;
        }
        result.m_rules << rule;
    }
    return result;
}

// Comes straight from the table and needs no dialog, whereas keys() lists the rules that were
// built, which are fewer after a missing widget.
QStringList OptionRules::knownKeys()
{
    QStringList keys;
    for (const Binding& b : kBindings)
        keys << QLatin1String(b.key);
    return keys;
}

// The match is case-sensitive, and an unknown key gives null. The pointer refers into this
// object's own list, so it must not outlive the object.
const OptionRule* OptionRules::find(const QString& key) const
{
    for (const OptionRule& rule : m_rules)
        if (rule.key == key)
            return &rule;
    return nullptr;
}

QStringList OptionRules::keys() const
{
    QStringList keys;
    for (const OptionRule& rule : m_rules)
        keys << rule.key;
    return keys;
}

// An empty result means that the text is acceptable; otherwise it is a phrase for a message, such
// as "outside 1..64" for "65" with those limits.
QString OptionRules::problem(const OptionRule& rule, const QString& text)
{
    switch (rule.kind) {
    case Kind::Number:
    case Kind::Index: {
        // Stricter than toLongLong(), which would also take "+8" or surrounding spaces; both are
        // refused here.
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        if (!whole.match(text).hasMatch())
            return QStringLiteral("not a whole decimal number");
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // `ok` is false for digits that overflow 64 bits, so these are reported as out of range
        // too.
        if (!ok || value < rule.minimum || value > rule.maximum)
            return rule.kind == Kind::Number
                       ? QStringLiteral("outside %1..%2").arg(rule.minimum).arg(rule.maximum)
                       : QStringLiteral("not an item index (%1..%2)")
                             .arg(rule.minimum)
                             .arg(rule.maximum);
        return QString();
    }
    case Kind::Choice:
        if (choiceIndex(rule, text) < 0)
            return QStringLiteral("neither %1").arg(rule.choices.join(QStringLiteral(" nor ")));
        return QString();
    case Kind::Text:
        return QString();
    }
    return QString();
}

// Gives the value in the form that problem() and apply() take: a number, an item index, a choice's
// text or the plain text. It is empty when the widget is gone or neither button is checked, which
// looks the same as an empty text field.
QString OptionRules::shownValue(const IPCore::ModuleGenDialog* dialog, const OptionRule& rule)
{
    switch (rule.kind) {
    case Kind::Number:
        if (const QSpinBox* box = widget<QSpinBox>(dialog, rule.widget))
            return QString::number(box->value());
        break;
    case Kind::Index:
        if (const QComboBox* box = widget<QComboBox>(dialog, rule.widget))
            return QString::number(box->currentIndex());
        break;
    case Kind::Choice:
        for (int i = 0; i < rule.choiceWidgets.size(); ++i) {
            const auto* button = widget<QAbstractButton>(dialog, rule.choiceWidgets.at(i));
            if (button && button->isChecked())
                return rule.choices.at(i);
        }
        break;
    case Kind::Text:
        if (const QLineEdit* edit = widget<QLineEdit>(dialog, rule.widget))
            return edit->text();
        break;
    }
    return QString();
}

// Does nothing when the widget is missing. toInt() turns unreadable text into 0 and a spin box
// clamps to its range, so an unchecked text could silently become another value.
void OptionRules::apply(IPCore::ModuleGenDialog* dialog, const OptionRule& rule,
                        const QString& text)
{
    switch (rule.kind) {
    case Kind::Number:
        if (QSpinBox* box = widget<QSpinBox>(dialog, rule.widget))
            box->setValue(text.toInt());
        break;
    case Kind::Index:
        if (QComboBox* box = widget<QComboBox>(dialog, rule.widget))
            box->setCurrentIndex(text.toInt());
        break;
    case Kind::Choice: {
        const int i = choiceIndex(rule, text);
        // A text that matches no choice leaves the buttons as they are. Only the chosen one is
        // set; radio buttons in one exclusive group clear each other.
        if (i >= 0)
            if (auto* button = widget<QAbstractButton>(dialog, rule.choiceWidgets.at(i)))
                button->setChecked(true);
        break;
    }
    case Kind::Text:
        if (QLineEdit* edit = widget<QLineEdit>(dialog, rule.widget))
            edit->setText(text);
        break;
    }
}

} // namespace IPGen
