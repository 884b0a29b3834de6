// The options form on its own, as setupUi leaves it: object tree, settings,
// texts and their translation context, focus order, radio pairs, layout.

#include "ui_ram_rsdp_config.h"

#include <QApplication>
#include <QStyle>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// Answers every lookup with a marked text and remembers what was asked for.
class MarkingTranslator : public QTranslator
{
public:
    // A translator without a loaded file counts as empty by default. This one answers without any
    // file, so it has to report that it has content.
    bool isEmpty() const override { return false; }
    // The marked answer, such as "tr:Bypass" for "Bypass", can only come from a lookup, so a text
    // that was set directly stays recognisable. The plural count plays no part.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(n);
        lookups.insert({QString::fromUtf8(context), QString::fromUtf8(sourceText)});
        // Disambiguations are kept for the form's own context only, since Qt's widgets may look up
        // texts of their own while the translator is installed.
        if (disambiguation && qstrcmp(context, "ModRsdp::Ram_Rsdp_Config") == 0)
            formDisambiguations.append(QString::fromUtf8(disambiguation));
        return QStringLiteral("tr:") + QString::fromUtf8(sourceText);
    }
    // Mutable because translate() is const in the base class and still has to record. A set is
    // enough here: repeated lookups of one text collapse into one entry.
    mutable QSet<QPair<QString, QString>> lookups; // (context, source text)
    mutable QStringList formDisambiguations;
};

// Owns a page with the form set up on it. The ui member holds plain pointers to children of the
// page, so they are valid only as long as the Form lives.
struct Form
{
    // Members are initialised before the body runs, so the page exists when setupUi() fills it.
    Form() : page(new QWidget) { ui.setupUi(page.get()); }
    std::unique_ptr<QWidget> page;
    ModRsdp::Ui::Ram_Rsdp_Config ui;
};

// findChildren() lists a parent before its descendants and siblings in the order they were added.
// Objects outside the given set, such as the line edit inside a spin box, are skipped, so Qt's
// internal children do not disturb the result.
QStringList namedInPreOrder(QObject* root, const QSet<QString>& names)
{
    QStringList order;
    for (QObject* o : root->findChildren<QObject*>()) {
        if (names.contains(o->objectName()))
            order << o->objectName();
    }
    return order;
}

} // namespace

class tst_Ram_Rsdp_Config : public QObject
{
    Q_OBJECT
private slots:
    void pageName();
    void startValues();
    void objectTree_data();
    void objectTree();
    void creationOrder();
    void layoutItems();
    void layoutSettings();
    void texts_data();
    void texts();
    void focusOrder();
    void radioPairsIndependent();
    void entryLimits();
    void browseButtonStaysNarrow();
};

void tst_Ram_Rsdp_Config::pageName()
{
    Form fresh;
    QCOMPARE(fresh.page->objectName(), QStringLiteral("ModRsdp__Ram_Rsdp_Config"));
    // The page has not been shown, so this is the size the form itself sets, before a window
    // system or a surrounding layout can change it.
    QCOMPARE(fresh.page->size(), QSize(448, 516));
    QCOMPARE(fresh.page->layout(), fresh.ui.verticalLayout);
    QVERIFY(fresh.page->windowTitle().isEmpty());

    QWidget named;
    // The name has to be set before setupUi(), which gives the page its default name only if it
    // has none yet.
    named.setObjectName(QStringLiteral("optionsPage"));
    ModRsdp::Ui::Ram_Rsdp_Config ui;
    ui.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("optionsPage"));
}

