#pragma once

#include "dev/devicearg.h"

#include <QObject>
#include <QStringList>
#include <QString>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace IPCore {

class ModuleGenDialog;
class PinSymbolView;

// The widgets and state behind ModuleGenDialog.
class ModuleGenDialogPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ModuleGenDialogPrivate(ModuleGenDialog* dialog);

    // The frame (modulegendialog.cpp) around the general page (generalpage.cpp).
    void buildUi();
    QWidget* buildGeneralPage();
    void showDevice();
    void browseOutputDir();
    void showHelp();
    // helpFile as a path: a relative one lies in the core's package directory.
    QString helpPath() const;
    // The directory the core's package was loaded from: the one of the library
    // that holds the dialog's class; the default plug-in directory for a class
    // of the host or the application.
    QString packageDirectory() const;
    // OK: runs the core's accept() and shows the errors it left in a box.
    void confirm();
    // The first ten errors, and how many more there are.
    static QString failureText(const QStringList& errors, bool restored);
    // Enter that no field took: presses a focused button, else does nothing.
    bool handleEnter();
    // The push buttons under parent stop being automatic defaults; the dialog
    // makes sure of it again when it is shown, for buttons added later.
    static void preferNoDefault(QWidget* parent);
    // Sizes and places the dialog within the screen's free area (when first shown).
    void fitScreen();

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

    DEV::DeviceArg device;
    bool deviceKnown = true;  // false: the id of a configuration file the catalogue lacks
    bool creating = false;    // set by setCreating(): estimate once when first shown
    bool shown = false;
    bool fileNameEdited = false; // the user typed a file name: it no longer follows the module's

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace IPCore
