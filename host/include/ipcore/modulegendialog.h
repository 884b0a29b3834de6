#pragma once

#include "host/host_global.h"
#include "ipcore/ipcoretypes.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

namespace DEV { class DeviceArg; }
namespace Utils { class PinFigure; }

namespace IPCore {

class ModuleGenDialogPrivate;

// How a core's dialog tells a host which of its widgets holds which option of
// its instance file, so that the host needs no table of the core's options:
// the widget carries the dynamic property kOptionKeyProperty, the option's key
// in the group "Config". A spin box holds a whole number, a combo box an item
// index, a line edit a text; several checkable buttons of one key each carry
// kOptionValueProperty, the text the file holds when that button is checked.
// kOptionOptionalProperty (true): the file may lack the option;
// kOptionWithProperty: the option is stored only together with a non-empty
// value of the key it names.
constexpr char kOptionKeyProperty[] = "ipcoreOption";
constexpr char kOptionValueProperty[] = "ipcoreValue";
constexpr char kOptionOptionalProperty[] = "ipcoreOptional";
constexpr char kOptionWithProperty[] = "ipcoreWith";

// The generic module-generation dialog that IP cores derive their
// configuration dialogs from: general page (module name, file name, output
// language and directory, target device), the core's own tabs, a pin symbol,
// Help, OK and Cancel.
class HOST_EXPORT ModuleGenDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModuleGenDialog(QWidget* parent = nullptr);
    ~ModuleGenDialog() override;

    // Help document of the core, opened by the Help button when set.
    QString helpFile;

    // Parameter hook of the core; the base calls it, the default accepts.
    virtual bool checkParameters();
    // Reads an IP configuration file into the core's page; called by setOpening().
    virtual bool loadConfig(const QString& file);
    // Takes the target device from the "target_device" key of a configuration file.
    virtual void setDevice(QSettings& settings);

    // A new instance in dir for device.
    void setCreating(const QString& dir, const DEV::DeviceArg& device);
    // An existing instance: reads file's header, then loadConfig(). False: do not show.
    bool setOpening(const QString& dir, const QString& file);

    // User entries.
    QString createPath() const;  // output directory
    QString fileName() const;    // file name without extension
    QString moduleName() const;
    FileType fileType() const;
    DEV::DeviceArg device() const;
    int uiLanguageIndex() const;

    // Setters for the core.
    void uiSetLanguageIndex(int index);
    // The key under which the core stores the language index in "Config".
    void uiSetLanguageKey(const QString& key);
    void uiSetLabelText(const QString& text);
    void uiSetModuleName(const QString& name);
    void uiSetDefaultFileName(const QString& name);
    void uiAddTab(QWidget* page, const QString& title);
    void uiSetFigurePins(const QList<Utils::PinFigure>& pins);
    QList<Utils::PinFigure> figurePins() const;

    // Host-side checks of the confirmation sequence.
    QStringList checkFileOptions() const;
    void showErrorMsg(const QStringList& errors);
    bool checkModuleName();
    bool checkFileExisting();

private:
    ModuleGenDialogPrivate* d;
};

} // namespace IPCore
