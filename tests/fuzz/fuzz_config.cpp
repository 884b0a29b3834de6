// IP configuration files: any bytes as an instance's ".ipc" file, opened the
// way the core opens an instance (setOpening, which calls the dialog's
// loadConfig and through it applyConfig and the parameter check). Message
// boxes are answered with their default button.

#include "fuzzcheck.h"
#include "qtfuzzsupport.h"

#include "ram_rsdp_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QRadioButton>
#include <QSpinBox>

namespace {

QMap<QString, QVariant> catalogue()
{
    return {
        {QStringLiteral("ipcore.id"), QStringLiteral("RAM_SDP")},
        {QStringLiteral("ipcore.label"), QStringLiteral("Semi-Dual-Port RAM (fuzz)")},
        {QStringLiteral("ipcore.module"), QStringLiteral("rsdp_fuzz")},
        {QStringLiteral("ipcore.target"), QStringLiteral("rsdp_fuzz")},
    };
}

template <typename T> T* child(const QObject& dialog, const char* name)
{
    T* w = dialog.findChild<T*>(QLatin1String(name));
    FUZZ_CHECK(w != nullptr);
    return w;
}

// Exactly one button of a pair is checked.
void checkPair(const QObject& dialog, const char* first, const char* second)
{
    FUZZ_CHECK(child<QRadioButton>(dialog, first)->isChecked()
               != child<QRadioButton>(dialog, second)->isChecked());
}

void checkWidgets(const QObject& dialog)
{
    for (const char* name : {"spinBoxDepthA", "spinBoxDepthB"})
        FUZZ_CHECK(child<QSpinBox>(dialog, name)->value() >= 2);
    for (const char* name : {"spinBoxWidthA", "spinBoxWidthB"})
        FUZZ_CHECK(child<QSpinBox>(dialog, name)->value() >= 1);
    const QComboBox* readMode = child<QComboBox>(dialog, "comBoxReadMode");
    FUZZ_CHECK(readMode->currentIndex() >= 0 && readMode->currentIndex() < readMode->count());
    checkPair(dialog, "radioSync", "radioAsync");
    checkPair(dialog, "radioDimensionMatchA", "radioDimensionMatchB");
}

// QSettings caches a file by name and reads it again only when its size or
// time stamp changed: every input gets a time stamp of its own.
int g_inputs = 0;

void openOnce(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::writeInput(QStringLiteral("instance.ipc"), data, size);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + ++g_inputs),
                             QFileDevice::FileModificationTime))
        std::abort();
    file.close();
    {
        ModRsdp::Ram_Rsdp_Dialog dialog(catalogue(), nullptr);
        dialog.setOpening(FuzzSupport::scratchDir()->path(), path);
        checkWidgets(dialog);
    }
    // What the dialog and its message boxes left for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::setUp();
    // Qt's first dialog loads fonts and styles once; do it before the leak checks.
    const char warmUp[] = "version=3.0\n[Config]\nDEPTH_A=1024\nWIDTH_A=8\nDEPTH_B=256\nWIDTH_B=32\n";
    openOnce(reinterpret_cast<const std::uint8_t*>(warmUp), sizeof warmUp - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    openOnce(data, size);
    return 0;
}
