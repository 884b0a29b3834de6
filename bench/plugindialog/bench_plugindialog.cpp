// Benchmark 2: the rSDP dialog from the core's create() until it is shown
// (its first paint), against a bare QDialog holding the same options form.
// Both run modally and are closed from the event loop once painted.
// Runs offscreen unless a platform is given.

#include "benchtiming.h"

#include "ram_rsdp.h"
#include "ui_ram_rsdp_config.h"

#include "dev/devicearg.h"
#include "host/messages.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kRuns = 60;

// Stops the clock at the first paint of a dialog and closes it.
class FirstPaint : public QObject
{
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    void start()
    {
        m_start = Bench::Clock::now();
        m_elapsedUs = -1;
    }
    double elapsedUs() const { return m_elapsedUs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && event->type() == QEvent::Paint && m_elapsedUs < 0) {
            m_elapsedUs = Bench::microsecondsSince(m_start);
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
        return false;
    }

private:
    Bench::Clock::time_point m_start;
    double m_elapsedUs = -1;
};

double bareDialog(FirstPaint& paint)
{
    paint.start();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new QWidget(&dialog);
    ModRsdp::Ui::Ram_Rsdp_Config form;
    form.setupUi(page);
    layout->addWidget(page);
    dialog.exec();
    return paint.elapsedUs();
}

// The offscreen platform's notes on what it cannot do say nothing here.
void dropOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg
        && (text.contains(QLatin1String("propagateSizeHints"))
            || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(dropOffscreenNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Host::setMessageSink([](Host::Severity, const QString&) {});

    ModRsdp::Ram_RSDP core(QStringLiteral(RSDP_PLUGIN_DIR));
    const DEV::DeviceArg device = DEV::DeviceLibrary::find(QStringLiteral("MX40-CS256-C6"));
    if (!core.init() || !device.isValid()) {
        std::fprintf(stderr, "the core or the device catalogue does not load\n");
        return 1;
    }
    QTemporaryDir dir;
    FirstPaint paint;
    const auto [coreUs, bareUs] = Bench::alternate(
        [&] {
            paint.start();
            core.create(dir.path(), device);
            return paint.elapsedUs();
        },
        [&] { return bareDialog(paint); }, kRuns);
    if (coreUs < 0 || bareUs < 0) {
        std::fprintf(stderr, "a dialog was never painted\n");
        return 1;
    }
    Bench::printRatio("2. dialog, create() to shown", coreUs, bareUs, "bare QDialog, same form");
    return 0;
}
