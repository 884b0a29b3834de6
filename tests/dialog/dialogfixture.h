#pragma once

// A configuration dialog for a new instance on a real device, with its
// message boxes caught and the host's estimator observed.

#include "ram_rsdp_dialog.h"

#include "dev/devicearg.h"
#include "host/estimatorhook.h"
#include "host/messageboxcatcher.h"
#include "ipcore/ipcoretypes.h"
#include "utils/pinfigure.h"

#include <QLabel>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// Records the parent widget of every message box that is shown.
class BoxParentRecorder : public QObject
{
public:
    BoxParentRecorder();
    ~BoxParentRecorder() override;
    QList<QPointer<QWidget>> parents;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct DialogFixture
{
    static QMap<QString, QVariant> catalogue();

    explicit DialogFixture(const QMap<QString, QVariant>& info = catalogue());
    ~DialogFixture();

    template <typename T> T* widget(const char* name) const
    {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s on the dialog", name);
        return w;
    }
    QSpinBox* spin(const char* name) const { return widget<QSpinBox>(name); }
    QString labelText(const char* name) const { return widget<QLabel>(name)->text(); }
    void setPorts(int depthA, int widthA, int depthB, int widthB) const;
    bool calculate() const; // the slot, through the meta-object

    QTemporaryDir dir;
    DEV::DeviceArg device;
    // The estimator's answer while replace is true; otherwise the real one runs.
    IPCore::numRecord answer;
    bool replace = true;
    QList<Host::CalSdpCall> calls;
    Host::MessageBoxCatcher catcher;
    BoxParentRecorder boxParents;
    std::unique_ptr<ModRsdp::Ram_Rsdp_Dialog> dialog;
};
