/*
 * Turns the marked widgets of a core's configuration dialog into a list of rules, one per option
 * key, and checks texts against them. fromDialog() copies the ranges and choices out of the
 * widgets, so problem() works from the rule alone. shownValue() goes back to the widget itself and
 * therefore needs the dialog to be still alive.
 */
#include "optionrules.h"

#include "ipcore/modulegendialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

namespace IPGen {

namespace {

using Kind = OptionRule::Kind;

// Gives the place of a text among the choices, ignoring case, or -1: with the choices "true" and
// "false", "FALSE" gives 1.
int choiceIndex(const OptionRule& rule, const QString& text)
{
    for (int i = 0; i < rule.choices.size(); ++i)
        if (text.compare(rule.choices.at(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An object without the property gives an invalid QVariant and so an empty string, which is how
// fromDialog() recognises unmarked widgets.
QString textProperty(const QObject* object, const char* name)
{
    return object->property(name).toString();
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
    // Finds the rule of a key or appends a new one, so that several buttons with the same key fill
    // one rule. The reference points into the list and must not be kept across an append; the loop
    // below takes a fresh one for each widget.
    const auto ruleOf = [&result](const QString& key) -> OptionRule& {
        for (OptionRule& rule : result.m_rules)
            if (rule.key == key)
                return rule;
        result.m_rules.append(OptionRule());
        result.m_rules.last().key = key;
        return result.m_rules.last();
    };
    // In the order of the dialog's tabs (the general page first), then any
    // marked widget outside them.
    QList<QWidget*> widgets;
    for (const QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            widgets += tabs->widget(i)->findChildren<QWidget*>();
    // Widgets already taken from a tab are left out, since a second pass over a button would
    // append its choice again.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (!widgets.contains(w))
            widgets << w;
    for (QWidget* w : widgets) {
        const QString key = textProperty(w, IPCore::kOptionKeyProperty);
        if (key.isEmpty())
            continue;
        OptionRule& rule = ruleOf(key);
        // A widget without the optional property reads as false here, so an option is required
        // unless its widget says otherwise.
        rule.required = !w->property(IPCore::kOptionOptionalProperty).toBool();
        rule.with = textProperty(w, IPCore::kOptionWithProperty);
        // An option tied to another key is not required by itself, whatever the optional property
        // says; callers have to look at `with` as well.
        if (!rule.with.isEmpty())
            rule.required = false;
        // A marked widget of none of the four classes below leaves a new rule at Kind::Text with a
        // null widget.
        if (auto* box = qobject_cast<QSpinBox*>(w)) {
            rule.kind = Kind::Number;
            rule.widget = box;
            rule.minimum = box->minimum();
            rule.maximum = box->maximum();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            rule.kind = Kind::Index;
            rule.widget = combo;
            rule.minimum = 0;
            // Three items give 0 to 2. An empty combo box gives a maximum of -1, below the
            // minimum, so problem() refuses every index.
            rule.maximum = combo->count() - 1;
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            rule.kind = Kind::Choice;
            // Text and button are appended together, so the same index in both lists means the
            // same button; shownValue() relies on this.
            rule.choices << textProperty(button, IPCore::kOptionValueProperty);
            rule.choiceWidgets << button;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            rule.kind = Kind::Text;
            rule.widget = edit;
        }
    }
    return result;
}

// The pointer leads into m_rules, so it is valid only as long as this object and its list stay
// unchanged.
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

QString OptionRules::problem(const OptionRule& rule, const QString& text)
{
    switch (rule.kind) {
    case Kind::Number:
    case Kind::Index: {
        // The pattern runs first because toLongLong() alone would also accept a leading plus sign.
        // "+5" and "0x10" stop here, while "-5" and "007" go on to the range check.
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        if (!whole.match(text).hasMatch())
            return QStringLiteral("not a whole decimal number");
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // `ok` is false for a number too large for 64 bits, such as twenty nines, which is then
        // reported as out of range. With a range of 2 to 100, "1" gives "outside 2..100".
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

QString OptionRules::shownValue(const OptionRule& rule)
{
    switch (rule.kind) {
    case Kind::Number:
        // The cast gives null for a null widget, so such a rule ends in the empty string at the
        // bottom.
        if (const auto* box = qobject_cast<const QSpinBox*>(rule.widget))
            return QString::number(box->value());
        break;
    case Kind::Index:
        if (const auto* box = qobject_cast<const QComboBox*>(rule.widget))
            return QString::number(box->currentIndex());
        break;
    case Kind::Choice:
        for (int i = 0; i < rule.choiceWidgets.size(); ++i) {
            const auto* button = qobject_cast<const QAbstractButton*>(rule.choiceWidgets.at(i));
            // The first checked button decides, and its text comes from the rule, not from the
            // button's label. With none checked the result is empty.
            if (button && button->isChecked())
                return rule.choices.at(i);
        }
        break;
    case Kind::Text:
        if (const auto* edit = qobject_cast<const QLineEdit*>(rule.widget))
            return edit->text();
        break;
    }
    return QString();
}

} // namespace IPGen