void tst_Ram_Rsdp_Config::startValues()
{
    Form f;
    const auto& ui = f.ui;
    // Both ports must start with the same limits. These are the form's own values; code that uses
    // the form can widen them afterwards, as the larger depths in the dialog's tests require.
    for (QSpinBox* depth : {ui.spinBoxDepthA, ui.spinBoxDepthB}) {
        QCOMPARE(depth->value(), 2);
        QCOMPARE(depth->minimum(), 2);
        QCOMPARE(depth->maximum(), 99);
    }
    for (QSpinBox* width : {ui.spinBoxWidthA, ui.spinBoxWidthB}) {
        QCOMPARE(width->value(), 1);
        QCOMPARE(width->minimum(), 1);
        QCOMPARE(width->maximum(), 99);
    }
    for (QSpinBox* box :
         {ui.spinBoxDepthA, ui.spinBoxDepthB, ui.spinBoxWidthA, ui.spinBoxWidthB}) {
        QVERIFY(box->prefix().isEmpty());
        QVERIFY(box->suffix().isEmpty());
        QCOMPARE(box->singleStep(), 1);
    }

    QCOMPARE(ui.comBoxReadMode->count(), 2);
    QCOMPARE(ui.comBoxReadMode->currentIndex(), 0);
    // The order of the entries matters beyond their texts: the read mode is selected by index,
    // with 0 for Bypass and 1 for Pipeline.
    QCOMPARE(ui.comBoxReadMode->itemText(0), QStringLiteral("Bypass"));
    QCOMPARE(ui.comBoxReadMode->itemText(1), QStringLiteral("Pipeline"));

    QVERIFY(ui.radio8bit->isChecked());
    QVERIFY(!ui.radio9bit->isChecked());
    QVERIFY(ui.radioSync->isChecked());
    QVERIFY(!ui.radioAsync->isChecked());
    QVERIFY(ui.radioDimensionMatchA->isChecked());
    QVERIFY(!ui.radioDimensionMatchB->isChecked());

    QVERIFY(ui.editMemoryFile->text().isEmpty());
    // The placeholder stays until a calculation writes the usage figures, which the bare form
    // cannot do.
    for (QLabel* label : {ui.labelUBsram, ui.labelUDff, ui.labelULut, ui.labelUMux})
        QCOMPARE(label->text(), QStringLiteral("TextLabel"));

    // isHidden() is asked because the page is never shown here; isVisible() would be false for
    // every widget on it.
    QVERIFY(!ui.grpBoxByteEnable->isHidden());
    QVERIFY(!ui.grpBoxByteEnable->isEnabled());
    QVERIFY(ui.grpBoxByteEnable->isCheckable());
    QVERIFY(!ui.grpBoxByteEnable->isChecked());
    // The form leaves the byte size alone even while the group is unchecked.
    QVERIFY(!ui.radio8bit->isEnabled());
}

