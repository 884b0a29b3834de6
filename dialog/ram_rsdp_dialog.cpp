/*
 * Builds the options page and connects it to the rest of the dialog. The constructor reads its
 * texts from the info map, puts the form into a tab, and ties edits of the four port values to the
 * pin figure and the calculate button to the resource check. The same check answers the base
 * dialog's parameter hook.
 */
#include "ram_rsdp_dialog.h"
#include "ram_rsdp_usage.h"

#include "ui_ram_rsdp_config.h"

#include "core/idecore.h"
#include "utils/fileutils.h"

#include <limits>

namespace ModRsdp {

namespace {
// A key missing from the map gives an empty string, not an error.
QString infoText(const QMap<QString, QVariant>& info, const char* key)
{
    return info.value(QLatin1String(key)).toString();
}
} // namespace

Ram_Rsdp_Dialog::Ram_Rsdp_Dialog(const QMap<QString, QVariant>& info, QWidget* parent)
    : IPCore::ModuleGenDialog(parent), ui(new Ui::Ram_Rsdp_Config), info(info)
{
    uiSetLabelText(infoText(this->info, "ipcore.label"));
    uiSetModuleName(infoText(this->info, "ipcore.module"));
    uiSetDefaultFileName(infoText(this->info, "ipcore.target"));
    // The instance file keeps the language index under this key (saveConfig()).
    uiSetLanguageKey(QStringLiteral("LANG"));

    QWidget* page = new QWidget(this);
    // Creates the widgets, so it must run before any other use of ui.
    ui->setupUi(page);
    uiAddTab(page, QStringLiteral("Options"));

    // Byte enables are not offered by this core.
    ui->grpBoxByteEnable->hide();

    connect(ui->btnBrowseMemoryFile, &QPushButton::clicked, this,
            &Ram_Rsdp_Dialog::onBrowseMemoryFile);

    // QSpinBox stops at 99 by default, which would clamp a depth such as 1024.
    const int maximum = std::numeric_limits<int>::max();
    ui->spinBoxDepthA->setMaximum(maximum);
    ui->spinBoxWidthA->setMaximum(maximum);
    ui->spinBoxDepthB->setMaximum(maximum);
    ui->spinBoxWidthB->setMaximum(maximum);

    connect(ui->btnCalculate, &QPushButton::released, this,
            &Ram_Rsdp_Dialog::calculateResourcesUsage);
    for (QSpinBox* box : {ui->spinBoxDepthA, ui->spinBoxWidthA, ui->spinBoxDepthB,
                          ui->spinBoxWidthB})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
                &Ram_Rsdp_Dialog::refreshFigure);

    helpFile = infoText(this->info, "ipcore.doc.help");

    ui->labelUBsram->setText(UsageText::rsdp(UsageText::black(), QString()));
    ui->labelUDff->setText(UsageText::dff(QString()));
    ui->labelULut->setText(UsageText::lut(QString()));
    ui->labelUMux->setText(UsageText::mux(QString()));

    // The connections above fire only on later edits, so the first figure is drawn here.
    refreshFigure();
}

Ram_Rsdp_Dialog::~Ram_Rsdp_Dialog()
{
    // Frees only the form object; its widgets belong to the page and go with their Qt parent.
    delete ui;
}

bool Ram_Rsdp_Dialog::checkParameters()
{
    return calculateResourcesUsage();
}

void Ram_Rsdp_Dialog::onBrowseMemoryFile()
{
    const QString filter = Core::IdeCore::mimeDatabase()->findByType(QStringLiteral("text/mi"))
                               .filterString()
                           + QStringLiteral(";; All File (*.*)");
    const QString file = Utils::FileUtils::getOpenFileName(
        this, QStringLiteral("Select Memory File"), ui->editMemoryFile->text(), filter, nullptr,
        QFileDialog::Options());
    // An empty result keeps the path already entered.
    if (!file.isEmpty())
        ui->editMemoryFile->setText(file);
}

} // namespace ModRsdp
