/*
 * Builds a configuration dialog for tests and lets them drive it through its own widgets. The
 * constructor first installs a hook that logs each estimator call and can put a prepared record in
 * place of the answer, then creates the dialog. Port values go in through the spin boxes, and a
 * calculation runs the dialog's slot by name. An event filter on the whole application notes the
 * parent of message boxes as they appear.
 */
#include "dialogfixture.h"

#include <QApplication>
#include <QEvent>

BoxParentRecorder::BoxParentRecorder() { qApp->installEventFilter(this); }

BoxParentRecorder::~BoxParentRecorder() { qApp->removeEventFilter(this); }

bool BoxParentRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            parents << box->parentWidget();
    }
    // Returning false passes the event on, so recording does not change how a box behaves.
    return false;
}

QMap<QString, QVariant> DialogFixture::catalogue()
{
    return {
        {QStringLiteral("ipcore.id"), QStringLiteral("RAM_SDP")},
        {QStringLiteral("ipcore.label"), QStringLiteral("Semi-Dual-Port RAM (test)")},
        {QStringLiteral("ipcore.module"), QStringLiteral("sdp_test")},
        {QStringLiteral("ipcore.target"), QStringLiteral("sdp_test_file")},
        {QStringLiteral("ipcore.doc.help"), QStringLiteral("sdp_help.html")},
    };
}

DialogFixture::DialogFixture(const QMap<QString, QVariant>& info)
    : device(DEV::DeviceLibrary::find(QStringLiteral("MX40-CS256-C6")))
{
    if (!device.isValid())
        qFatal("device MX40-CS256-C6 is not in the catalogue: %s",
               qPrintable(DEV::DeviceLibrary::loadError()));
    Host::setCalSdpHook([this](const Host::CalSdpCall& call, IPCore::numRecord& record) {
        calls << call;
        if (replace)
            record = answer;
        return replace;
    });
    dialog.reset(new ModRsdp::Ram_Rsdp_Dialog(info, nullptr));
    dialog->setCreating(dir.path(), device);
}

DialogFixture::~DialogFixture()
{
    // The dialog must go first: the hook it may still call captures this fixture and writes to its
    // members.
    dialog.reset();
    Host::setCalSdpHook({});
}

void DialogFixture::setPorts(int depthA, int widthA, int depthB, int widthB) const
{
    spin("spinBoxDepthA")->setValue(depthA);
    spin("spinBoxWidthA")->setValue(widthA);
    spin("spinBoxDepthB")->setValue(depthB);
    spin("spinBoxWidthB")->setValue(widthB);
}

bool DialogFixture::calculate() const
{
    bool result = false;
    if (!QMetaObject::invokeMethod(dialog.get(), "calculateResourcesUsage", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, result)))
        qFatal("calculateResourcesUsage() cannot be invoked");
    return result;
}