// Each object's class, parent widget and the layout it sits in.
void tst_Ram_Rsdp_Config::objectTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("layout"); // layout holding the widget; for a layout: its widget

    const char* page = "ModRsdp__Ram_Rsdp_Config";
    // For a layout the last two columns agree, because its parent object is the widget it manages.
    // A widget's parent is another widget, never the layout: spinBoxDepthA belongs to widget_5 but
    // sits in horizontalLayout_7.
    const struct { const char *name, *cls, *parent, *layout; } rows[] = {
        {"verticalLayout", "QVBoxLayout", page, page},
        {"widget_4", "QWidget", page, "verticalLayout"},
        {"horizontalLayout_9", "QHBoxLayout", "widget_4", "widget_4"},
        {"groupBoxWidth", "QGroupBox", "widget_4", "horizontalLayout_9"},
        {"formLayout", "QFormLayout", "groupBoxWidth", "groupBoxWidth"},
        {"labelDepthA", "QLabel", "groupBoxWidth", "formLayout"},
        {"widget_5", "QWidget", "groupBoxWidth", "formLayout"},
        {"horizontalLayout_7", "QHBoxLayout", "widget_5", "widget_5"},
        {"spinBoxDepthA", "QSpinBox", "widget_5", "horizontalLayout_7"},
        {"labelWidthA", "QLabel", "groupBoxWidth", "formLayout"},
        {"widget_3", "QWidget", "groupBoxWidth", "formLayout"},
        {"horizontalLayout_6", "QHBoxLayout", "widget_3", "widget_3"},
        {"spinBoxWidthA", "QSpinBox", "widget_3", "horizontalLayout_6"},
        {"grpBoxDepth", "QGroupBox", "widget_4", "horizontalLayout_9"},
        {"formLayout_2", "QFormLayout", "grpBoxDepth", "grpBoxDepth"},
        {"labelDepthB", "QLabel", "grpBoxDepth", "formLayout_2"},
        {"widget_2", "QWidget", "grpBoxDepth", "formLayout_2"},
        {"horizontalLayout_5", "QHBoxLayout", "widget_2", "widget_2"},
        {"spinBoxDepthB", "QSpinBox", "widget_2", "horizontalLayout_5"},
        {"labelWidthB", "QLabel", "grpBoxDepth", "formLayout_2"},
        {"widget", "QWidget", "grpBoxDepth", "formLayout_2"},
        {"horizontalLayout", "QHBoxLayout", "widget", "widget"},
        {"spinBoxWidthB", "QSpinBox", "widget", "horizontalLayout"},
        {"labelReadMode", "QLabel", "grpBoxDepth", "formLayout_2"},
        {"comBoxReadMode", "QComboBox", "grpBoxDepth", "formLayout_2"},
        {"grpBoxByteEnable", "QGroupBox", page, "verticalLayout"},
        {"horizontalLayout_14", "QHBoxLayout", "grpBoxByteEnable", "grpBoxByteEnable"},
        {"label_2", "QLabel", "grpBoxByteEnable", "horizontalLayout_14"},
        {"radio8bit", "QRadioButton", "grpBoxByteEnable", "horizontalLayout_14"},
        {"radio9bit", "QRadioButton", "grpBoxByteEnable", "horizontalLayout_14"},
        {"groupBox", "QGroupBox", page, "verticalLayout"},
        {"horizontalLayout_13", "QHBoxLayout", "groupBox", "groupBox"},
        {"widget_9", "QWidget", "groupBox", "horizontalLayout_13"},
        {"gridLayout", "QGridLayout", "widget_9", "widget_9"},
        {"btnCalculate", "QPushButton", "widget_9", "gridLayout"},
        {"labelUBsram", "QLabel", "widget_9", "gridLayout"},
        {"labelUDff", "QLabel", "widget_9", "gridLayout"},
        {"labelULut", "QLabel", "widget_9", "gridLayout"},
        {"labelUMux", "QLabel", "widget_9", "gridLayout"},
        {"widget_7", "QWidget", page, "verticalLayout"},
        {"horizontalLayout_11", "QHBoxLayout", "widget_7", "widget_7"},
        {"labelResetMode", "QLabel", "widget_7", "horizontalLayout_11"},
        {"radioSync", "QRadioButton", "widget_7", "horizontalLayout_11"},
        {"radioAsync", "QRadioButton", "widget_7", "horizontalLayout_11"},
        {"grpBoxInit", "QGroupBox", page, "verticalLayout"},
        {"formLayout_3", "QFormLayout", "grpBoxInit", "grpBoxInit"},
        {"labelMemoryFile", "QLabel", "grpBoxInit", "formLayout_3"},
        {"widget_6", "QWidget", "grpBoxInit", "formLayout_3"},
        {"horizontalLayout_8", "QHBoxLayout", "widget_6", "widget_6"},
        {"editMemoryFile", "QLineEdit", "widget_6", "horizontalLayout_8"},
        {"btnBrowseMemoryFile", "QPushButton", "widget_6", "horizontalLayout_8"},
        {"labelDimensionMatch", "QLabel", "grpBoxInit", "formLayout_3"},
        {"widget_8", "QWidget", "grpBoxInit", "formLayout_3"},
        {"horizontalLayout_12", "QHBoxLayout", "widget_8", "widget_8"},
        {"radioDimensionMatchA", "QRadioButton", "widget_8", "horizontalLayout_12"},
        {"radioDimensionMatchB", "QRadioButton", "widget_8", "horizontalLayout_12"},
    };
    // Object names are unique in the form, so they serve as row tags as well and a failure names
    // the object directly.
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.name << r.cls << r.parent << r.layout;
}

void tst_Ram_Rsdp_Config::objectTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QString, layout);

    Form f;
    QObject* object = f.page->findChild<QObject*>(name);
    QVERIFY(object);
    // className() gives the exact class, so a subclass put in place of the expected widget fails
    // here, where a cast would let it pass.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(object->parent()->objectName(), parent);

    if (auto* l = qobject_cast<QLayout*>(object)) {
        QCOMPARE(l->parentWidget()->objectName(), layout);
        // Shows that the layout is the one installed on its widget and not merely one nested
        // inside another layout.
        QCOMPARE(l->parentWidget()->layout(), l);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    auto* holder = f.page->findChild<QLayout*>(layout);
    QVERIFY(holder);
    // The parent alone does not prove this: a child widget that was never added to the layout
    // would have the right parent and still not be positioned.
    QVERIFY2(holder->indexOf(widget) >= 0, "widget is not an item of its layout");
}

