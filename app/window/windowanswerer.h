#pragma once

#include "instancedialog.h"
#include "operationreport.h"

#include <QString>

#include <functional>

namespace IPGen {

// The window's answer to a core's dialog (runOpenDialog(), runNewDialog()):
// the dialog is shown to the user, who answers it. Once it is shown, the
// options of the instance file that it did not take as written are warned of,
// and it moves to the context's device where one is set; a dialog that
// closed accepted leaves its instance file in `accepted`.
class WindowAnswerer : public DialogAnswerer
{
public:
    // Called once the core is chosen, before its dialog (the window selects
    // the core in its catalogue and says what it opens).
    std::function<void(const DialogContext& context)> chosen;
    QString accepted;   // the instance file that OK wrote; empty when none
    bool asked = false; // the core's dialog was asked for (nothing refused it before)

    bool isScripted() const override { return false; }
    void coreChosen(const DialogContext& context) override;
    int answer(OperationRecorder& report, const DialogContext& context,
               const std::function<void()>& show) override;
};

// The observer of an instance dialog the window runs: the window's own
// editors open the files the core asks for, its log shows the messages.
class WindowDialogObserver : public OperationObserver
{
public:
    bool opensEditors() const override { return true; }
};

} // namespace IPGen
