#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace Host { struct CaughtBox; class EstimateRecorder; }
namespace IPCore { class ModuleGenDialog; }

namespace IPGen {

// Watches the configuration dialogs of IP cores and can drive them without a
// user: while it lives, each IPCore::ModuleGenDialog that is shown gets the
// action (if any) run on it once, from the dialog's own modal loop, after what
// the show had queued; and how each one closed is recorded.
class DialogDriver : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(IPCore::ModuleGenDialog*)>;

    explicit DialogDriver(Action action = Action(), QObject* parent = nullptr);
    ~DialogDriver() override;

    int dialogsShown() const { return m_shown; }
    // True when the last dialog that closed closed accepted.
    bool lastAccepted() const { return m_lastAccepted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Action m_action;
    int m_shown = 0;
    bool m_lastAccepted = false;
};

// Presses OK: runs the dialog's accept() and, when the dialog is still open
// afterwards (a check failed), rejects it so that it closes. True when it
// closed accepted. As OK does, it is one transaction: when the dialog did not
// accept, every file its confirmation had written is put back as it was, and
// *unchanged (where given) tells whether all of them could be.
bool confirmDialog(IPCore::ModuleGenDialog* dialog, bool* unchanged = nullptr);

// Puts the dialog of an opened instance on another target device, as if the
// instance file named it: its estimate and checks then run for that device.
// The instance file's "target_device" changes only when OK succeeds.
void retargetDialog(IPCore::ModuleGenDialog* dialog, const QString& deviceId);

// The resource usage lines of the last estimate a dialog made: the host
// estimator's four figures, "rSDP Usage: N", "DFF Usage: N", "LUT Usage: N",
// "MUX Usage: N"; none when the dialog made no estimate.
QStringList usageLines(const Host::EstimateRecorder& estimate);

} // namespace IPGen