// Widgets and layouts appear among their siblings in the order they were made.
void tst_Ram_Rsdp_Config::creationOrder()
{
    // Each container comes before its contents, and its layout before the widgets placed in it:
    // widget_5, horizontalLayout_7, then spinBoxDepthA. An object moved, missing or present twice
    // shifts the list and fails the comparison.
    const QStringList expected = {
        "verticalLayout", "widget_4", "horizontalLayout_9", "groupBoxWidth", "formLayout",
        "labelDepthA", "widget_5", "horizontalLayout_7", "spinBoxDepthA", "labelWidthA",
        "widget_3", "horizontalLayout_6", "spinBoxWidthA", "grpBoxDepth", "formLayout_2",
        "labelDepthB", "widget_2", "horizontalLayout_5", "spinBoxDepthB", "labelWidthB",
        "widget", "horizontalLayout", "spinBoxWidthB", "labelReadMode", "comBoxReadMode",
        "grpBoxByteEnable", "horizontalLayout_14", "label_2", "radio8bit", "radio9bit",
        "groupBox", "horizontalLayout_13", "widget_9", "gridLayout", "btnCalculate",
        "labelUBsram", "labelUDff", "labelULut", "labelUMux", "widget_7", "horizontalLayout_11",
        "labelResetMode", "radioSync", "radioAsync", "grpBoxInit", "formLayout_3",
        "labelMemoryFile", "widget_6", "horizontalLayout_8", "editMemoryFile",
        "btnBrowseMemoryFile", "labelDimensionMatch", "widget_8", "horizontalLayout_12",
        "radioDimensionMatchA", "radioDimensionMatchB"};
    Form f;
    QCOMPARE(namedInPreOrder(f.page.get(), QSet<QString>(expected.begin(), expected.end())),
             expected);
}

