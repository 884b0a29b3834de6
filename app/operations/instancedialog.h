#pragma once

#include "commonoptions.h"

#include <QString>

#include <functional>

namespace DEV { class DeviceArg; }
namespace Host { class PluginLoader; }
namespace IPCore { class BaseIPCore; }

namespace IPGen {

class OperationRecorder;
struct InstanceFile;

// The core's dialog on an existing instance: the window's Open Instance and
// Change Device, `ipgen open`, and the dialog that `regenerate` drives.
struct OpenRequest {
    CommonOptions common;  // coreId: the core; else the one the file names, else fallbackCore
    QString file;          // the instance file
    QString device;        // a device to move the instance to (retarget); empty: its own
    QString fallbackCore;  // the core when neither names one; empty: the default core
};

// The core's dialog on a new instance: the window's New Instance,
// `ipgen create`.
struct NewRequest {
    CommonOptions common;  // coreId: the core; else the default one
    QString dir;           // the output directory; empty: the current one; made when missing
    QString device;
};

// What the one who answers a dialog is told of it.
struct DialogContext {
    IPCore::BaseIPCore* core = nullptr;
    QString shown;                       // the instance file, or the new one's directory, as given
    QString path;                        // the same, absolute and clean
    const InstanceFile* file = nullptr;  // the instance file as read; null for a new instance
    QString device;                      // where set, the device the dialog moves to once shown
};

// Who answers the core's dialog: a user (the window, `ipgen open`) or a
// script (regenerate, scripted create), each as its front end has it.
class DialogAnswerer
{
public:
    virtual ~DialogAnswerer();

    // A script holds the instance's lock from before the file is read until
    // its dialog closed, and refuses a file that is not whole before the
    // core reads it. A user's dialog takes the lock for OK's transaction only
    // (an open dialog must not stop other runs), after an unfinished commit
    // of the instance was put right; the core speaks of the file itself.
    virtual bool isScripted() const = 0;
    // What a refusal before the dialog says was not done ("not
    // regenerated"); empty: the refusal alone.
    virtual QString notDone() const;
    // The core is chosen and supports the device; its dialog comes next.
    virtual void coreChosen(const DialogContext& context);
    // Runs `show` (the core's open() or create(), which shows its dialog
    // modally) and answers the dialog, moving it to context.device once it
    // is shown where one is set; ends the report (report.finish()) and
    // returns its exit code: 0 when the dialog closed accepted.
    virtual int answer(OperationRecorder& report, const DialogContext& context,
                       const std::function<void()>& show) = 0;
};

// The work every front end does around an instance's dialog, whoever
// answers it: the file checked (a script: its lock taken first), an
// unfinished commit put right, the project opened, the device looked up, the
// core chosen and its support of the device checked, then the core's open()
// answered by `answerer`. OK is one transaction (Host::FileTransaction) in
// the base dialog or in confirmDialog(). A refusal is an error naming the
// file, and ends the report: 1, or 2 for a device not in the catalogue.
// Plug-ins are loaded from common.pluginDir unless `loader` holds some.
int runOpenDialog(const OpenRequest& request, Host::PluginLoader& loader,
                  DialogAnswerer& answerer, OperationRecorder& report);

// The same for a new instance: the directory checked, the device looked up,
// the project opened, the core chosen and its support of the device
// checked, the directory made when missing (and removed again when the
// dialog did not accept), then the core's create() answered by `answerer`.
int runNewDialog(const NewRequest& request, Host::PluginLoader& loader,
                 DialogAnswerer& answerer, OperationRecorder& report);

// "CORE does not support DEVICE (family FAMILY)"; empty when it does.
QString deviceSupportProblem(IPCore::BaseIPCore* core, const DEV::DeviceArg& device);

} // namespace IPGen
