#pragma once

#include "ipcore/modulegendialog.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace ModRsdp {

namespace Ui { class Ram_Rsdp_Config; }

// Configuration dialog of one rSDP instance: the host's module-generation
// dialog with an "Options" page for the two ports, the read and reset modes
// and the memory initialization file, a pin symbol that follows the port
// parameters, and the resource estimate of the selected device.
class Ram_Rsdp_Dialog : public IPCore::ModuleGenDialog
{
    Q_OBJECT
public:
    Ram_Rsdp_Dialog(const QMap<QString, QVariant>& info, QWidget* parent);
    ~Ram_Rsdp_Dialog() override;

    // The base dialog's parameter hook: the parameter check with its estimate.
    bool checkParameters() override;
    // Reads an IP configuration file into the options page.
    bool loadConfig(const QString& file) override;

public slots:
    // OK: host checks, parameter check, configuration file, generation;
    // closes the dialog only when generation succeeded.
    void accept() override;

private slots:
    // Checks the port parameters, shows the host's estimate in the usage
    // labels; false (after a warning box) when a rule or the estimate fails.
    bool calculateResourcesUsage();
    // Lets the user pick a memory initialization file.
    void onBrowseMemoryFile();
    // Hands the base dialog the pin rows for the current port parameters.
    void refreshFigure();

private:
    // Writes the instance's IP configuration file.
    bool saveConfig();
    // Puts an options map of a configuration file into the widgets.
    void applyConfig(const QMap<QString, QVariant>& config);
    // Writes the mod file, runs the generator and opens its outputs.
    bool generate();
    // Builds the generator's argument lines; the mod file's path, or empty.
    QString writeModFile();

    Ui::Ram_Rsdp_Config* ui;
    QMap<QString, QVariant> info;
};

} // namespace ModRsdp