// Positions inside the layouts, spacers included.
void tst_Ram_Rsdp_Config::layoutItems()
{
    Form f;
    const auto& ui = f.ui;
    // Accepts a missing item and answers false, so a wrong index fails the check instead of
    // crashing. The Expanding policy makes such a spacer absorb the spare width, which keeps the
    // widgets before it at the left.
    const auto isHSpacer = [](QLayoutItem* item) {
        QSpacerItem* s = item ? item->spacerItem() : nullptr;
        return s && s->sizeHint() == QSize(40, 20)
               && s->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding
               && s->sizePolicy().verticalPolicy() == QSizePolicy::Minimum;
    };

    // Five widgets and the closing spacer. The count is checked first so that an additional item
    // cannot go unnoticed.
    QCOMPARE(ui.verticalLayout->count(), 6);
    QCOMPARE(ui.verticalLayout->itemAt(0)->widget(), ui.widget_4);
    QCOMPARE(ui.verticalLayout->itemAt(1)->widget(), ui.grpBoxByteEnable);
    QCOMPARE(ui.verticalLayout->itemAt(2)->widget(), ui.groupBox);
    QCOMPARE(ui.verticalLayout->itemAt(3)->widget(), ui.widget_7);
    QCOMPARE(ui.verticalLayout->itemAt(4)->widget(), ui.grpBoxInit);
    QSpacerItem* vertical = ui.verticalLayout->itemAt(5)->spacerItem();
    QVERIFY(vertical);
    QCOMPARE(vertical->sizeHint(), QSize(20, 40));
    QCOMPARE(vertical->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // The spacer takes the spare height when the page grows, so the groups above it stay together
    // at the top.
    QCOMPARE(vertical->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    QCOMPARE(ui.horizontalLayout_9->count(), 2);
    QCOMPARE(ui.horizontalLayout_9->itemAt(0)->widget(), ui.groupBoxWidth);
    QCOMPARE(ui.horizontalLayout_9->itemAt(1)->widget(), ui.grpBoxDepth);

    // Gives null both for an empty cell and for one that holds a layout or spacer, so either fails
    // against the expected widget.
    const auto formCell = [](QFormLayout* form, int row, QFormLayout::ItemRole role) {
        QLayoutItem* item = form->itemAt(row, role);
        return item ? item->widget() : nullptr;
    };
    QCOMPARE(ui.formLayout->rowCount(), 2);
    QCOMPARE(formCell(ui.formLayout, 0, QFormLayout::LabelRole), ui.labelDepthA);
    // The depth and width fields are containers whose only item is the spin box, which is why the
    // cell holds widget_5 and not spinBoxDepthA.
    QCOMPARE(formCell(ui.formLayout, 0, QFormLayout::FieldRole), ui.widget_5);
    QCOMPARE(formCell(ui.formLayout, 1, QFormLayout::LabelRole), ui.labelWidthA);
    QCOMPARE(formCell(ui.formLayout, 1, QFormLayout::FieldRole), ui.widget_3);
    QCOMPARE(ui.formLayout_2->rowCount(), 3);
    QCOMPARE(formCell(ui.formLayout_2, 0, QFormLayout::LabelRole), ui.labelDepthB);
    QCOMPARE(formCell(ui.formLayout_2, 0, QFormLayout::FieldRole), ui.widget_2);
    QCOMPARE(formCell(ui.formLayout_2, 1, QFormLayout::LabelRole), ui.labelWidthB);
    QCOMPARE(formCell(ui.formLayout_2, 1, QFormLayout::FieldRole), ui.widget);
    QCOMPARE(formCell(ui.formLayout_2, 2, QFormLayout::LabelRole), ui.labelReadMode);
    // The read mode box sits in the form directly, without such a container.
    QCOMPARE(formCell(ui.formLayout_2, 2, QFormLayout::FieldRole), ui.comBoxReadMode);
    QCOMPARE(ui.formLayout_3->rowCount(), 2);
    QCOMPARE(formCell(ui.formLayout_3, 0, QFormLayout::LabelRole), ui.labelMemoryFile);
    QCOMPARE(formCell(ui.formLayout_3, 0, QFormLayout::FieldRole), ui.widget_6);
    QCOMPARE(formCell(ui.formLayout_3, 1, QFormLayout::LabelRole), ui.labelDimensionMatch);
    QCOMPARE(formCell(ui.formLayout_3, 1, QFormLayout::FieldRole), ui.widget_8);

    // With the count fixed at one, the item at index 0 checked below is the whole content of each
    // layout.
    for (QHBoxLayout* single : {ui.horizontalLayout_7, ui.horizontalLayout_6,
                                ui.horizontalLayout_5, ui.horizontalLayout})
        QCOMPARE(single->count(), 1);
    QCOMPARE(ui.horizontalLayout_7->itemAt(0)->widget(), ui.spinBoxDepthA);
    QCOMPARE(ui.horizontalLayout_6->itemAt(0)->widget(), ui.spinBoxWidthA);
    QCOMPARE(ui.horizontalLayout_5->itemAt(0)->widget(), ui.spinBoxDepthB);
    QCOMPARE(ui.horizontalLayout->itemAt(0)->widget(), ui.spinBoxWidthB);

    QCOMPARE(ui.horizontalLayout_14->count(), 4);
    QCOMPARE(ui.horizontalLayout_14->itemAt(0)->widget(), ui.label_2);
    QCOMPARE(ui.horizontalLayout_14->itemAt(1)->widget(), ui.radio8bit);
    QCOMPARE(ui.horizontalLayout_14->itemAt(2)->widget(), ui.radio9bit);
    QVERIFY(isHSpacer(ui.horizontalLayout_14->itemAt(3)));

    QCOMPARE(ui.horizontalLayout_13->count(), 2);
    QCOMPARE(ui.horizontalLayout_13->itemAt(0)->widget(), ui.widget_9);
    QVERIFY(isHSpacer(ui.horizontalLayout_13->itemAt(1)));

    // itemAtPosition() returns null for a free cell, which the check under the button relies on.
    const auto gridCell = [&](int row, int column) {
        QLayoutItem* item = ui.gridLayout->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    };
    QCOMPARE(ui.gridLayout->count(), 5);
    QCOMPARE(gridCell(0, 0), ui.btnCalculate);
    QCOMPARE(gridCell(0, 1), ui.labelUBsram);
    QCOMPARE(gridCell(0, 2), ui.labelUDff);
    // The cell below the button stays free. The cast is needed because QCOMPARE wants both sides
    // to have the same type, and a bare nullptr is no QWidget pointer.
    QCOMPARE(gridCell(1, 0), static_cast<QWidget*>(nullptr));
    QCOMPARE(gridCell(1, 1), ui.labelULut);
    QCOMPARE(gridCell(1, 2), ui.labelUMux);
    // Walks the items by index, not by cell, so an item that spans into a second row or column
    // cannot hide behind the position checks above.
    for (int i = 0; i < ui.gridLayout->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        ui.gridLayout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(rowSpan, 1);
        QCOMPARE(columnSpan, 1);
        // An empty alignment means that the item may fill its cell.
        QCOMPARE(ui.gridLayout->itemAt(i)->alignment(), Qt::Alignment());
    }

    QCOMPARE(ui.horizontalLayout_11->count(), 4);
    QCOMPARE(ui.horizontalLayout_11->itemAt(0)->widget(), ui.labelResetMode);
    QCOMPARE(ui.horizontalLayout_11->itemAt(1)->widget(), ui.radioSync);
    QCOMPARE(ui.horizontalLayout_11->itemAt(2)->widget(), ui.radioAsync);
    QVERIFY(isHSpacer(ui.horizontalLayout_11->itemAt(3)));

    QCOMPARE(ui.horizontalLayout_8->count(), 2);
    QCOMPARE(ui.horizontalLayout_8->itemAt(0)->widget(), ui.editMemoryFile);
    QCOMPARE(ui.horizontalLayout_8->itemAt(1)->widget(), ui.btnBrowseMemoryFile);

    QCOMPARE(ui.horizontalLayout_12->count(), 3);
    QCOMPARE(ui.horizontalLayout_12->itemAt(0)->widget(), ui.radioDimensionMatchA);
    QCOMPARE(ui.horizontalLayout_12->itemAt(1)->widget(), ui.radioDimensionMatchB);
    QVERIFY(isHSpacer(ui.horizontalLayout_12->itemAt(2)));

    // Finds horizontal and vertical layouts alike, as both derive from QBoxLayout; form and grid
    // layouts are not included. Spacers count as items here too.
    for (QBoxLayout* box : f.page->findChildren<QBoxLayout*>()) {
        for (int i = 0; i < box->count(); ++i) {
            QCOMPARE(box->stretch(i), 0);
            QCOMPARE(box->itemAt(i)->alignment(), Qt::Alignment());
        }
    }
}

// Margins and spacings: explicit values where the form sets them, the
// style's defaults elsewhere.
void tst_Ram_Rsdp_Config::layoutSettings()
{
    Form f;
    const auto& ui = f.ui;
    // A layout left unset takes its margins from the style, for the widget it manages.
    const auto styleMargins = [](QLayout* layout) {
        // Asked for the managed widget itself, since a style may answer differently for different
        // widgets.
        QWidget* w = layout->parentWidget();
        QStyle* style = w->style();
        return QMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, w),
                        style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, w),
                        style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, w),
                        style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, w));
    };

    // A default QMargins is zero on all four sides. The message names the layout, because the loop
    // would otherwise hide which one failed.
    for (QLayout* zero : std::initializer_list<QLayout*>{
             ui.horizontalLayout_9, ui.horizontalLayout_7, ui.horizontalLayout_6,
             ui.horizontalLayout_5, ui.horizontalLayout, ui.horizontalLayout_13,
             ui.horizontalLayout_8})
        QVERIFY2(zero->contentsMargins() == QMargins(), qPrintable(zero->objectName()));
    // The list type is spelled out because box, form and grid pointers are of different types,
    // from which no element type can be deduced.
    for (QLayout* byStyle : std::initializer_list<QLayout*>{
             ui.verticalLayout, ui.formLayout, ui.formLayout_2, ui.horizontalLayout_11,
             ui.horizontalLayout_14, ui.gridLayout, ui.formLayout_3}) {
        // Guards the next check: if the style's margins were zero, an unset layout could not be
        // told from one with explicit zeros.
        QVERIFY2(styleMargins(byStyle) != QMargins(), qPrintable(byStyle->objectName()));
        QVERIFY2(byStyle->contentsMargins() == styleMargins(byStyle),
                 qPrintable(byStyle->objectName()));
    }
    // Three sides are set to zero and the right one is left alone, so it still follows the style.
    QCOMPARE(ui.horizontalLayout_12->contentsMargins(),
             QMargins(0, 0, styleMargins(ui.horizontalLayout_12).right(), 0));

    // This layout sets no spacing of its own and stands for the style's default. The test that it
    // differs from 32 keeps the check of horizontalLayout_14 meaningful.
    const int styleSpacing = ui.horizontalLayout_11->spacing();
    QCOMPARE(ui.horizontalLayout_14->spacing(), 32);
    QVERIFY(styleSpacing != 32);
    QCOMPARE(ui.gridLayout->horizontalSpacing(), 64);
    QCOMPARE(ui.gridLayout->verticalSpacing(), 12);

    QCOMPARE(ui.formLayout_3->fieldGrowthPolicy(), QFormLayout::AllNonFixedFieldsGrow);
    // A fresh layout supplies the default policy, so the test does not tie itself to the policy of
    // one platform's style.
    const auto styleGrowth = QFormLayout().fieldGrowthPolicy();
    QCOMPARE(ui.formLayout->fieldGrowthPolicy(), styleGrowth);
    QCOMPARE(ui.formLayout_2->fieldGrowthPolicy(), styleGrowth);

    const QSizePolicy edit = ui.editMemoryFile->sizePolicy();
    QCOMPARE(edit.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(edit.verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(edit.horizontalStretch(), 0);
    QCOMPARE(edit.verticalStretch(), 0);
    // Compared with a new line edit because the form has to carry this flag over when it replaces
    // the size policy, not reset it.
    QCOMPARE(edit.hasHeightForWidth(), QLineEdit().sizePolicy().hasHeightForWidth());
    // Only the width is capped; the height keeps Qt's default maximum.
    QCOMPARE(ui.btnBrowseMemoryFile->maximumSize(), QSize(26, 16777215));

    // No tool tips, buddies or style sheets.
    for (QWidget* w : f.page->findChildren<QWidget*>()) {
        QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
        QVERIFY2(w->styleSheet().isEmpty(), qPrintable(w->objectName()));
        if (auto* label = qobject_cast<QLabel*>(w))
            QVERIFY2(!label->buddy(), qPrintable(w->objectName()));
    }
}

void tst_Ram_Rsdp_Config::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    // Several sources occur more than once, such as "Port A" on a group box and on a radio button,
    // so rows are identified by object name. The read mode entries are not listed, as they are
    // items of a combo box; texts() checks them itself.
    const struct { const char *name, *source; } rows[] = {
        {"groupBoxWidth", "Port A"},
        {"labelDepthA", "Address Depth:"},
        {"labelWidthA", "Data Width:"},
        {"grpBoxDepth", "Port B"},
        {"labelDepthB", "Address Depth:"},
        {"labelWidthB", "Data Width:"},
        {"labelReadMode", "Read Mode:"},
        {"grpBoxByteEnable", "Byte Enable"},
        {"label_2", "Byte Size:"},
        {"radio8bit", "8bit"},
        {"radio9bit", "9bit"},
        {"groupBox", "Resources Usage"},
        {"btnCalculate", "Calculate"},
        {"labelUBsram", "TextLabel"},
        {"labelUDff", "TextLabel"},
        {"labelULut", "TextLabel"},
        {"labelUMux", "TextLabel"},
        {"labelResetMode", "Reset Mode:"},
        {"radioSync", "Synchronous"},
        {"radioAsync", "Asynchronous"},
        {"grpBoxInit", "Initialization"},
        {"labelMemoryFile", "Memory Initialization File:"},
        {"btnBrowseMemoryFile", "..."},
        {"labelDimensionMatch", "Dimension Match:"},
        {"radioDimensionMatchA", "Port A"},
        {"radioDimensionMatchB", "Port B"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.name << r.source;
}

// Every text goes through translation in the form's context.
void tst_Ram_Rsdp_Config::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, source);

    // The three kinds of widget keep their text under different accessors. A null object fails all
    // the casts and gives an empty string, so a misspelt name fails the comparison without a
    // crash.
    const auto shownText = [](QObject* o) {
        if (auto* box = qobject_cast<QGroupBox*>(o))
            return box->title();
        if (auto* label = qobject_cast<QLabel*>(o))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(o))
            return button->text();
        return QString();
    };

    {
        // Built and destroyed before the translator is installed, so it shows the source text
        // unchanged.
        Form plain;
        QCOMPARE(shownText(plain.page->findChild<QObject*>(name)), source);
    }

    MarkingTranslator translator;
    // setupUi() fetches the texts while the form is being built, so the translator is needed only
    // around that one line. It is removed before the checks; the page is a plain QWidget that does
    // not retranslate itself, so the marked texts remain.
    QCoreApplication::installTranslator(&translator);
    Form translated;
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(shownText(translated.page->findChild<QObject*>(name)),
             QStringLiteral("tr:") + source);
    QCOMPARE(translated.ui.comBoxReadMode->itemText(0), QStringLiteral("tr:Bypass"));
    QCOMPARE(translated.ui.comBoxReadMode->itemText(1), QStringLiteral("tr:Pipeline"));
    const QString context = QStringLiteral("ModRsdp::Ram_Rsdp_Config");
    // The prefix alone proves a lookup but not its context, as the translator marks texts from
    // every context. The recorded pair proves both.
    QVERIFY(translator.lookups.contains({context, source}));
    QVERIFY(translator.lookups.contains({context, QStringLiteral("Bypass")}));
    QVERIFY(translator.formDisambiguations.isEmpty());
}

