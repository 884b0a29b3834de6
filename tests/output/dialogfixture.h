/*
 * Puts the dialog under test control: while a fixture lives, requests for an editor and calls of
 * the estimator hook are recorded in its fields. Both hooks are global and capture `this`, so
 * fixtures have to live one after the other; the destructor of one also clears the hooks another
 * has set. Tests fill the widgets, call accept() and then read the records.
 */
#pragma once

#include "ram_rsdp_dialog.h"

#include "core/editormanager.h"
#include "dev/devicearg.h"
#include "host/estimatorhook.h"
#include "host/messageboxcatcher.h"
#include "ipcore/ipcorefunctions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>

#include <memory>

// The plug-in's dialog on the shipped catalogue, with its widgets at hand,
// every message box answered and recorded, and the editors it opens recorded.
struct DialogFixture {
    Host::MessageBoxCatcher catcher;
    QStringList editors;
    int estimates = 0;
    std::unique_ptr<ModRsdp::Ram_Rsdp_Dialog> dialog;

    DialogFixture()
    {
        Core::EditorManager::setHandler([this](const QString& path) -> Core::IEditor* {
            editors.append(path);
            return nullptr;
        });
        // Only the number of calls matters: the record is left untouched.
        Host::setCalSdpHook([this](const Host::CalSdpCall&, IPCore::numRecord&) {
            ++estimates;
            return false;
        });
        // Built after the hooks are set, so that calls made during construction are seen too.
        dialog.reset(new ModRsdp::Ram_Rsdp_Dialog(catalogue(), nullptr));
    }
    ~DialogFixture()
    {
        // The dialog goes first, while the hooks and the catcher still exist.
        dialog.reset();
        Core::EditorManager::setHandler(nullptr);
        Host::setCalSdpHook(nullptr);
    }

    static QMap<QString, QVariant> catalogue()
    {
        return IPCore::processIPInfoSpec(QStringLiteral(RSDP_PLUGIN_DIR "/rsdp.ipspec"));
    }

    template <class W> W* w(const char* name) const
    {
        W* widget = dialog->findChild<W*>(QLatin1String(name));
        // With asserts on, stops at a misspelt name or a widget of another class.
        Q_ASSERT_X(widget, "DialogFixture", name);
        return widget;
    }
    QSpinBox* spin(const char* name) const { return w<QSpinBox>(name); }
    QRadioButton* radio(const char* name) const { return w<QRadioButton>(name); }
    QComboBox* readMode() const { return w<QComboBox>("comBoxReadMode"); }
    QLineEdit* memFile() const { return w<QLineEdit>("editMemoryFile"); }

    void setPorts(int depthA, int widthA, int depthB, int widthB, bool pipeline)
    {
        spin("spinBoxDepthA")->setValue(depthA);
        spin("spinBoxWidthA")->setValue(widthA);
        spin("spinBoxDepthB")->setValue(depthB);
        spin("spinBoxWidthB")->setValue(widthB);
        readMode()->setCurrentIndex(pipeline ? 1 : 0);
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Host::CaughtBox& b : catcher.boxes())
            texts << b.title + QLatin1String(": ") + b.text;
        return texts;
    }
};
