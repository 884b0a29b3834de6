// The instance's IP configuration file (".ipc"): written on confirmation,
// read back when the instance is re-opened.

#include "ram_rsdp_dialog.h"
#include "ui_ram_rsdp_config.h"

#include "core/projectmanager.h"
#include "dev/devicearg.h"
#include "ipcore/ipcorefunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace ModRsdp {

namespace {

// Stores the dialog's settings in an INI file and restores them from it. On saving, the widgets'
// values are collected into a header map and a value map, which go to the writer together. On
// loading, the file must pass two checks before its Config group is copied into a map, and only
// that map reaches the widgets. The key strings are the contract between both directions, so a key
// renamed on one side silently falls back to its default on the other.
const char kFormatVersion[] = "3.0";
const int kMatchPortA = 65; // 'A'
const int kMatchPortB = 66; // 'B'

} // namespace

// Does not validate anything itself: accept() runs its checks first, and goes on to generate()
// only if this returns true.
bool Ram_Rsdp_Dialog::saveConfig()
{
    QMap<QString, QVariant> configHeader;
    configHeader.insert(QStringLiteral("target_device"), device().id());
    configHeader.insert(QStringLiteral("type"), info.value(QStringLiteral("ipcore.id")).toString());
    configHeader.insert(QStringLiteral("version"), QString::fromLatin1(kFormatVersion));
    configHeader.insert(QStringLiteral("file"), fileName());
    configHeader.insert(QStringLiteral("module"), moduleName());

    QMap<QString, QVariant> configValues;
    configValues.insert(QStringLiteral("LANG"), uiLanguageIndex());
    configValues.insert(QStringLiteral("DEPTH_A"), ui->spinBoxDepthA->value());
    configValues.insert(QStringLiteral("DEPTH_B"), ui->spinBoxDepthB->value());
    configValues.insert(QStringLiteral("WIDTH_A"), ui->spinBoxWidthA->value());
    configValues.insert(QStringLiteral("WIDTH_B"), ui->spinBoxWidthB->value());
    // Stored as an index, so the order of the combo box's items is part of the format;
    // writeModFile() likewise takes index 0 as bypass.
    configValues.insert(QStringLiteral("READ"), ui->comBoxReadMode->currentIndex());
    configValues.insert(QStringLiteral("RESET_MODE"), ui->radioSync->isChecked());

    // One form whoever saves it: relative to the output directory, as the
    // mod file names it too (writeModFile()).
    const QString memFile = IPCore::instanceFilePath(createPath(), ui->editMemoryFile->text());
    // Both keys are written or neither is, so a port match never appears without a memory file.
    if (!memFile.isEmpty()) {
        configValues.insert(QStringLiteral("MEM_FILE"), memFile);
        configValues.insert(QStringLiteral("DIMENSION_MATCH"),
                            ui->radioDimensionMatchA->isChecked() ? kMatchPortA : kMatchPortB);
    }

    const QString path = createPath() + QLatin1Char('/') + fileName() + QLatin1String(".ipc");
    return IPCore::writeIPConfig(path, configHeader, configValues);
}

bool Ram_Rsdp_Dialog::loadConfig(const QString& file)
{
    // Must come before QSettings reads a value, because QSettings decodes such serialized values
    // itself. A result of 0 lets the file through.
    if (const int line = IPCore::serializedValueLine(file)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("%1:%2: a serialized Qt value (@Variant or "
                                            "@DateTime), which no IP Config file holds; the "
                                            "file was not read.")
                                 .arg(QDir::toNativeSeparators(file))
                                 .arg(line));
        return false;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    // The comparison is textual: "3" is refused, and so is a file without a version, which yields
    // an empty string.
    if (settings.value(QStringLiteral("version")).toString() != QLatin1String(kFormatVersion)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("This version of specified IP Config file is "
                                            "incompatible with current IP Core Generator."));
        return false;
    }
    QMap<QString, QVariant> config;
    settings.beginGroup(QStringLiteral("Config"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys)
        config.insert(key, settings.value(key));
    settings.endGroup();

    applyConfig(config);
    calculateResourcesUsage();
    return true;
}

// A missing or non-numeric number reads as 0, which the spin boxes then clamp to their own range.
void Ram_Rsdp_Dialog::applyConfig(const QMap<QString, QVariant>& config)
{
    uiSetLanguageIndex(config.value(QStringLiteral("LANG")).toInt());

    ui->spinBoxDepthA->setValue(config.value(QStringLiteral("DEPTH_A")).toInt());
    ui->spinBoxDepthB->setValue(config.value(QStringLiteral("DEPTH_B")).toInt());
    ui->spinBoxWidthA->setValue(config.value(QStringLiteral("WIDTH_A")).toInt());
    ui->spinBoxWidthB->setValue(config.value(QStringLiteral("WIDTH_B")).toInt());

    // A read mode outside the combo box's items reads as "Bypass", like any
    // other unreadable value; otherwise the box would show no item at all.
    int readMode = config.value(QStringLiteral("READ")).toInt();
    // With an index of -1, writeModFile() would write "pipeline".
    if (readMode < 0 || readMode >= ui->comBoxReadMode->count())
        readMode = 0;
    ui->comBoxReadMode->setCurrentIndex(readMode);

    // Without the key, the reset mode is synchronous.
    if (config.value(QStringLiteral("RESET_MODE"), true).toBool())
        ui->radioSync->setChecked(true);
    else
        ui->radioAsync->setChecked(true);

    QString memFile = config.value(QStringLiteral("MEM_FILE")).toString();
    if (!memFile.isEmpty()) {
        // Without an open project, a relative path is shown as stored.
        if (Core::ProjectManager::currentProject() && QFileInfo(memFile).isRelative())
            memFile = IPCore::resolveInstanceFilePath(createPath(), memFile);
        ui->editMemoryFile->setText(QDir::toNativeSeparators(memFile));
    }

    // Only 66 selects port B; 65, a missing key (0) or another number selects port A.
    if (config.value(QStringLiteral("DIMENSION_MATCH")).toInt() == kMatchPortB)
        ui->radioDimensionMatchB->setChecked(true);
    else
        ui->radioDimensionMatchA->setChecked(true);
}

} // namespace ModRsdp