// With no explicit tab order, Tab walks the controls in creation order.
void tst_Ram_Rsdp_Config::focusOrder()
{
    const QStringList expected = {
        "spinBoxDepthA", "spinBoxWidthA", "spinBoxDepthB", "spinBoxWidthB", "comBoxReadMode",
        "radio8bit", "radio9bit", "btnCalculate", "radioSync", "radioAsync", "editMemoryFile",
        "btnBrowseMemoryFile", "radioDimensionMatchA", "radioDimensionMatchB"};
    const QSet<QString> names(expected.begin(), expected.end());

    Form f;
    QStringList chain;
    // The focus chain is a ring that leads back to the page, which ends the loop. It also holds
    // labels, containers and the inner parts of controls, so the names are filtered. Disabled
    // widgets stay in it, which is why the byte size buttons appear although their group is
    // disabled.
    for (QWidget* w = f.page->nextInFocusChain(); w != f.page.get(); w = w->nextInFocusChain()) {
        if (names.contains(w->objectName()))
            chain << w->objectName();
    }
    QCOMPARE(chain, expected);

    // Each control takes focus from the keyboard.
    for (const QString& name : expected) {
        QWidget* w = f.page->findChild<QWidget*>(name);
        // TabFocus is one bit of the policy, so controls that also accept clicks or the wheel
        // pass. The chain comparison above has already shown that each name exists, so w is not
        // null.
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(name));
    }
}

