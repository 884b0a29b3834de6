// Benchmark 2: the rSDP dialog from the core's create() to the end of its
// first full frame with the core's options page on screen, against a bare
// QDialog holding the same options form, timed to the end of its first full
// frame the same way. Both run modally and are closed from their event loop.
// Runs offscreen unless a platform is given.
//
// What a frame is here. A top-level widget is drawn when its window is
// exposed (QEvent::Expose on its QWindow) or when a repaint it asked for falls
// due (QEvent::UpdateRequest on the widget): either one makes Qt paint every
// dirty widget into the window's backing store, one Paint event each, parents
// before children, and then flush the backing store to the window, all inside
// that one event's delivery. On the offscreen platform the flush only records
// the area; nothing is composed later. So the end of a frame is the moment
// that event's delivery returns. The clock stops at the end of the first frame
// in which the options page and every one of its widgets that can be seen
// received a Paint event: the frame a user would first see the whole form in.
// The core's dialog opens on its "General" tab; the Options tab is made
// current when the dialog is polished, before its first layout and before its
// window is shown, so that the first frame holds the options page as the
// baseline's does.

#include "benchtiming.h"

#include "ram_rsdp.h"
#include "ui_ram_rsdp_config.h"

#include "dev/devicearg.h"
#include "host/messages.h"
#include "ipcore/modulegendialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 60;
// The dialog against the bare one; above it the benchmark fails.
constexpr double kMaxRatio = 1.3;
// A dialog that has not shown its whole form by then never will.
constexpr int kGiveUpMs = 20000;

// The object name uic gives the form's top widget.
const char kPageName[] = "ModRsdp__Ram_Rsdp_Config";

// Times one modal dialog from start() to the end of its first full frame with
// the options page painted, then closes it.
class FirstFullFrame : public QObject
{
public:
    FirstFullFrame() { qApp->installEventFilter(this); }
    ~FirstFullFrame() override { qApp->removeEventFilter(this); }

    void start()
    {
        m_dialog = nullptr;
        m_frames = 0;
        m_elapsedUs = -1;
        m_start = Bench::Clock::now();
    }
    double elapsedUs() const { return m_elapsedUs; }
    int frames() const { return m_frames; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // Polish comes before the dialog's first layout: its options page is
        // made current then, so that it never lays out the General page as
        // the one on show (the bare dialog has none). Show, for a dialog
        // polished before the clock started.
        case QEvent::Polish:
        case QEvent::Show:
            if (!m_dialog && m_elapsedUs < 0) {
                if (auto* dialog = qobject_cast<QDialog*>(watched))
                    beginWatching(dialog);
            }
            return false;
        case QEvent::Paint:
            if (m_inFrame)
                m_painted.insert(watched);
            return false;
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            if (m_dialog && !m_inFrame && m_elapsedUs < 0 && drawsDialog(watched))
                return deliverFrame(watched, event);
            return false;
        default:
            return false;
        }
    }

private:
    void beginWatching(QDialog* dialog)
    {
        m_dialog = dialog;
        m_page = dialog->findChild<QWidget*>(QLatin1String(kPageName));
        if (!m_page)
            fail("the dialog holds no options page");
        // The core's dialog: its options page on a tab of its own.
        for (QWidget* w = m_page->parentWidget(); w && w != dialog; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                tabs->setCurrentWidget(m_page);
                break;
            }
        }
        QTimer::singleShot(kGiveUpMs, dialog, [] { fail("the options page was never painted"); });
    }

    bool drawsDialog(QObject* watched) const
    {
        return watched == m_dialog || watched == static_cast<QObject*>(m_dialog->windowHandle());
    }

    // Delivers the event that draws one frame and returns once the frame
    // is flushed; stops the clock if the frame showed the whole options page.
    bool deliverFrame(QObject* watched, QEvent* event)
    {
        m_inFrame = true;
        m_painted.clear();
        watched->event(event);  // QObject::event() is public: the widget or window draws
        const Bench::Clock::time_point end = Bench::Clock::now();
        m_inFrame = false;
        if (m_painted.isEmpty())
            return true;
        ++m_frames;
        if (pagePainted()) {
            m_elapsedUs = std::chrono::duration<double, std::micro>(end - m_start).count();
            QMetaObject::invokeMethod(m_dialog, "reject", Qt::QueuedConnection);
        }
        return true;
    }

    // The page and each of its widgets that shows on screen were painted.
    bool pagePainted() const
    {
        if (!m_painted.contains(m_page))
            return false;
        const QList<QWidget*> children = m_page->findChildren<QWidget*>();
        for (QWidget* child : children) {
            if (child->isVisible() && !child->visibleRegion().isEmpty()
                && !m_painted.contains(child))
                return false;
        }
        return true;
    }

    static void fail(const char* what)
    {
        std::fprintf(stderr, "bench_plugindialog: %s\n", what);
        std::exit(1);
    }

    Bench::Clock::time_point m_start;
    QPointer<QDialog> m_dialog;
    QPointer<QWidget> m_page;
    QSet<QObject*> m_painted;
    bool m_inFrame = false;
    int m_frames = 0;
    double m_elapsedUs = -1;
};

// The same options form as the core shows it (byte enables hidden).
void addForm(QWidget* page)
{
    auto* form = new ModRsdp::Ui::Ram_Rsdp_Config;
    form->setupUi(page);
    form->grpBoxByteEnable->hide();
    delete form;  // only the widgets it made are needed
}

// The baseline: the form alone in a QDialog.
double bareDialog(FirstFullFrame& frame)
{
    frame.start();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new QWidget(&dialog);
    addForm(page);
    layout->addWidget(page);
    dialog.exec();
    return frame.elapsedUs();
}

// The host's frame alone: the base dialog holding the same form as its
// only tab, set up for a new instance, without the core's own code.
double hostFrame(FirstFullFrame& frame, const QString& dir, const DEV::DeviceArg& device)
{
    frame.start();
    IPCore::ModuleGenDialog dialog;
    auto* page = new QWidget(&dialog);
    addForm(page);
    dialog.uiAddTab(page, QStringLiteral("Options"));
    dialog.setCreating(dir, device);
    dialog.exec();
    return frame.elapsedUs();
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
    FirstFullFrame frame;
    int coreFrames = 0;
    int bareFrames = 0;
    const auto [coreUs, bareUs] = Bench::alternate(
        [&] {
            frame.start();
            core.create(dir.path(), device);
            coreFrames = frame.frames();
            return frame.elapsedUs();
        },
        [&] {
            const double us = bareDialog(frame);
            bareFrames = frame.frames();
            return us;
        },
        kRuns);
    if (coreUs < 0 || bareUs < 0) {
        std::fprintf(stderr, "bench_plugindialog: a dialog closed before its form was painted\n");
        return 1;
    }
    // Where the difference lies: the host's frame, against the same baseline.
    const auto [hostUs, bare2Us] = Bench::alternate(
        [&] { return hostFrame(frame, dir.path(), device); }, [&] { return bareDialog(frame); },
        kRuns);
    if (hostUs < 0 || bare2Us < 0) {
        std::fprintf(stderr, "bench_plugindialog: a dialog closed before its form was painted\n");
        return 1;
    }
    std::printf("2. dialog, create() to the end of the first full frame with the options page "
                "(frames drawn: %d and %d)\n", coreFrames, bareFrames);
    const bool within = Bench::printRatio("   rSDP dialog", coreUs, bareUs,
                                          "bare QDialog, same form", kMaxRatio);
    Bench::printRatio("   host frame alone, same form", hostUs, bare2Us, "bare QDialog, same form");
    return within ? 0 : 1;
}
