#pragma once

#include "dev/devicearg.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace IPCore {

class ModuleGenDialog;
class PinSymbolView;

// The widgets and state behind ModuleGenDialog.
class ModuleGenDialogPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ModuleGenDialogPrivate(ModuleGenDialog* dialog);

    void buildUi();
    void showDevice();
    void browseOutputDir();
    void showHelp();
    // helpFile as a path: a relative one lies in the application's plug-in directory.
    QString helpPath() const;

    ModuleGenDialog* q;

    QTabWidget* tabs = nullptr;
    QLabel* labelCatalogue = nullptr;
    QLineEdit* editModuleName = nullptr;
    QLineEdit* editFileName = nullptr;
    QComboBox* comboLanguage = nullptr;
    QLineEdit* editOutputDir = nullptr;
    QToolButton* btnBrowseOutputDir = nullptr;
    QLabel* labelDevice = nullptr;
    PinSymbolView* symbol = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPointer<QDialog> helpViewer;

    DEV::DeviceArg device;
    bool deviceKnown = true;  // false: the id of a configuration file the catalogue lacks
    bool creating = false;    // set by setCreating(): estimate once when first shown
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace IPCore