// Each radio pair is exclusive through its own parent, not through groups.
void tst_Ram_Rsdp_Config::radioPairsIndependent()
{
    Form f;
    const auto& ui = f.ui;
    for (QRadioButton* r : {ui.radio8bit, ui.radio9bit, ui.radioSync, ui.radioAsync,
                            ui.radioDimensionMatchA, ui.radioDimensionMatchB}) {
        // Auto-exclusive buttons exclude one another when they share a parent. Moving two pairs
        // into one container would therefore turn them into a single set of four, and choosing a
        // reset mode would clear the dimension match.
        QVERIFY(r->autoExclusive());
        QVERIFY(!r->group());
    }

    ui.radioAsync->setChecked(true);
    QVERIFY(!ui.radioSync->isChecked());
    // The other pairs must keep their choice. The byte size is checked as well, since a disabled
    // button can still be cleared.
    QVERIFY(ui.radioDimensionMatchA->isChecked());
    QVERIFY(ui.radio8bit->isChecked());

    ui.radioDimensionMatchB->setChecked(true);
    QVERIFY(!ui.radioDimensionMatchA->isChecked());
    QVERIFY(ui.radioAsync->isChecked());
    QVERIFY(ui.radio8bit->isChecked());

    // Goes back to the first choice after another pair has changed, so independence is shown in
    // both directions.
    ui.radioSync->setChecked(true);
    QVERIFY(!ui.radioAsync->isChecked());
    QVERIFY(ui.radioDimensionMatchB->isChecked());
}

// Below the minimum nothing can be entered; above the form's maximum neither.
void tst_Ram_Rsdp_Config::entryLimits()
{
    Form f;
    // The page has to be on screen for the key presses below to act as they would for a user.
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));

    QSpinBox* depth = f.ui.spinBoxDepthA;
    // Setting a value from code clamps it silently, so 1 becomes 2; stepping down from there stays
    // at 2 and does not wrap round to 99.
    depth->setValue(1);
    QCOMPARE(depth->value(), 2);
    depth->stepBy(-1);
    QCOMPARE(depth->value(), 2);
    f.ui.spinBoxWidthB->setValue(0);
    QCOMPARE(f.ui.spinBoxWidthB->value(), 1);

    // Selecting everything makes the first key replace the old value. "1" is below the minimum but
    // accepted as the start of a longer number, "10" is valid, and "100" exceeds 99, so its last
    // key has no effect.
    depth->selectAll();
    QTest::keyClicks(depth, QStringLiteral("100"));
    QTest::keyClick(depth, Qt::Key_Enter);
    QCOMPARE(depth->text(), QStringLiteral("10")); // the last digit was refused
    QCOMPARE(depth->value(), 10);
}

// The "..." button keeps to 26 pixels; the path field takes the rest.
void tst_Ram_Rsdp_Config::browseButtonStaysNarrow()
{
    Form f;
    // About twice the form's own width of 448, so there is plenty of spare room to hand out.
    f.page->resize(900, 516);
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));

    QVERIFY(f.ui.btnBrowseMemoryFile->width() <= 26);
    const int row = f.ui.widget_6->width();
    // The sum comes out exact only because horizontalLayout_8 has zero margins; a margin on either
    // side would have to be added here.
    QCOMPARE(f.ui.editMemoryFile->width() + f.ui.horizontalLayout_8->spacing()
                 + f.ui.btnBrowseMemoryFile->width(),
             row);
    // The button is capped, so the spare width has to go to the path field; half the row is a
    // loose bound that holds whatever the spacing of the style.
    QVERIFY(f.ui.editMemoryFile->width() > row / 2);
}

QTEST_MAIN(tst_Ram_Rsdp_Config)
#include "tst_ram_rsdp_config.moc"
